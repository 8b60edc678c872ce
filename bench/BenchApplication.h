// The application object the widget benchmarks need, made once, on Qt's offscreen platform
// unless the caller chose another.
#pragma once

#include <QApplication>
#include <cstdlib>
#include <memory>

namespace lumatel::bench {

inline void ensureApplication() {
  static std::unique_ptr<QApplication> application = [] {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lumatel-bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
}

}  // namespace lumatel::bench
