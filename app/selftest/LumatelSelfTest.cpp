/*
 * Runs the check groups one after another, prints a report and turns the result into an exit code:
 * 0 when no check failed, otherwise 1. One `STest` gathers the results of the whole run, and the
 * closing list and totals are read from it. Help topics are installed and the run is isolated
 * before the first group starts.
 */
#include "app/selftest/LumatelSelfTest.h"

#include <QDateTime>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "app/kit/QaroKit.h"
#include "app/selftest/CheckText.h"
#include "app/selftest/QuietQtMessages.h"
#include "app/selftest/RunIsolation.h"
#include "app/selftest/SelfTestSwitches.h"
#include "app/window/LumatelHelp.h"

namespace lumatel::LumatelSelfTest {
namespace {

// An exception becomes a failed check under the group's title, so the following groups still run
// and the exit code shows the failure.
void runGroup(STest& t, const Group& group) {
  t.section(group.title);
  try {
    group.checks(t);
  } catch (const std::exception& error) {
    t.check(false, std::string(group.title) + ": " + error.what());
  } catch (...) {
    t.check(false, std::string(group.title) + ": an unknown error");
  }
}

}  // namespace

int run() { return run(groups()); }

int run(std::span<const Group> groups, std::FILE* out) {
  QuietQtMessages quiet;
  STest t(out);
  t.print("Lumatel self-test — by Talvenor (Qaro) — " +
          QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString());
  if (sabotage()) {
    t.print(
        "(SABOTAGE MODE: one expected value is deliberately wrong — this run MUST report a "
        "failure)");
  }
  QaroKit::install(std::nullopt, LumatelHelp::topics());
  // A named object, so it lasts until the function returns and spans the groups; an unnamed
  // temporary would end with this statement.
  const RunIsolation isolation;

  const auto start = std::chrono::steady_clock::now();
  for (const Group& group : groups) {
    // A group without a check function is skipped, and its title is not printed.
    if (group.checks) runGroup(t, group);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  t.print("Time: " + number("%.1f", elapsed.count()) + " s");

  if (!t.failures().empty()) {
    t.print("Failed checks:");
    for (const std::string& name : t.failures()) t.print("  - " + name);
  }
  if (t.failed() > 0) {
    t.print("RESULT: " + std::to_string(t.failed()) + " CHECK(S) FAILED, " +
            std::to_string(t.passed()) + " passed");
  } else {
    t.print("RESULT: ALL " + std::to_string(t.passed()) + " CHECKS PASSED");
  }
  std::fflush(out);
  return t.failed() > 0 ? 1 : 0;
}

}  // namespace lumatel::LumatelSelfTest
