// Image Size and Canvas Size: the new width and height, with the proportions kept (Image Size)
// or the anchor the old picture is placed by (Canvas Size). The model does the resizing.
#pragma once

#include <QShowEvent>
#include <array>
#include <cstdint>

#include "app/kit/KitButton.h"
#include "app/panels/SheetView.h"

class QCheckBox;

namespace lumatel {

class ChromeButton;
class LabeledNumber;
class LumatelModel;

// One cell of the anchor grid: a circle, filled while it is the chosen one.
class AnchorCell : public KitButton {
  Q_OBJECT

 public:
  explicit AnchorCell(QWidget* parent = nullptr);

  void setChosen(bool chosen);
  std::string symbol() const { return chosen_ ? "circle.fill" : "circle"; }

  KitShape shape() const override { return KitShape::rectangle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool chosen_ = false;
};

class SizeSheet : public SheetView {
  Q_OBJECT

 public:
  SizeSheet(LumatelModel& model, bool canvas, QWidget* parent = nullptr);

  // The other side for a side typed with the proportions kept: (other × typed) ÷ side,
  // rounded half away from zero.
  static double keptSide(double typed, std::int64_t side, std::int64_t other);
  // A typed side as whole pixels, its fraction dropped; a value that is not finite or too big
  // for an integer gives a side the model refuses.
  static std::int64_t wholePixels(double typed);
  // The anchor cell's fractions: the column (0, 0.5, 1) and the row.
  static std::pair<double, double> anchorFractions(int cell);

  bool isCanvas() const { return canvas_; }
  double width() const { return w_; }
  double height() const { return h_; }
  int anchor() const { return anchor_; }
  LabeledNumber* widthField() const { return widthField_; }
  LabeledNumber* heightField() const { return heightField_; }
  QCheckBox* keepBox() const { return keepBox_; }
  AnchorCell* anchorCell(int index) const { return cells_[index]; }
  ChromeButton* okButton() const { return ok_; }
  ChromeButton* cancelButton() const { return cancel_; }

  void dismiss() override;
  void confirm() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setWidth(double value);
  void setHeight(double value);
  void chooseAnchor(int cell);
  void showAnchor();

  LumatelModel& model_;
  bool canvas_;
  double w_ = 0;
  double h_ = 0;
  bool keep_ = true;
  int anchor_ = 4;
  LabeledNumber* widthField_;
  LabeledNumber* heightField_;
  QCheckBox* keepBox_ = nullptr;
  std::array<AnchorCell*, 9> cells_{};
  ChromeButton* ok_;
  ChromeButton* cancel_;
};

}  // namespace lumatel
