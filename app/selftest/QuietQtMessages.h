// Keeps Qt's chatter off standard error while the self-test runs: debug, info and warning
// messages (such as the platform's note on a missing runtime folder) are dropped; critical and
// fatal ones go on to the handler that was there before.
#pragma once

#include <QtGlobal>

namespace lumatel::LumatelSelfTest {

// Installed for the object's lifetime; nested installs pass on to the first handler below them.
class QuietQtMessages {
 public:
  QuietQtMessages();
  ~QuietQtMessages();
  QuietQtMessages(const QuietQtMessages&) = delete;
  QuietQtMessages& operator=(const QuietQtMessages&) = delete;

 private:
  QtMessageHandler previous_;
};

// The same for the rest of the process: the entry calls it before the application object,
// whose platform start may warn, is made.
void quietQtMessagesForGood();

}  // namespace lumatel::LumatelSelfTest
