// One colour theme: an id, a name, a family and six colours, and the kit's colour set derived
// from it.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

// An sRGB colour of three channels in 0...1, compared exactly.
struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;

  // 0xRRGGBB; the top byte is ignored.
  static RGB fromHex(std::uint32_t hex);

  // The opaque QColor; channels are clamped to 0...1 on the way (NaN becomes 0), as a theme
  // registered by a host may carry any number.
  QColor color() const;

  // Relative luminance (WCAG 2.x, with the threshold 0.03928).
  double luminance() const;
  // The contrast ratio of two colours, 1 to 21, the same either way round.
  static double contrast(const RGB& a, const RGB& b);

  friend bool operator==(const RGB&, const RGB&) = default;
};

// One channel value made safe for a QColor: 0...1, NaN as 0.
double clampedChannel(double value);

// A descriptive grouping of themes; nothing behaves differently by family.
enum class Family : std::uint8_t { masculine, feminine, black, gray, extra };

template <>
struct EnumNames<Family> {
  static constexpr std::array<std::string_view, 5> names{"masculine", "feminine", "black", "gray",
                                                         "extra"};
};

// The kit's own colour set, read by the kit's views.
struct QaKitTheme {
  QColor bg;
  QColor text;
  QColor dim;
  QColor rim;
  QColor accent;
  QColor panelTop;
  QColor panelBottom;
};

class QaroTheme {
 public:
  QaroTheme(QString id, QString name, Family family, RGB bg, RGB panelTop, RGB panelBottom,
            RGB text, RGB dim, RGB accent)
      : bg(bg),
        panelTop(panelTop),
        panelBottom(panelBottom),
        text(text),
        dim(dim),
        accent(accent),
        id_(std::move(id)),
        name_(std::move(name)),
        family_(family) {}

  const QString& id() const { return id_; }
  const QString& name() const { return name_; }
  Family family() const { return family_; }

  RGB bg;
  RGB panelTop;
  RGB panelBottom;
  RGB text;
  RGB dim;
  RGB accent;

  QaKitTheme kitTheme() const;

  // Themes are the same theme when their ids are; names and colours do not count.
  friend bool operator==(const QaroTheme& a, const QaroTheme& b) { return a.id_ == b.id_; }

 private:
  QString id_;
  QString name_;
  Family family_;
};

}  // namespace lumatel
