// A tile of the Adjust panel: a symbol above its name on a rounded tile shaded from the look's
// raised colour to its deep one; a name too long for the tile's width goes on a second line. While
// held down its border turns to the accent colour and the whole tile draws at 97 % of its size
// about its centre.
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
  // The name as drawn in `width` device pixels: whole (wrapped at a space or after a slash when
  // it must), or, when even a word is too wide, cut short with an ellipsis.
  QString shownName(int width) const;
  QStringList cutTexts() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  KitShape shape() const override;
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The room for the name across a tile `width` pixels wide.
  double nameRoom(int width) const;
  // The name fits that room on one line; or it does not, but its lines do, broken where a line
  // may break.
  bool nameFits(int width) const;
  bool nameWraps(int width) const;
  double nameHeight(int width) const;

  std::string symbol_;
  double scale_;
  QFont font_;
};

}  // namespace lumatel
