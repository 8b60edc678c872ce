/*
 * Counts passes and failures, keeps the failed names for later and sends its report lines through
 * write() to out_.
 */
#include "app/selftest/STest.h"

namespace lumatel {

void STest::section(std::string_view title) { write("== ", title, true); }

void STest::check(bool passed, std::string_view name) {
  if (passed) {
    ++passed_;
  } else {
    ++failed_;
    failures_.emplace_back(name);
  }
  write(passed ? "PASS  " : "FAIL  ", name, true);
}

void STest::note(std::string_view text) { write("      ", text, true); }

void STest::print(std::string_view text) { write({}, text, false); }

void STest::write(std::string_view prefix, std::string_view text, bool flush) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix).append(text).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), out_);
  // Flushing keeps finished lines from being lost if a later check crashes; print() leaves its
  // text buffered.
  if (flush) std::fflush(out_);
}

}  // namespace lumatel
