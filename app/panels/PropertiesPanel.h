// The Properties tab of the main window's right-hand panel (the active layer's settings): for now
// its caption only.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class PropertiesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PropertiesPanel(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
