#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/model/AppFolders.h"
#include "app/selftest/SelfTestGroups.h"
#include "app/selftest/tests/SelfTestTestSupport.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Group;

// Runs the groups in this process, so that the sanitizers see them, and expects every line they
// print to be a passing check, each group making exactly `checks[i]` of them.
void expectOnlyPasses(const std::vector<Group>& groups, const std::vector<int>& checks) {
  const selftest_testing::Report report = selftest_testing::runCaptured(groups);
  EXPECT_EQ(report.status, 0);

  std::map<std::string, int> passes;
  const std::string* section = nullptr;
  std::vector<std::string> titles;
  for (const Group& group : groups) titles.emplace_back(group.title);
  for (const std::string& line : report.lines) {
    if (line.starts_with("== ")) {
      section = nullptr;
      for (const std::string& title : titles) {
        if (line == "== " + title) section = &title;
      }
      EXPECT_NE(section, nullptr) << line;
    } else if (section != nullptr && line.starts_with("Time: ")) {
      section = nullptr;
    } else if (section != nullptr) {
      EXPECT_TRUE(line.starts_with("PASS  ")) << *section << ": " << line;
      ++passes[*section];
    }
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(passes[titles[i]], checks[i]) << titles[i];
  }
}

TEST(SelfTestGroupsTest, TheEngineGroupsPass) {
  const std::vector<int> checks{28, 13, 6, 6, 14, 6, 11, 12, 11, 8, 9};
  const auto& all = LumatelSelfTest::groups();
  expectOnlyPasses({all.begin(), all.begin() + checks.size()}, checks);
}

// The native file, PSD, export, vision, recovery and interface groups (the 12th to the 17th),
// the vision group on the committed photos.
TEST(SelfTestGroupsTest, TheFileVisionAndInterfaceGroupsPass) {
  const std::vector<int> checks{7, 7, 10, 14, 4, 17};
  const auto& all = LumatelSelfTest::groups();
  expectOnlyPasses({all.begin() + 11, all.begin() + 17}, checks);
}

// The canvas group (the 18th): six checks on a real canvas driven by mouse drags.
TEST(SelfTestGroupsTest, TheCanvasGroupPasses) {
  const auto& all = LumatelSelfTest::groups();
  ASSERT_TRUE(all[17].checks);
  expectOnlyPasses({all[17]}, {6});
}

// The lines of every section of a run, its headings and timing lines left out.
std::vector<std::string> checkLines(const std::vector<Group>& groups) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : selftest_testing::runCaptured(groups).lines) {
    if (line.starts_with("== ")) {
      inside = true;
    } else if (line.starts_with("Time: ")) {
      inside = false;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// The interface group names the maker as the credits do.
TEST(SelfTestGroupsTest, TheMakerChecksNameTheMaker) {
  const std::vector<Group> groups{{"Interface", LumatelSelfTest::themesZoomHelp}};
  const std::vector<std::string> lines = checkLines(groups);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "PASS  No bare \"Talvenor\" anywhere in Help");
  EXPECT_EQ(lines.back(), "PASS  About credits Talvenor with the link");
}

// The recovery group cleans up after itself: once it has run, the run's recovery folder holds
// no copy, sidecar or lock of its session.
TEST(SelfTestGroupsTest, TheRecoveryGroupLeavesNoFileBehind) {
  std::vector<std::string> left;
  const std::vector<Group> groups{{"Recovery", LumatelSelfTest::recovery},
                                  {"Afterwards", [&left](STest& t) {
                                     std::error_code error;
                                     for (const auto& entry : std::filesystem::directory_iterator(
                                              AppFolders::autosave(), error)) {
                                       left.push_back(entry.path().filename().string());
                                     }
                                     t.check(true, "listed");
                                   }}};
  const selftest_testing::Report report = selftest_testing::runCaptured(groups);
  EXPECT_EQ(report.status, 0) << ::testing::PrintToString(report.lines);
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

}  // namespace
}  // namespace lumatel
