// A grid whose number of columns follows its width: as many columns of at least a minimum
// width as fit, sharing the width equally; items fill the rows left to right, each row as tall
// as its tallest item (an item whose height follows its width, at the width it gets). Its height
// follows its width, so a scroll area around it grows with the rows.
#pragma once

#include <QLayout>
#include <vector>

namespace lumatel {

// The largest n >= 1 with n x minimum + (n - 1) x spacing <= width (1 for any width too narrow
// or not a number).
int adaptiveColumns(double width, double minimum, double spacing);

class AdaptiveGridLayout : public QLayout {
 public:
  // Measures in device pixels. With `fillCells` every item takes its cell's whole width;
  // otherwise an item keeps its preferred width (at most the cell's) at the cell's left edge.
  AdaptiveGridLayout(int minimumColumn, int columnSpacing, int rowSpacing, bool fillCells,
                     QWidget* parent = nullptr);
  ~AdaptiveGridLayout() override;

  int columnsFor(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in `rect` (only measures when `place` is false); the height used.
  int arrange(const QRect& rect, bool place) const;

  int minimumColumn_;
  int columnSpacing_;
  int rowSpacing_;
  bool fillCells_;
  std::vector<QLayoutItem*> items_;
};

}  // namespace lumatel
