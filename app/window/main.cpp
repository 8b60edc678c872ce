// The process entry.
#include "app/selftest/LumatelSelfTest.h"
#include "app/selftest/ScreenSnapshots.h"
#include "app/window/LumatelApp.h"

int main(int argc, char** argv) {
  return lumatel::runLumatelApp(argc, argv,
                                {lumatel::LumatelSelfTest::run, lumatel::ScreenSnapshots::run});
}
