#include "app/window/LumatelApp.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/kit/QaroKit.h"
#include "app/model/LumatelModel.h"
#include "app/window/LumatelAppDelegate.h"
#include "app/window/LumatelHelp.h"
#include "app/window/MainWindow.h"
#include "app/window/PlatformStart.h"
#include "app/window/WindowPanels.h"
#include "app/window/WindowScene.h"

namespace lumatel {
namespace {

constexpr const char* kNoDisplay =
    "lumatel: no display to open the window on; lumatel --selftest and lumatel --snapshots "
    "FOLDER run without one\n";

}  // namespace

void nameApplication() {
  QApplication::setApplicationName(WindowScene::kTitle);
  QApplication::setOrganizationName(QStringLiteral("Qaro"));
}

int runLumatelApp(int& argc, char** argv) {
  if (!PlatformStart::hasDisplay()) {
    std::fputs(kNoDisplay, stderr);
    return 1;
  }
  nameApplication();
  PlatformStart::Guard guard(kNoDisplay);
  QApplication application(argc, argv);
  guard.release();
  // The application quits when its window closes.
  QApplication::setQuitOnLastWindowClosed(true);

  QaroKit::install(std::nullopt, LumatelHelp::topics());
  // Declared before the window, so the model outlives it.
  LumatelModel model(true);
  LumatelModel::setShared(&model);
  MainWindow window(model);
  model.setPanels(std::make_shared<WindowPanels>(&window));
  window.show();
  // Once launching has finished (the event loop's first turn), autosave starts; it opens the
  // recovery sheet when copies of earlier work wait. The files named on the command line
  // open after it, in one block of their own.
  QTimer::singleShot(0, &model, [] { LumatelAppDelegate::launchFinished(); });
  LumatelAppDelegate::openFiles(LumatelAppDelegate::launchFiles(
      QApplication::arguments(), std::filesystem::path(QDir::currentPath().toStdString())));
  const int status = QApplication::exec();
  LumatelModel::setShared(nullptr);
  return status;
}

}  // namespace lumatel
