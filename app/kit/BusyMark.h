// A small mark that says work is under way: three quarters of a ring in the accent colour over
// a faint full ring. Hidden, it keeps its room, so what stands beside it never moves.
#pragma once

#include <QWidget>

namespace lumatel {

class BusyMark : public QWidget {
  Q_OBJECT

 public:
  // A square of `points` at the building scale; hidden until shown.
  explicit BusyMark(double points = 13, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int side_;
  double scale_;
};

}  // namespace lumatel
