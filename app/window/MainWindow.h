// The one main window of the application.
#pragma once

#include <QWidget>

namespace lumatel {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace lumatel
