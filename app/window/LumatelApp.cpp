#include "app/window/LumatelApp.h"

#include <QApplication>

#include "app/window/MainWindow.h"
#include "app/window/WindowScene.h"

namespace lumatel {

int runLumatelApp(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(WindowScene::kTitle);
  QApplication::setOrganizationName(QStringLiteral("Qaro"));
  // The application quits when its window closes.
  QApplication::setQuitOnLastWindowClosed(true);
  MainWindow window;
  window.show();
  return QApplication::exec();
}

}  // namespace lumatel
