// Symbols drawn in the chrome: a named glyph filled into a square box.
#pragma once

#include <QBrush>
#include <QRectF>
#include <QWidget>
#include <string>
#include <string_view>

class QPainter;

namespace lumatel {

// Fills the glyph `name` centred in `box` (the largest square that fits).
void drawSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QBrush& brush);

// A glyph shown as a widget of a fixed size, transparent for the mouse.
class SymbolView : public QWidget {
 public:
  SymbolView(std::string name, double points, QColor color, QWidget* parent = nullptr);
  const std::string& name() const { return name_; }
  // Draws another glyph at the same size.
  void setName(std::string name);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string name_;
  int side_;
  QColor color_;
};

}  // namespace lumatel
