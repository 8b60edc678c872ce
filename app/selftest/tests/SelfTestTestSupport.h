// What the self-test's tests share: a run's report captured line by line, and this test
// binary started again as a child process to play one part of a test (a run that aborts or is
// killed) where the parent can watch it from outside.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/selftest/LumatelSelfTest.h"

namespace lumatel::selftest_testing {

struct Report {
  int status = -1;
  std::vector<std::string> lines;
};

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// LumatelSelfTest::run over the groups, its report read back from a temporary file.
inline Report runCaptured(std::span<const LumatelSelfTest::Group> groups) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  Report report;
  if (file == nullptr) return report;
  report.status = LumatelSelfTest::run(groups, file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  report.lines = splitLines(text);
  return report;
}

// The child's part, named by the environment; empty in an ordinary run.
inline constexpr const char* kChildRole = "LUMATEL_SELFTEST_CHILD_ROLE";
inline std::string childRole() {
  const char* role = std::getenv(kChildRole);
  return role == nullptr ? std::string() : std::string(role);
}

// A test that plays a part only inside a child process started by runChild().
#define SELFTEST_CHILD_ONLY(role)                                                      \
  if (::lumatel::selftest_testing::childRole() != (role)) {                            \
    GTEST_SKIP() << "plays its part only in a child process that another test starts"; \
  }

struct ChildRun {
  bool crashed = false;
  int exitCode = -1;
  std::vector<std::string> lines;  // its standard output
};

// This binary again, running only the test `test` (its full name) with the role set and the
// extra environment, outside any shard.
inline ChildRun runChild(const QString& test, const QString& role,
                         const QProcessEnvironment& extra = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("GTEST_SHARD_INDEX");
  environment.remove("GTEST_TOTAL_SHARDS");
  environment.insert(kChildRole, role);
  for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
  EXPECT_TRUE(process.waitForFinished(120000));
  return {process.exitStatus() == QProcess::CrashExit, process.exitCode(),
          splitLines(process.readAllStandardOutput().toStdString())};
}

// True when `wanted` appears in `lines` in this order (other lines may come between).
inline bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  std::size_t next = 0;
  for (const std::string& line : lines) {
    if (next < wanted.size() && line == wanted[next]) ++next;
  }
  return next == wanted.size();
}

}  // namespace lumatel::selftest_testing
