// A colour well: a swatch bound to a colour that opens the one shared colour dialog, which
// writes every pick back through the binding at once. The dialog is non-modal, edits alpha,
// and follows whichever well opened it last.
#pragma once

#include <QColor>
#include <QPointer>
#include <optional>

#include "app/kit/Binding.h"
#include "app/kit/KitButton.h"

class QColorDialog;

namespace lumatel {

// A colour as wells show and write it: sRGB components in 0...1 with straight alpha.
struct WellColor {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  friend bool operator==(const WellColor&, const WellColor&) = default;
};

class ColorWell : public KitButton {
  Q_OBJECT

 public:
  struct Options {
    Binding<WellColor> color{};
    QString help{};  // the tooltip; it also tells wells apart for the shared dialog
  };

  explicit ColorWell(Options options, QWidget* parent = nullptr);

  // The colour shown for `color`: sRGB with its components as they are.
  static QColor shownColor(const WellColor& color);
  // What a colour the dialog reports writes: converted to sRGB, each component clamped into
  // 0...1 (NaN as 0). None for an invalid colour, which leaves the binding as it was.
  static std::optional<WellColor> pickedColor(const QColor& color);

  // The shared dialog; nullptr until a well first opened it.
  static QColorDialog* dialog();
  // The well the dialog writes through now; nullptr when it has none (its well was deleted).
  static ColorWell* dialogTarget();

  WellColor color() const { return options_.color.get(); }
  // Opens the shared dialog at this well's colour (opening writes nothing); from now on its
  // picks write through this well.
  void openDialog();
  // Writes the dialog's colour through the binding, unless it is invalid.
  void pick(const QColor& color);
  // Shows the bound colour again, in the swatch and, when it serves this well, in the dialog.
  void refresh();

  KitShape shape() const override;
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Options options_;
  double scale_;
};

}  // namespace lumatel
