/*
 * One widget serves as either of two sheets, chosen for good by the flag given at construction.
 * The number fields read w_ and h_ through bindings and write through setWidth() and setHeight(),
 * which may also work out the other side from the document. Showing the sheet seeds both sides
 * from the document. Cancel just closes the sheet, while OK turns the sides into whole pixels and
 * hands them to the model, with the anchor for a canvas.
 */
#include "app/panels/SizeSheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/LookText.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LabeledNumber.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"

namespace lumatel {

AnchorCell::AnchorCell(QWidget* parent) : KitButton(QString(), QStringLiteral("Anchor"), parent) {
  const int side = Kit::pixels(22, Kit::scale());
  setFixedSize(side, side);
}

void AnchorCell::setChosen(bool chosen) {
  // An unchanged cell is not repainted; showAnchor() calls this on nine cells though at most two
  // of them change.
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  update();
}

void AnchorCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isDown()) painter.setOpacity(0.6);
  drawSymbol(painter, symbol(), rect(), Look::current().text.color());
}

// For a 4000 × 3000 picture and a typed width of 1000 this gives 3000 × 1000 ÷ 4000 = 750. The
// work is done in double, so a huge typed value cannot overflow an integer here.
double SizeSheet::keptSide(double typed, std::int64_t side, std::int64_t other) {
  return std::round(static_cast<double>(other) * typed / static_cast<double>(side));
}

std::int64_t SizeSheet::wholePixels(double typed) {
  // 2^62 keeps the conversion defined; anything that large is refused all the same.
  constexpr double kLargest = 4611686018427387904.0;
  // NaN and the infinities are caught first, and the bound applies to both signs. The result is
  // one more than the largest side, so such input ends as an ordinary refusal.
  if (!std::isfinite(typed) || std::abs(typed) >= kLargest) {
    return LumatelModel::kMaximumSide + 1;
  }
  // Truncation goes toward zero: 799.9 becomes 799, and -0.5 becomes 0.
  return static_cast<std::int64_t>(std::trunc(typed));
}

// Cells are numbered row by row from the top left. Cell 4 gives (0.5, 0.5), the centre; cell 5 is
// column 2 of row 1 and gives (1, 0.5). The division by 3 must stay an integer one to yield the
// row.
std::pair<double, double> SizeSheet::anchorFractions(int cell) {
  return {(cell % 3) * 0.5, (cell / 3) * 0.5};
}

