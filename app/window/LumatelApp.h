// The start of the program: reads the command line and runs the interactive application.
#pragma once

namespace lumatel {

// Runs the application with the process's arguments and returns its exit status.
int runLumatelApp(int argc, char** argv);

}  // namespace lumatel
