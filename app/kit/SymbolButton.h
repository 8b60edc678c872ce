// A plain button showing one symbol, without a bezel of its own.
#pragma once

#include <string>

#include "app/kit/KitButton.h"

namespace lumatel {

class SymbolButton : public KitButton {
  Q_OBJECT

 public:
  // A square of `points` (at the building scale) showing `symbol` in `color`.
  SymbolButton(std::string symbol, double points, QColor color, const QString& tooltip,
               QWidget* parent = nullptr);

  KitShape shape() const override { return KitShape::rectangle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  int side_;
  QColor color_;
};

}  // namespace lumatel
