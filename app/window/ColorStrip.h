// The panel of the two painting colours at the top of the right-hand column: for now its
// panel and caption, at the strip's height.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class ColorStrip : public QWidget {
  Q_OBJECT

 public:
  explicit ColorStrip(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
