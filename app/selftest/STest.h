// The self-test's result collector: it counts passed and failed checks, keeps the names of the
// failed ones and prints every section, check and note line of the report as it comes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace lumatel {

class STest final {
 public:
  // Lines go to `out` (standard output in the real run).
  explicit STest(std::FILE* out = stdout) : out_(out) {}
  STest(const STest&) = delete;
  STest& operator=(const STest&) = delete;

  int passed() const { return passed_; }
  int failed() const { return failed_; }
  // The names of the failed checks, in the order they failed.
  const std::vector<std::string>& failures() const { return failures_; }

  // "== " and the title.
  void section(std::string_view title);
  // "PASS" or "FAIL", two blanks and the name, which already carries the measured values.
  void check(bool passed, std::string_view name);
  // Six blanks and the text: information that is no check.
  void note(std::string_view text);

  // One line of the runner's own (header, timing, summary). Section, check and note lines are
  // flushed one by one, so a report read through a pipe is whole up to a crash; these are left
  // to the next flush or the process's exit.
  void print(std::string_view text);

 private:
  void write(std::string_view prefix, std::string_view text, bool flush);

  std::FILE* out_;
  int passed_ = 0;
  int failed_ = 0;
  std::vector<std::string> failures_;
};

}  // namespace lumatel
