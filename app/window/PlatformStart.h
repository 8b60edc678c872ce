// Starting Qt's platform without its abort: whether a display is there to open a window on,
// and a guard that holds back Qt's messages while the application object is made and turns a
// fatal one (no platform could start) into one line of ours and exit status 1.
#pragma once

namespace lumatel::PlatformStart {

// A platform was chosen (QT_QPA_PLATFORM) or an X11 or Wayland display is named.
bool hasDisplay();

// Installed for its lifetime. Messages Qt sends meanwhile are kept; a fatal one prints
// `failureLine` (a whole line with its line feed) on standard error, and nothing else, and
// ends the process with status 1. release() (or the end of the guard) puts the previous
// handler back and passes the kept messages on to it, in order.
class Guard {
 public:
  explicit Guard(const char* failureLine);
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  void release();

 private:
  bool released_ = false;
};

}  // namespace lumatel::PlatformStart
