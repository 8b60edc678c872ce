#include "platform/text/Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/text/QtFont.h"

namespace lumatel {
namespace {

struct Traits {
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Traits&, const Traits&) = default;
};

FontSlant slantOf(QFont::Style style) {
  switch (style) {
    case QFont::StyleItalic:
      return FontSlant::italic;
    case QFont::StyleOblique:
      return FontSlant::oblique;
    case QFont::StyleNormal:
      break;
  }
  return FontSlant::upright;
}

QFont::Style toQt(FontSlant slant) {
  switch (slant) {
    case FontSlant::italic:
      return QFont::StyleItalic;
    case FontSlant::oblique:
      return QFont::StyleOblique;
    case FontSlant::upright:
      break;
  }
  return QFont::StyleNormal;
}

// The traits of a face as the database has them. The database's own italic flag is false for
// oblique faces, so the slant is read from the face itself.
Traits traitsOf(const QString& family, const QString& style) {
  const QFont face = QFontDatabase::font(family, style, 12);
  return {QFontDatabase::bold(family, style), face.style() != QFont::StyleNormal};
}

// The face Qt's matching picks for the request, when it is a real face of the family with
// exactly the wanted traits (Qt synthesises a face it lacks from another one).
std::optional<Font> matchedFace(const QString& family, const QStringList& styles, Traits wanted,
                                double size) {
  QFont request(family);
  request.setWeight(wanted.bold ? QFont::Bold : QFont::Normal);
  request.setStyle(wanted.italic ? QFont::StyleItalic : QFont::StyleNormal);
  const QFontInfo info(request);
  if (!styles.contains(info.styleName()) || traitsOf(family, info.styleName()) != wanted) {
    return std::nullopt;
  }
  return Font{family.toStdString(), info.styleName().toStdString(), size, info.weight(),
              slantOf(info.style())};
}

// Any face of the family with exactly the wanted traits, the one nearest the regular weight
// first.
std::optional<Font> anyFace(const QString& family, const QStringList& styles, Traits wanted,
                            double size) {
  std::optional<Font> best;
  const int target = wanted.bold ? QFont::Bold : QFont::Normal;
  for (const QString& style : styles) {
    if (traitsOf(family, style) != wanted) continue;
    const QFont face = QFontDatabase::font(family, style, 12);
    if (best && std::abs(best->weight - target) <= std::abs(face.weight() - target)) continue;
    best =
        Font{family.toStdString(), style.toStdString(), size, face.weight(), slantOf(face.style())};
  }
  return best;
}

// The resolution Qt resolves fonts for when no paint device is given (the primary screen's
// logical resolution, or 96).
double defaultFontDpi() {
  QFont probe;
  probe.setPointSizeF(72);
  const int dpi = QFontInfo(probe).pixelSize();
  return dpi > 0 ? dpi : 96;
}

double boundedSize(double size) {
  if (!(size > 0.5)) return 0.5;
  return std::min(size, 10'000.0);
}

}  // namespace

Font Font::named(std::string_view family, double size, bool bold, bool italic) {
  const double points = boundedSize(size);
  const QString matched =
      QFontInfo(QFont(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()))))
          .family();
  const QStringList styles = QFontDatabase::styles(matched);
  const Traits wanted{bold, italic};
  if (wanted != Traits{}) {
    if (auto face = matchedFace(matched, styles, wanted, points)) return *face;
    if (auto face = anyFace(matched, styles, wanted, points)) return *face;
  }
  if (auto face = matchedFace(matched, styles, Traits{}, points)) return *face;
  if (auto face = anyFace(matched, styles, Traits{}, points)) return *face;
  // A family without any upright regular face: whatever Qt picks for a plain request.
  const QFontInfo plain{QFont(matched)};
  return Font{matched.toStdString(), plain.styleName().toStdString(), points, plain.weight(),
              slantOf(plain.style())};
}

std::vector<std::string> fontFamilies() {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

QFont toQFont(const Font& font, bool subpixelAntialiasing) {
  QFont qfont(QString::fromStdString(font.family));
  if (!font.styleName.empty()) qfont.setStyleName(QString::fromStdString(font.styleName));
  qfont.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
  qfont.setStyle(toQt(font.slant));
  qfont.setPointSizeF(boundedSize(font.size) * 72 / defaultFontDpi());
  qfont.setHintingPreference(QFont::PreferNoHinting);
  qfont.setStyleStrategy(subpixelAntialiasing ? QFont::PreferAntialias
                                              : QFont::StyleStrategy(QFont::PreferAntialias |
                                                                     QFont::NoSubpixelAntialias));
  return qfont;
}

}  // namespace lumatel
