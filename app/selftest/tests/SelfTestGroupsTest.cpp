#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/selftest/SelfTestGroups.h"
#include "app/selftest/tests/SelfTestTestSupport.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Group;

// The engine groups, run in this process so that the sanitizers see them: every check passes.
TEST(SelfTestGroupsTest, TheEngineGroupsPass) {
  const auto& all = LumatelSelfTest::groups();
  const std::vector<Group> engine(all.begin(), all.begin() + 4);
  const selftest_testing::Report report = selftest_testing::runCaptured(engine);
  EXPECT_EQ(report.status, 0);
  for (const std::string& line : report.lines) EXPECT_FALSE(line.starts_with("FAIL")) << line;
  for (const Group& group : engine) {
    EXPECT_TRUE(std::find(report.lines.begin(), report.lines.end(),
                          "== " + std::string(group.title)) != report.lines.end())
        << group.title;
  }
}

}  // namespace
}  // namespace lumatel
