// Whether the texts of a view can be read whole at its present size: the kit's text-drawing
// widgets report the texts they had to shorten (with an ellipsis) or clip, and Qt's labels and
// buttons are measured against the room they were given.
#pragma once

#include <QStringList>

class QWidget;

namespace lumatel {

class ReportsCutText {
 public:
  virtual ~ReportsCutText() = default;
  // Each text drawn shortened or clipped at the present size, given whole.
  virtual QStringList cutTexts() const = 0;
};

// The texts of `widget` itself (not of its children) that are cut at its present size.
QStringList cutTextsOf(const QWidget& widget);

// Every text cut in the shown part of the tree under `root` (itself included), one line per
// text: the widget's class, its object name and the text.
QStringList cutTextsIn(const QWidget& root);

}  // namespace lumatel