SizeSheet::SizeSheet(LumatelModel& model, bool canvas, QWidget* parent)
    : SheetView(parent), model_(model), canvas_(canvas) {
  setObjectName(canvas ? "canvasSizeSheet" : "imageSizeSheet");
  QVBoxLayout* column = sheetColumn(this, 420);
  column->addWidget(
      canvas ? new SheetTitle(QStringLiteral("Canvas Size"), "rectangle.expand.vertical")
             : new SheetTitle(QStringLiteral("Image Size"), "arrow.up.left.and.arrow.down.right"));
  column->addWidget(sheetNote(
      canvas ? QStringLiteral("Adds or trims space around the picture. Pixels are not resampled.")
             : QStringLiteral("Resamples every layer (text and shapes stay sharp)."),
      11.5, FontWeight::regular, &Look::dim));

  auto* numbers = new QHBoxLayout;
  widthField_ = new LabeledNumber(QStringLiteral("Width (px)"),
                                  {[this] { return w_; }, [this](double v) { setWidth(v); }});
  heightField_ = new LabeledNumber(QStringLiteral("Height (px)"),
                                   {[this] { return h_; }, [this](double v) { setHeight(v); }});
  numbers->addWidget(widthField_, 0, Qt::AlignVCenter);
  numbers->addWidget(heightField_, 0, Qt::AlignVCenter);
  numbers->addStretch(1);
  column->addLayout(numbers);

  const double scale = Kit::scale();
  // Just one branch runs, so keepBox_ stays null in a canvas sheet and the nine cells stay null in
  // an image sheet.
  if (!canvas) {
    // Switching this on changes neither side by itself; the rule takes effect at the next typed
    // value.
    keepBox_ = sheetToggle(QStringLiteral("Keep proportions"), [this](bool on) { keep_ = on; });
    keepBox_->setChecked(keep_);
    column->addWidget(keepBox_);
  } else {
    column->addWidget(
        new LookText(QStringLiteral("Anchor"), qaFont(10.5, FontWeight::bold), &Look::dim));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(Kit::pixels(4, scale));
    for (int cell = 0; cell < 9; ++cell) {
      auto* button = new AnchorCell;
      button->setObjectName(QStringLiteral("anchor%1").arg(cell));
      // `cell` is captured by value, since the loop variable is gone by the time a click arrives.
      connect(button, &QAbstractButton::clicked, this, [this, cell] { chooseAnchor(cell); });
      cells_[cell] = button;
      grid->addWidget(button, cell / 3, cell % 3, Qt::AlignCenter);
    }
    for (int c = 0; c < 3; ++c) grid->setColumnMinimumWidth(c, Kit::pixels(26, scale));
    auto* gridRow = new QHBoxLayout;
    gridRow->addLayout(grid);
    gridRow->addStretch(1);
    column->addLayout(gridRow);
    // This must follow the loop, because it dereferences all nine cells. It marks cell 4, the
    // centre, as the starting choice.
    showAnchor();
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // Both buttons go through the same virtual functions the surrounding dialog uses, so a click and
  // a key press end the sheet alike.
  cancel_ = addSheetButton(buttons, QStringLiteral("Cancel"), false, [this] { dismiss(); });
  ok_ = addSheetButton(buttons, QStringLiteral("OK"), true, [this] { confirm(); });
  column->addLayout(buttons);
}

void SizeSheet::showEvent(QShowEvent* event) {
  SheetView::showEvent(event);
  // A spontaneous show comes from the window system, for instance when a minimised window returns.
  // Seeding again then would overwrite what was typed.
  if (event->spontaneous()) return;
  // Seeded directly: the proportion rule is for what the user types.
  if (const auto document = model_.doc()) {
    w_ = document->width();
    h_ = document->height();
    widthField_->refresh();
    heightField_->refresh();
  }
}

void SizeSheet::setWidth(double value) {
  const auto document = model_.doc();
  // The other side comes from the document's own sides, not from the last w_ and h_, so rounding
  // does not build up over several edits.
  if (keep_ && !canvas_ && document) {
    h_ = keptSide(value, document->width(), document->height());
    // h_ is set before the refresh, because the field reads it through its binding.
    heightField_->refresh();
  }
  w_ = value;
}

void SizeSheet::setHeight(double value) {
  const auto document = model_.doc();
  if (keep_ && !canvas_ && document) {
    // The roles are swapped here: the typed side is the height. With 4000 × 3000 and a typed
    // height of 600 the width becomes 800.
    w_ = keptSide(value, document->height(), document->width());
    widthField_->refresh();
  }
  h_ = value;
}

void SizeSheet::chooseAnchor(int cell) {
  anchor_ = cell;
  showAnchor();
}

void SizeSheet::showAnchor() {
  for (int cell = 0; cell < 9; ++cell) cells_[cell]->setChosen(cell == anchor_);
}

void SizeSheet::dismiss() { model_.setSheet(std::nullopt); }

void SizeSheet::confirm() {
  model_.setSheet(std::nullopt);
  const std::int64_t width = wholePixels(w_);
  const std::int64_t height = wholePixels(h_);
  if (canvas_) {
    const auto [ax, ay] = anchorFractions(anchor_);
    model_.resizeCanvas(width, height, ax, ay);
  } else {
    model_.resizeImage(width, height);
  }
}

}  // namespace lumatel
