/*
 * Builds the row of two colour wells, a swap button, a reset button and the paint colour's hex
 * text. Edits go straight to the model through bindings or button actions, and the strip follows
 * the model's change signal to bring the wells and the text up to date. The last colours seen are
 * kept, so a well is refreshed only when its own colour differs.
 */
#include "app/window/ColorStrip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/Caption.h"
#include "app/kit/ColorWell.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/MiniRound.h"
#include "app/model/LumatelModel.h"

namespace lumatel {
namespace {

WellColor wellColor(const OmbrelColor& color) { return {color.r, color.g, color.b, color.a}; }

OmbrelColor ombrelColor(const WellColor& color) {
  OmbrelColor value;
  value.r = color.r;
  value.g = color.g;
  value.b = color.b;
  value.a = color.a;
  return value;
}

// A plain binding to one of the model's two colours.
Binding<WellColor> bound(LumatelModel& model, const OmbrelColor& (LumatelModel::*read)() const,
                         void (LumatelModel::*write)(OmbrelColor)) {
  // Both functions hold the model by reference, so it must outlive the wells that use them; each
  // read fetches the current colour.
  return {[&model, read] { return wellColor((model.*read)()); },
          [&model, write](const WellColor& color) { (model.*write)(ombrelColor(color)); }};
}

}  // namespace

void ColorStrip::swap(LumatelModel& model) {
  // A copy, since primary() returns a reference that could show the new value after setPrimary().
  // With black and white, both would then end up white.
  const OmbrelColor paint = model.primary();
  model.setPrimary(model.secondary());
  model.setSecondary(paint);
}

void ColorStrip::reset(LumatelModel& model) {
  model.setPrimary(OmbrelColor::black);
  model.setSecondary(OmbrelColor::white);
}

ColorStrip::ColorStrip(LumatelModel& model, QWidget* parent) : ModelView(parent), model_(model) {
  setObjectName("colorStrip");
  const double scale = buildScale();
  auto* row = new QWidget;
  auto* items = new QHBoxLayout(row);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(Kit::pixels(10, scale));
  paint_ = new ColorWell({.color = bound(model_, &LumatelModel::primary, &LumatelModel::setPrimary),
                          .help = QStringLiteral("Paint color")});
  second_ =
      new ColorWell({.color = bound(model_, &LumatelModel::secondary, &LumatelModel::setSecondary),
                     .help = QStringLiteral("Second color")});
  swap_ = new MiniRound({.symbol = "arrow.left.arrow.right",
                         .help = QStringLiteral("Swap paint and second colors"),
                         .action = [this] { swap(model_); }});
  reset_ = new MiniRound({.symbol = "circle.lefthalf.filled",
                          .help = QStringLiteral("Black and white"),
                          .action = [this] { reset(model_); }});
  hex_ = new LookText(QString(), kitFont(FontDesign::monospaced, 11, FontWeight::bold), &Look::dim);
  items->addWidget(new Caption(QStringLiteral("Colors")), 0, Qt::AlignVCenter);
  // The list's type is spelled out because the wells and buttons are pointers to different
  // classes.
  for (QWidget* item : std::initializer_list<QWidget*>{paint_, second_, swap_, reset_}) {
    items->addWidget(item, 0, Qt::AlignVCenter);
  }
  // Takes up the spare width, which pushes the hex text to the right end.
  items->addStretch(1);
  items->addWidget(hex_, 0, Qt::AlignVCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(row, 18, 8));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Set before the first sync, so that it doesn't refresh wells that have just been built with
  // these colours.
  shownPaint_ = model_.primary();
  shownSecond_ = model_.secondary();
  watch(&model_, &LumatelModel::changed);
  syncNow();
}

void ColorStrip::syncValues() {
  // A colour set elsewhere (the eyedropper) shows at once in its well, and in the open dialog.
  if (model_.primary() != shownPaint_) {
    // Remembered before the refresh, so a sync set off by the refresh itself would find nothing
    // changed.
    shownPaint_ = model_.primary();
    paint_->refresh();
  }
  if (model_.secondary() != shownSecond_) {
    shownSecond_ = model_.secondary();
    second_->refresh();
  }
  // Only the paint colour is written out; the second colour has no text.
  hex_->setShownText(QString::fromStdString(model_.primary().hex()));
}

}  // namespace lumatel
