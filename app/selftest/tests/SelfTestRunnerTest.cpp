/*
 * Drives the self-test's runner over small groups of checks made up here and compares its report,
 * status and Qt message handling with what is expected. The table of cases runs in this process
 * and reads each report back from a temporary file. The crash test starts this binary again, so
 * the abort ends only the child while the parent reads its output. Its two halves are joined by
 * the test's full name and the role string, which must match on both sides. The message test
 * replaces Qt's process-wide handler and puts the former one back at the end.
 */
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/selftest/LumatelSelfTest.h"
#include "app/selftest/QuietQtMessages.h"
#include "app/selftest/tests/SelfTestTestSupport.h"

namespace lumatel {
namespace {

using LumatelSelfTest::Group;
using selftest_testing::inOrder;
using selftest_testing::runCaptured;

// The report's lines between the header and the timing line, then those after it.
struct Body {
  std::vector<std::string> groups;
  std::vector<std::string> summary;
};

// Each '#' of the shape stands for one decimal digit; every other character for itself.
bool hasShape(const std::string& text, std::string_view shape) {
  // Equal lengths are required first, so the loop can index both strings with one counter.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '#' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// Splits a report at its first timing line, which goes into neither part; without one, every line
// after the header counts as a group line.
Body bodyOf(const std::vector<std::string>& lines) {
  Body body;
  bool afterTime = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!afterTime && lines[i].starts_with("Time: ")) {
      afterTime = true;
      continue;
    }
    (afterTime ? body.summary : body.groups).push_back(lines[i]);
  }
  return body;
}

TEST(SelfTestRunnerTest, ReportsGroupsChecksAndTheSummary) {
  struct Case {
    const char* name;
    std::vector<Group> groups;
    std::vector<std::string> groupLines;
    std::vector<std::string> summary;
    int status;
  };
  // A note prints a line but counts as no check, so the first case totals 2. In the throwing case
  // each exception adds one failure under its group's name: 2 failed, and "before" and "still
  // runs" make 2 passed.
  const Case cases[] = {
      {"every check passes",
       {{"First group",
         [](STest& t) {
           t.check(true, "one (3 px)");
           t.note("a measured time");
         }},
        {"Second group", [](STest& t) { t.check(true, "two"); }}},
       {"== First group", "PASS  one (3 px)", "      a measured time", "== Second group",
        "PASS  two"},
       {"RESULT: ALL 2 CHECKS PASSED"},
       0},
      {"two checks fail",
       {{"Group",
         [](STest& t) {
           t.check(false, "first wrong");
           t.check(true, "right");
           t.check(false, "second wrong");
         }}},
       {"== Group", "FAIL  first wrong", "PASS  right", "FAIL  second wrong"},
       {"Failed checks:", "  - first wrong", "  - second wrong",
        "RESULT: 2 CHECK(S) FAILED, 1 passed"},
       1},
      {"a group this build does not have prints nothing",
       {{"Missing", {}}, {"Built", [](STest& t) { t.check(true, "fine"); }}},
       {"== Built", "PASS  fine"},
       {"RESULT: ALL 1 CHECKS PASSED"},
       0},
      {"a group that throws costs one check and the run goes on",
       {{"Thrower",
         [](STest& t) {
           t.check(true, "before");
           throw std::runtime_error("the photo is gone");
         }},
        {"Odd thrower", [](STest&) { throw 42; }},
        {"After", [](STest& t) { t.check(true, "still runs"); }}},
       {"== Thrower", "PASS  before", "FAIL  Thrower: the photo is gone", "== Odd thrower",
        "FAIL  Odd thrower: an unknown error", "== After", "PASS  still runs"},
       {"Failed checks:", "  - Thrower: the photo is gone", "  - Odd thrower: an unknown error",
        "RESULT: 2 CHECK(S) FAILED, 2 passed"},
       1},
  };
  const std::string header = "Lumatel self-test — by Talvenor (Qaro) — ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const selftest_testing::Report report = runCaptured(c.groups);
    EXPECT_EQ(report.status, c.status);
    // Stops here on an empty report, since front() on an empty vector is undefined.
    ASSERT_FALSE(report.lines.empty());
    const std::string& first = report.lines.front();
    // The prefix is tested first, so substr() never starts past the end of the line. Sizes are in
    // bytes, which suits the dashes that take several bytes each.
    EXPECT_TRUE(first.starts_with(header) &&
                hasShape(first.substr(header.size()), "####-##-##T##:##:##Z"))
        << first;
    const Body body = bodyOf(report.lines);
    EXPECT_EQ(body.groups, c.groupLines);
    EXPECT_EQ(body.summary, c.summary);
    const auto time = std::find_if(report.lines.begin(), report.lines.end(),
                                   [](const std::string& l) { return l.starts_with("Time: "); });
    ASSERT_NE(time, report.lines.end());
    // One or two digits before the point are accepted, such as 0.3 or 12.3 seconds; a run of 100
    // seconds or more would fail here.
    EXPECT_TRUE(hasShape(*time, "Time: #.# s") || hasShape(*time, "Time: ##.# s")) << *time;
  }
}

