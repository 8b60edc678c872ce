// Text laid out in lines with Qt's text layout, the form that measuring and drawing share. Only
// the layer's own sources include it.
#pragma once

#include <QPainter>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "platform/text/AttributedString.h"

namespace lumatel {

class TextLines {
 public:
  // The text broken into paragraphs and wrapped at `wrapWidth` (bounded to the widest line
  // allowed), keeping only the lines whose bottom lies within `maxHeight`.
  TextLines(const AttributedString& text, double wrapWidth, double maxHeight,
            bool subpixelAntialiasing = false);

  // The widest line, trailing spaces included.
  double width() const { return width_; }
  // From the first line's top to the last kept line's bottom.
  double height() const { return height_; }

  // Draws the kept lines with the top-left of the text at `origin`, each aligned within
  // `alignWidth`, skipping lines that cannot reach the painter's device.
  void draw(QPainter& painter, QPointF origin, double alignWidth) const;

 private:
  struct Line {
    QTextLine line;
    double width;  // its natural width, trailing spaces included
    double top;    // of its box: the line-height multiple's extra space lies above the glyphs
    double height;
  };
  std::vector<std::unique_ptr<QTextLayout>> paragraphs_;
  std::vector<Line> lines_;
  TextAlignment alignment_;
  QColor color_;
  double fontSize_;
  double width_ = 0;
  double height_ = 0;
};

}  // namespace lumatel
