// What the command line asks of the program: the interactive window, the self-test or the
// screenshot generator. Read from the raw arguments before any application object exists.
#pragma once

#include <string>
#include <vector>

namespace lumatel {

struct Launch {
  enum class Mode { interactive, selfTest, snapshots };

  Mode mode = Mode::interactive;
  // For snapshots: the element after the first "--snapshots", exactly as given.
  std::string snapshotFolder;

  friend bool operator==(const Launch&, const Launch&) = default;
};

// Every element counts, the program path at index 0 included, and each is compared whole and
// case-sensitively. "--selftest" anywhere wins; otherwise the first "--snapshots" takes the
// element after it as the folder, whatever it reads; a "--snapshots" with nothing after it is
// ignored, and so is every later one.
Launch parseLaunch(const std::vector<std::string>& args);
Launch parseLaunch(int argc, const char* const* argv);

}  // namespace lumatel
