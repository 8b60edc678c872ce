// The application object the widget benchmarks need, made once, on Qt's offscreen platform
// unless the caller chose another.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace lumatel::bench {

// The application is made once and never destroyed: destroying it among the program's static
// objects would delete its pointing devices after Qt's own list of devices has gone, and the
// program would crash on its way out.
inline void ensureApplication() {
  [[maybe_unused]] static QApplication* const application = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lumatel-bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
}

}  // namespace lumatel::bench
