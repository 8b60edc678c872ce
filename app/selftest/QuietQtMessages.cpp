/*
 * Puts a filtering handler into Qt's process-wide message hook and keeps the one it displaced, for
 * passing messages on and for the destructor to restore.
 */
#include "app/selftest/QuietQtMessages.h"

#include <QString>

namespace lumatel::LumatelSelfTest {
namespace {

// Where the kept messages go: the handler below the first quiet one.
QtMessageHandler& passOn() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  if (passOn() != nullptr) passOn()(type, context, message);
}

QtMessageHandler install() {
  const QtMessageHandler previous = qInstallMessageHandler(quiet);
  // A nested install gets quiet itself back; storing that would make quiet call itself without
  // end.
  if (previous != quiet) passOn() = previous;
  return previous;
}

}  // namespace

QuietQtMessages::QuietQtMessages() : previous_(install()) {}

QuietQtMessages::~QuietQtMessages() { qInstallMessageHandler(previous_); }

void quietQtMessagesForGood() { install(); }

}  // namespace lumatel::LumatelSelfTest
