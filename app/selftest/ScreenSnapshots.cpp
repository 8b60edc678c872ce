#include "app/selftest/ScreenSnapshots.h"

#include <cstdio>

namespace lumatel::ScreenSnapshots {

int run(const std::filesystem::path&) {
  // No screenshot is written yet, so the run reports that none was.
  std::fputs("Lumatel snapshots: not built yet\n", stdout);
  std::fflush(stdout);
  return 1;
}

}  // namespace lumatel::ScreenSnapshots
