/*
 * Searches the whole list for the self-test first, so the order of the switches does not matter.
 */
#include "app/main/Launch.h"

#include <algorithm>

namespace lumatel {

Launch parseLaunch(const std::vector<std::string>& args) {
  if (std::find(args.begin(), args.end(), "--selftest") != args.end()) {
    return {Launch::Mode::selfTest, {}};
  }
  const auto snapshots = std::find(args.begin(), args.end(), "--snapshots");
  // The second test keeps a trailing switch from reading past the end.
  if (snapshots != args.end() && std::next(snapshots) != args.end()) {
    return {Launch::Mode::snapshots, *std::next(snapshots)};
  }
  return {};
}

Launch parseLaunch(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Stops at argc or at a null entry, whichever comes first.
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
  return parseLaunch(args);
}

}  // namespace lumatel
