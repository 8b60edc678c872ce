// The end-to-end self-test of the executable (`lumatel --selftest`).
#pragma once

namespace lumatel::LumatelSelfTest {

// Runs every check, prints the report on standard output and returns the exit status: 0 when
// every check passed, 1 otherwise. Reads its own switches from the process's arguments.
int run();

}  // namespace lumatel::LumatelSelfTest