// The child's part: a group that passes and fails checks, then one that aborts mid-way.
TEST(SelfTestRunnerChild, AbortingGroup) {
  SELFTEST_CHILD_ONLY("aborting group");
  const std::vector<Group> groups{
      {"Steady",
       [](STest& t) {
         t.check(true, "kept one");
         t.check(false, "kept two");
         t.note("kept note");
       }},
      {"Crashing",
       [](STest& t) {
         // This check's line comes right before the abort. Since abort() need not flush stdio
         // buffers, it reaches the parent only if the runner has already handed it on.
         t.check(true, "last words");
         std::abort();
       }},
  };
  LumatelSelfTest::run(groups);
}

// Runs the child's part in a process of its own and looks for the report lines in their order.
// Google Test prints lines of its own to the same output, so other lines are allowed between them.
TEST(SelfTestRunnerTest, EveryLinePrintedBeforeACrashIsInThePipe) {
  const selftest_testing::ChildRun child =
      selftest_testing::runChild("SelfTestRunnerChild.AbortingGroup", "aborting group");
  EXPECT_TRUE(child.crashed);
  EXPECT_TRUE(inOrder(child.lines, {"== Steady", "PASS  kept one", "FAIL  kept two",
                                    "      kept note", "== Crashing", "PASS  last words"}))
      << ::testing::PrintToString(child.lines);
  ASSERT_FALSE(child.lines.empty());
  // The header is searched for among all the lines because Google Test's own output comes before
  // it.
  EXPECT_TRUE(std::any_of(child.lines.begin(), child.lines.end(), [](const std::string& line) {
    return line.starts_with("Lumatel self-test — ");
  }));
}

// What reaches the handler below the quiet one.
std::vector<QtMsgType>& received() {
  // Kept in a function's static because a Qt message handler is a plain function and can't carry
  // state of its own.
  static std::vector<QtMsgType> types;
  return types;
}

void recording(QtMsgType type, const QMessageLogContext&, const QString&) {
  received().push_back(type);
}

TEST(SelfTestRunnerTest, QtWarningsAreDroppedAndCriticalMessagesPassOn) {
  // Installed before the quiet objects, so this is the handler they find below them and pass
  // messages on to.
  const QtMessageHandler before = qInstallMessageHandler(recording);
  received().clear();
  {
    LumatelSelfTest::QuietQtMessages quiet;
    // A nested install (the entry's, then the run's) passes on once, not to itself.
    LumatelSelfTest::QuietQtMessages nested;
    qDebug("debug");
    qInfo("info");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set");
    qCritical("critical");
  }
  // Four messages went in and one came out, once, although two quiet objects were stacked.
  EXPECT_EQ(received(), std::vector<QtMsgType>{QtCriticalMsg});
  // Both quiet objects are gone by now, so a warning reaches the recording handler again.
  qWarning("after the run");
  EXPECT_EQ(received(), (std::vector<QtMsgType>{QtCriticalMsg, QtWarningMsg}));
  qInstallMessageHandler(before);
}

}  // namespace
}  // namespace lumatel
