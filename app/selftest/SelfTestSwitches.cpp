/*
 * Turns command-line arguments into switches once per process. switchesFrom() works only on what
 * it is handed, while processSwitches() gives it the real arguments and working folder and keeps
 * the result that sabotage() and imagesDir() read.
 */
#include "app/selftest/SelfTestSwitches.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <system_error>

namespace lumatel::LumatelSelfTest {
namespace {

const Switches& processSwitches() {
  static const Switches switches = [] {
    std::vector<std::string> args;
    // Without an application object the list stays empty, and a first call at that point fixes the
    // defaults for good.
    if (QCoreApplication::instance() != nullptr) {
      for (const QString& arg : QCoreApplication::arguments()) args.push_back(arg.toStdString());
    }
    // With an error code, failure gives an empty path instead of an exception.
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    return switchesFrom(args, working, defaultImagesDir());
  }();
  return switches;
}

}  // namespace

Switches switchesFrom(const std::vector<std::string>& args,
                      const std::filesystem::path& workingFolder,
                      const std::filesystem::path& defaultFolder) {
  Switches switches;
  switches.sabotage = std::find(args.begin(), args.end(), "--sabotage") != args.end();
  const auto images = std::find(args.begin(), args.end(), "--images");
  if (images != args.end() && std::next(images) != args.end()) {
    // An absolute right-hand path replaces the left one: from /work, "photos" gives /work/photos,
    // but /data/photos stays as it is.
    switches.imagesDir = workingFolder / std::filesystem::path(*std::next(images));
  } else {
    switches.imagesDir = defaultFolder;
  }
  return switches;
}

const std::filesystem::path& defaultImagesDir() {
  static const std::filesystem::path folder(LUMATEL_SELFTEST_IMAGES_DIR);
  return folder;
}

std::string_view portraitPhotoName() { return LUMATEL_SELFTEST_PORTRAIT_PHOTO; }

std::string_view skyPhotoName() { return LUMATEL_SELFTEST_SKY_PHOTO; }

bool sabotage() { return processSwitches().sabotage; }

const std::filesystem::path& imagesDir() { return processSwitches().imagesDir; }

}  // namespace lumatel::LumatelSelfTest
