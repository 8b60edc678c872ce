/*
 * Checks how the self-test's command-line switches turn into a sabotage flag and a photo folder,
 * and that the default folder holds the files the self-test names. The first test passes argument
 * lists and folders in directly and touches no disk; the second looks at real files and at this
 * process's own switches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/selftest/SelfTestSwitches.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Switches;

TEST(SelfTestSwitchesTest, SabotageAndThePhotoFolderComeFromWholeArguments) {
  // These folders need not exist, as paths are compared by their text: "../my photos" stays
  // unresolved behind the working folder.
  const std::filesystem::path working = "/home/someone/work";
  const std::filesystem::path fallback = "/build/TestImages";
  struct Case {
    std::vector<std::string> args;
    Switches expected;
  };
  // An absolute folder stands as given, while a relative one is joined to the working folder. In
  // the last case one argument counts twice, as the folder's name and as the sabotage switch.
  const Case cases[] = {
      {{"lumatel", "--selftest"}, {false, fallback}},
      // Before or after the mode's own switch.
      {{"lumatel", "--sabotage", "--selftest"}, {true, fallback}},
      {{"lumatel", "--selftest", "--sabotage"}, {true, fallback}},
      {{"lumatel", "--selftest", "--Sabotage", "--sabotage=1"}, {false, fallback}},
      {{"lumatel", "--images", "photos", "--selftest"}, {false, working / "photos"}},
      {{"lumatel", "--selftest", "--images", "/data/photos"}, {false, "/data/photos"}},
      {{"lumatel", "--selftest", "--images", "../my photos"}, {false, working / "../my photos"}},
      // Last, it names nothing; twice, the first wins; whatever follows it is the folder.
      {{"lumatel", "--selftest", "--images"}, {false, fallback}},
      {{"lumatel", "--images", "first", "--images", "second"}, {false, working / "first"}},
      {{"lumatel", "--images", "--sabotage", "--selftest"}, {true, working / "--sabotage"}},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets show where each argument ends, since one of them contains a space.
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(LumatelSelfTest::switchesFrom(c.args, working, fallback), c.expected);
  }
}

TEST(SelfTestSwitchesTest, TheBuildsPhotosAreInTheDefaultFolder) {
  for (const std::string_view name :
       {LumatelSelfTest::portraitPhotoName(), LumatelSelfTest::skyPhotoName()}) {
    EXPECT_TRUE(
        std::filesystem::is_regular_file(LumatelSelfTest::defaultImagesDir() / std::string(name)))
        << name;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(LumatelSelfTest::defaultImagesDir() /
                                               "TEST IMAGE LICENSES.txt"));
  // This binary has neither switch.
  EXPECT_FALSE(LumatelSelfTest::sabotage());
  EXPECT_EQ(LumatelSelfTest::imagesDir(), LumatelSelfTest::defaultImagesDir());
}

}  // namespace
}  // namespace lumatel
