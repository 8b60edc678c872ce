// A thin horizontal rule, inset at both ends.
#pragma once

#include <QWidget>

namespace lumatel {

class KitDivider : public QWidget {
 public:
  // `inset` points at each end, at the building scale.
  explicit KitDivider(double inset = 0, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int inset_;
};

}  // namespace lumatel
