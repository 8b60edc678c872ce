/*
 * Runs the Vision group on folders that lack one or both photos and checks the lines it prints.
 * visionLinesIn() wraps vision() in a run of one group and captures the output, and sectionLines()
 * cuts it down to the group's own lines. The first test uses an empty folder; the second copies in
 * the portrait alone, so the group gets past it and stops at the sky photo.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "app/selftest/SelfTestGroups.h"
#include "app/selftest/SelfTestSwitches.h"
#include "app/selftest/tests/SelfTestTestSupport.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Group;

// The lines of the run's one section, after its heading and before the timing line.
std::vector<std::string> sectionLines(const std::vector<std::string>& lines) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : lines) {
    // The heading only switches collecting on and isn't kept itself; lines before it are dropped.
    if (line.starts_with("== ")) {
      inside = true;
    } else if (line.starts_with("Time: ")) {
      break;
    } else if (inside) {
      section.push_back(line);
    }
  }
  return section;
}

std::vector<std::string> visionLinesIn(const std::filesystem::path& folder) {
  const std::vector<Group> groups{
      {"Vision", [folder](STest& t) { LumatelSelfTest::vision(t, folder); }}};
  return sectionLines(selftest_testing::runCaptured(groups).lines);
}

TEST(PhotoFolderTest, AMissingPortraitIsOneFailureNamingTheFolder) {
  const QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  const std::filesystem::path folder = empty.path().toStdString();
  EXPECT_EQ(visionLinesIn(folder),
            std::vector<std::string>{"FAIL  Test photo " +
                                     std::string(LumatelSelfTest::portraitPhotoName()) +
                                     " found in " + folder.string()});
}

TEST(PhotoFolderTest, AMissingSkyPhotoEndsTheGroupWithoutAFolder) {
  const std::filesystem::path portrait =
      LumatelSelfTest::defaultImagesDir() / std::string(LumatelSelfTest::portraitPhotoName());
  // The second test needs the real portrait, so it is skipped where that photo isn't installed.
  if (!std::filesystem::exists(portrait)) GTEST_SKIP() << "no portrait photo at " << portrait;
  const QTemporaryDir onlyPortrait;
  ASSERT_TRUE(onlyPortrait.isValid());
  const std::filesystem::path folder = onlyPortrait.path().toStdString();
  std::filesystem::copy_file(portrait, folder / portrait.filename());

  const std::vector<std::string> lines = visionLinesIn(folder);
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines.back(),
            "FAIL  Test photo " + std::string(LumatelSelfTest::skyPhotoName()) + " found");
  // The portrait checks may pass or fail here; none of their lines may report a missing photo.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].find("Test photo"), std::string::npos) << lines[i];
  }
}

}  // namespace
}  // namespace lumatel
