/*
 * Runs the self-test or the screenshots under an application object made here and returns the exit
 * status. The order is fixed: messages are silenced and the platform is chosen before QApplication
 * is constructed, because its constructor reads the platform setting.
 */
#include "app/main/CommandLineModes.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/selftest/LumatelSelfTest.h"
#include "app/selftest/QuietQtMessages.h"
#include "app/selftest/ScreenSnapshots.h"
#include "app/window/LumatelApp.h"
#include "app/window/PlatformStart.h"

namespace lumatel {
namespace {

constexpr const char* kDisplayFailed = "lumatel: the display could not be opened\n";

// A relative folder is taken from the current working directory.
std::filesystem::path absoluteFolder(const std::string& given) {
  std::error_code error;
  // The error_code overloads do not throw; on failure the folder is used as given. An empty name
  // means the current directory.
  const std::filesystem::path path = given.empty() ? std::filesystem::current_path(error)
                                                   : std::filesystem::absolute(given, error);
  return error ? std::filesystem::path(given) : path;
}

}  // namespace

int runCommandLineMode(const Launch& launch, int& argc, char** argv) {
  LumatelSelfTest::quietQtMessagesForGood();
  if (!PlatformStart::hasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  nameApplication();
  // The guard spans only the constructor, so it is released before either mode runs.
  PlatformStart::Guard guard(kDisplayFailed);
  QApplication application(argc, argv);
  guard.release();
  if (launch.mode == Launch::Mode::selfTest) return LumatelSelfTest::run();
  return ScreenSnapshots::run(absoluteFolder(launch.snapshotFolder));
}

}  // namespace lumatel
