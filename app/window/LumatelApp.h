// The interactive program: the kit, the one model of the process and the main window, shown
// until it closes.
#pragma once

namespace lumatel {

// The application's name and maker, under which Qt keeps its settings and folders. Set before
// any application object is made, by every way the program starts.
void nameApplication();

// Without a display this prints one line on standard error and returns 1. Otherwise the kit is
// installed, the one model of the process made and the main window shown, with the files named
// on the command line as tabs, until it closes; returns the event loop's status.
int runLumatelApp(int& argc, char** argv);

}  // namespace lumatel
