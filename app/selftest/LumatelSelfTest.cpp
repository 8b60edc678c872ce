#include "app/selftest/LumatelSelfTest.h"

#include <cstdio>

namespace lumatel::LumatelSelfTest {

int run() {
  // No check exists yet, and a run without checks is never a pass.
  std::fputs("Lumatel self-test: not built yet\n", stdout);
  std::fflush(stdout);
  return 1;
}

}  // namespace lumatel::LumatelSelfTest
