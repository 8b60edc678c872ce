// The start of the program: reads the command line, runs a command-line mode or the
// interactive application, and returns the process's exit status.
#pragma once

#include <filesystem>
#include <functional>

namespace lumatel {

// The two command-line modes. The entry hands them in, since they live in a library above
// the window's.
struct LaunchModes {
  std::function<int()> selfTest;
  std::function<int(const std::filesystem::path& folder)> snapshots;
};

// Command-line modes run on Qt's offscreen platform when there is no display, without the
// kit or a model, and return their status. Otherwise the kit is installed, the one model of
// the process made and the main window shown until it closes; without a display that start
// prints one line on standard error and returns 1.
int runLumatelApp(int argc, char** argv, const LaunchModes& modes);

}  // namespace lumatel
