// The process entry: the command line chooses the interactive window or one of the
// command-line modes.
#include "app/main/CommandLineModes.h"
#include "app/main/Launch.h"
#include "app/window/LumatelApp.h"

int main(int argc, char** argv) {
  const lumatel::Launch launch = lumatel::parseLaunch(argc, argv);
  if (launch.mode == lumatel::Launch::Mode::interactive) return lumatel::runLumatelApp(argc, argv);
  return lumatel::runCommandLineMode(launch, argc, argv);
}
