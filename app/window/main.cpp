// The process entry.
#include "app/window/LumatelApp.h"

int main(int argc, char** argv) { return lumatel::runLumatelApp(argc, argv); }
