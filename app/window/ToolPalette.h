// The column of tool buttons at the left of the working area: for now its panel, at the
// column's width.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class ToolPalette : public QWidget {
  Q_OBJECT

 public:
  explicit ToolPalette(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
