// The Adjust tab of the main window's right-hand panel (adjustment layers, filters and smart
// tools): for now its caption only.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class AdjustPanel : public QWidget {
  Q_OBJECT

 public:
  explicit AdjustPanel(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
