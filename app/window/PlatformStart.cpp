/*
 * Queues Qt's messages during startup and replays them afterwards, or ends the process on a fatal
 * one. Qt's handler is a plain function without a context argument, so Guard and holdBack share
 * one static Held. The failure line is stored before the handler goes in, because a message may
 * arrive at once.
 */
#include "app/window/PlatformStart.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lumatel::PlatformStart {
namespace {

struct Held {
  const char* failureLine = nullptr;
  QtMessageHandler previous = nullptr;
  std::vector<std::pair<QtMsgType, QString>> messages;
};

Held& held() {
  static Held state;
  return state;
}

void holdBack(QtMsgType type, const QMessageLogContext&, const QString& message) {
  Held& state = held();
  if (type == QtFatalMsg) {
    std::fputs(state.failureLine, stderr);
    std::fflush(stderr);
    // Returning from a fatal message would let Qt abort; _Exit ends here without running
    // destructors or exit handlers.
    std::_Exit(1);
  }
  state.messages.emplace_back(type, message);
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool hasDisplay() {
  return named("QT_QPA_PLATFORM") || named("DISPLAY") || named("WAYLAND_DISPLAY");
}

Guard::Guard(const char* failureLine) {
  held().failureLine = failureLine;
  held().previous = qInstallMessageHandler(holdBack);
}

Guard::~Guard() { release(); }

void Guard::release() {
  if (released_) return;
  released_ = true;
  // Must precede the replay, or holdBack would collect the same messages again.
  qInstallMessageHandler(held().previous);
  for (const auto& [type, message] : std::exchange(held().messages, {})) {
    qt_message_output(type, QMessageLogContext(), message);
  }
}

}  // namespace lumatel::PlatformStart
