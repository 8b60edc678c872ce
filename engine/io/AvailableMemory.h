// How much memory the system can still give this process without swapping: the kernel's own
// estimate (MemAvailable), which counts free memory and the caches it can drop, not the
// physical total that other programs already hold part of.
#pragma once

#include <cstdint>

namespace lumatel {

// Bytes, read afresh at every call; the free pages when the estimate cannot be read, and the
// physical total when neither can.
std::int64_t availableMemoryBytes();

}  // namespace lumatel
