/*
 * Sends each line to one process-wide sink, or to syslog and stderr when none is installed.
 */
#include "platform/foundation/SystemLog.h"

#include <syslog.h>

#include <cstdio>
#include <mutex>
#include <utility>

namespace lumatel {

namespace {

struct Log {
  std::mutex lock;
  LogSink sink;
};

Log& log() {
  static Log shared;
  return shared;
}

void systemSink(const std::string& line) {
  // The "%s" keeps percent signs in the line from being read as formatting.
  syslog(LOG_USER | LOG_WARNING, "%s", line.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void systemLog(const std::string& line) {
  // Held while the sink runs, so a sink must not call systemLog itself.
  std::lock_guard guard(log().lock);
  if (log().sink) {
    log().sink(line);
  } else {
    systemSink(line);
  }
}

LogSink setSystemLogSink(LogSink sink) {
  std::lock_guard guard(log().lock);
  return std::exchange(log().sink, std::move(sink));
}

}  // namespace lumatel
