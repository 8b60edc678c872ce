// A tile of the Adjust panel: a symbol above a one-line name on a rounded tile shaded from the
// look's raised colour to its deep one. While held down its border turns to the accent colour
// and the whole tile draws at 97 % of its size about its centre.
#pragma once

#include <QTransform>
#include <string>

#include "app/kit/KitButton.h"

namespace lumatel {

class TileButton : public KitButton {
  Q_OBJECT

 public:
  TileButton(std::string symbol, const QString& name, QWidget* parent = nullptr);

  const std::string& symbol() const { return symbol_; }
  // Identity, or the press's scaling about the centre while held down.
  QTransform pressTransform() const;
  // The name as drawn in `width` device pixels: whole, or cut short with an ellipsis.
  QString shownName(int width) const;

  KitShape shape() const override;
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  double scale_;
  QFont font_;
};

}  // namespace lumatel
