// The process entry. The self-test and the screenshot generator keep Qt's warnings off
// standard error from before the application object is made, since the platform's start may
// already warn.
#include "app/selftest/LumatelSelfTest.h"
#include "app/selftest/QuietQtMessages.h"
#include "app/selftest/ScreenSnapshots.h"
#include "app/window/Launch.h"
#include "app/window/LumatelApp.h"

int main(int argc, char** argv) {
  if (lumatel::parseLaunch(argc, argv).mode != lumatel::Launch::Mode::interactive) {
    lumatel::LumatelSelfTest::quietQtMessagesForGood();
  }
  return lumatel::runLumatelApp(
      argc, argv, {[] { return lumatel::LumatelSelfTest::run(); }, lumatel::ScreenSnapshots::run});
}
