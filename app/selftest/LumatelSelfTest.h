// The end-to-end self-test of the executable (`lumatel --selftest`): every check group in its
// fixed order, reported line by line, with a summary and an exit status.
#pragma once

#include <cstdio>
#include <span>

#include "app/selftest/SelfTestGroups.h"

namespace lumatel::LumatelSelfTest {

// Runs every group of groups() with its switches from the process's arguments, prints the
// report on standard output and returns the exit status: 0 when every check passed, 1 otherwise.
int run();

// The same over the given groups, the report written to `out`. The header (with the sabotage
// line when asked for), the kit installed, the run isolated (RunIsolation), the groups in order
// with their section lines, the timing line, the failed checks and the result line. A group
// that throws costs one failed check, named after its title and the error, and the run goes on.
// Qt's debug, info and warning messages are dropped meanwhile.
int run(std::span<const Group> groups, std::FILE* out = stdout);

}  // namespace lumatel::LumatelSelfTest
