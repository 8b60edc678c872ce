#include "app/window/MainWindow.h"

#include "app/window/WindowScene.h"

namespace lumatel {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(WindowScene::kIdentifier);
  setWindowTitle(WindowScene::kTitle);
  setMinimumSize(WindowScene::kMinimumContentSize);
  resize(WindowScene::kDefaultSize);
}

}  // namespace lumatel
