// The strip of the current tool's settings over the canvas: for now its panel, at the bar's
// height.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class OptionsBar : public QWidget {
  Q_OBJECT

 public:
  explicit OptionsBar(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
