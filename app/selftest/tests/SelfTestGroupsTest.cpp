#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/selftest/SelfTestGroups.h"
#include "app/selftest/tests/SelfTestTestSupport.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Group;

// The engine groups, run in this process so that the sanitizers see them: every line a group
// prints is a passing check, and each group makes exactly the checks it is built with.
TEST(SelfTestGroupsTest, TheEngineGroupsPass) {
  const std::vector<int> checks{28, 13, 6, 6, 14, 6, 11, 12, 11, 8, 9};
  const auto& all = LumatelSelfTest::groups();
  const std::vector<Group> engine(all.begin(), all.begin() + checks.size());
  const selftest_testing::Report report = selftest_testing::runCaptured(engine);
  EXPECT_EQ(report.status, 0);

  std::map<std::string, int> passes;
  const std::string* section = nullptr;
  std::vector<std::string> titles;
  for (const Group& group : engine) titles.emplace_back(group.title);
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
  for (std::size_t i = 0; i < engine.size(); ++i) {
    EXPECT_EQ(passes[titles[i]], checks[i]) << titles[i];
  }
}

}  // namespace
}  // namespace lumatel
