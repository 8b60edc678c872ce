// What the self-test reads from its command line and its build: the sabotage switch, the folder
// of test photos and the two photos' names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumatel::LumatelSelfTest {

struct Switches {
  bool sabotage = false;
  std::filesystem::path imagesDir;

  friend bool operator==(const Switches&, const Switches&) = default;
};

// "--sabotage" anywhere, compared whole and case-sensitively, turns sabotage on. The element
// after the first "--images", whatever it reads, names the photo folder, a relative one taken
// from `workingFolder`; without "--images", or with it last, the folder is `defaultFolder`.
Switches switchesFrom(const std::vector<std::string>& args,
                      const std::filesystem::path& workingFolder,
                      const std::filesystem::path& defaultFolder);

// The build's own folder of test photos (the source tree's app/selftest/TestImages).
const std::filesystem::path& defaultImagesDir();
// The file names of the two test photos inside the photo folder: a portrait of one person and
// a landscape with sky.
std::string_view portraitPhotoName();
std::string_view skyPhotoName();

// The switches of this process, worked out on first use from the application's arguments and
// the working folder, then fixed.
bool sabotage();
const std::filesystem::path& imagesDir();

}  // namespace lumatel::LumatelSelfTest
