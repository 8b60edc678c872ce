// The system log: lines that tell of failures no user sees (a recovery copy that could not be
// written), sent to syslog and to the standard error stream.
#pragma once

#include <functional>
#include <string>

namespace lumatel {

using LogSink = std::function<void(const std::string& line)>;

// Writes one plain-text line through the installed sink. Safe from any thread.
void systemLog(const std::string& line);

// Puts `sink` in place of the current one and returns the one it replaces; an empty sink
// restores the system's own (syslog and stderr). Tests catch the lines this way.
LogSink setSystemLogSink(LogSink sink);

}  // namespace lumatel
