// The two command-line modes, the self-test and the screenshot generator: each runs without
// the kit or a model and returns the process's exit status.
#pragma once

#include "app/main/Launch.h"

namespace lumatel {

// Runs `launch`'s mode (not the interactive one) on Qt's offscreen platform when there is no
// display. Qt's warnings stay off standard error from before the application object is made,
// since the platform's start may already warn; a platform that cannot start prints one line on
// standard error and ends the process with status 1.
int runCommandLineMode(const Launch& launch, int& argc, char** argv);

}  // namespace lumatel
