#include "app/window/LumatelApp.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "app/kit/QaroKit.h"
#include "app/model/LumatelModel.h"
#include "app/window/Launch.h"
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
constexpr const char* kDisplayFailed = "lumatel: the display could not be opened\n";

// A relative folder is taken from the current working directory.
std::filesystem::path absoluteFolder(const std::string& given) {
  std::error_code error;
  const std::filesystem::path path = given.empty() ? std::filesystem::current_path(error)
                                                   : std::filesystem::absolute(given, error);
  return error ? std::filesystem::path(given) : path;
}

void nameApplication() {
  QApplication::setApplicationName(WindowScene::kTitle);
  QApplication::setOrganizationName(QStringLiteral("Qaro"));
}

int runMode(const Launch& launch, int& argc, char** argv, const LaunchModes& modes) {
  if (!PlatformStart::hasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  nameApplication();
  PlatformStart::Guard guard(kDisplayFailed);
  QApplication application(argc, argv);
  guard.release();
  if (launch.mode == Launch::Mode::selfTest) return modes.selfTest ? modes.selfTest() : 1;
  return modes.snapshots ? modes.snapshots(absoluteFolder(launch.snapshotFolder)) : 1;
}

int runInteractive(int& argc, char** argv) {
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

}  // namespace

int runLumatelApp(int argc, char** argv, const LaunchModes& modes) {
  const Launch launch = parseLaunch(argc, argv);
  if (launch.mode != Launch::Mode::interactive) return runMode(launch, argc, argv, modes);
  return runInteractive(argc, argv);
}

}  // namespace lumatel
