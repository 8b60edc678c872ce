#include "app/kit/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QSignalBlocker>
#include <cmath>

#include "app/kit/KitScale.h"
#include "app/kit/Look.h"

namespace lumatel {
namespace {

// The one dialog and the well it writes through. The well is held weakly, so a pick after the
// well was deleted writes nothing; a well made again under the same help (the window's content
// rebuilt on a theme or zoom change) takes the dialog over while it is open.
struct SharedDialog {
  QPointer<QColorDialog> dialog;
  QPointer<ColorWell> target;
  QString key;
};

SharedDialog& shared() {
  static SharedDialog state;
  return state;
}

double unit(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

QColorDialog* ensureDialog() {
  SharedDialog& state = shared();
  if (!state.dialog) {
    auto* dialog = new QColorDialog;
    dialog->setWindowTitle(QStringLiteral("Colors"));
    dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons |
                       QColorDialog::DontUseNativeDialog);
    dialog->setModal(false);
    QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor& color) {
      if (ColorWell* well = shared().target) well->pick(color);
    });
    state.dialog = dialog;
  }
  return state.dialog;
}

// The checkerboard that shows through a translucent colour, in squares of `square` pixels.
void paintChecker(QPainter& painter, const QRectF& area, qreal square) {
  painter.fillRect(area, QColor(235, 235, 235));
  const int columns = static_cast<int>(std::ceil(area.width() / square));
  const int rows = static_cast<int>(std::ceil(area.height() / square));
  for (int row = 0; row < rows; ++row) {
    for (int column = row % 2; column < columns; column += 2) {
      painter.fillRect(
          QRectF(area.left() + column * square, area.top() + row * square, square, square),
          QColor(175, 175, 175));
    }
  }
}

}  // namespace

ColorWell::ColorWell(Options options, QWidget* parent)
    : KitButton(QString(), options.help, parent),
      options_(std::move(options)),
      scale_(Kit::scale()) {
  setFixedSize(Kit::pixels(QSizeF(36, 22), scale_));
  connect(this, &QAbstractButton::clicked, this, &ColorWell::openDialog);
  SharedDialog& state = shared();
  if (state.dialog && state.dialog->isVisible() && state.key == options_.help) state.target = this;
}

QColor ColorWell::shownColor(const WellColor& color) {
  return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                          static_cast<float>(color.b), static_cast<float>(color.a));
}

std::optional<WellColor> ColorWell::pickedColor(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QColor rgb = color.toRgb();
  if (!rgb.isValid()) return std::nullopt;
  float r = 0, g = 0, b = 0, a = 0;
  rgb.getRgbF(&r, &g, &b, &a);
  return WellColor{unit(r), unit(g), unit(b), unit(a)};
}

QColorDialog* ColorWell::dialog() { return shared().dialog; }

ColorWell* ColorWell::dialogTarget() { return shared().target; }

void ColorWell::openDialog() {
  QColorDialog* dialog = ensureDialog();
  SharedDialog& state = shared();
  state.target = this;
  state.key = options_.help;
  {
    const QSignalBlocker quiet(dialog);
    dialog->setCurrentColor(shownColor(color()));
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

void ColorWell::pick(const QColor& color) {
  const std::optional<WellColor> picked = pickedColor(color);
  if (!picked) return;
  if (options_.color.set) options_.color.set(*picked);
  update();
}

void ColorWell::refresh() {
  update();
  SharedDialog& state = shared();
  if (state.target != this || !state.dialog) return;
  // Only a colour set elsewhere moves the dialog: one it wrote itself reads back the same, and
  // moving the dialog to it would reset the hue of a grey being dragged.
  const WellColor bound = color();
  if (pickedColor(state.dialog->currentColor()) == bound) return;
  const QSignalBlocker quiet(state.dialog);
  state.dialog->setCurrentColor(shownColor(bound));
}

KitShape ColorWell::shape() const { return KitShape::roundedRect(QRectF(rect()), 6 * scale_); }

void ColorWell::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.8);
  const KitShape frame = shape();
  const KitShape swatch = frame.insetBy(2 * scale_);
  fillShape(
      painter, frame,
      topToBottom(frame.rect, gradientStops({{0, look.deep.color()}, {1, look.raised.color()}})));
  const WellColor value = color();
  const QColor shown = shownColor(value);
  painter.save();
  clipToShape(painter, swatch);
  if (value.a < 1) {
    // Translucent: the colour over a checkerboard, with its opaque form in the upper left.
    paintChecker(painter, swatch.rect, 4 * scale_);
    painter.fillRect(swatch.rect, shown);
    QPolygonF corner;
    corner << swatch.rect.topLeft() << swatch.rect.topRight() << swatch.rect.bottomLeft();
    QColor opaque = shown;
    opaque.setAlphaF(1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(opaque);
    painter.drawPolygon(corner);
  } else {
    painter.fillRect(swatch.rect, shown);
  }
  painter.restore();
  strokeInside(painter, swatch, QColor::fromRgbF(0, 0, 0, 0.45f), 0.8 * scale_);
  strokeInside(painter, frame, look.rim().over(frame.rect), 1 * scale_);
}

}  // namespace lumatel
