#include "engine/io/PlaneBudget.h"

#include <unistd.h>

#include <algorithm>

namespace lumatel {

std::int64_t PlaneBudget::defaultBytes() {
  static const std::int64_t bytes = [] {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kMinimumDefaultBytes;
    return std::max(kMinimumDefaultBytes,
                    static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(pageSize));
  }();
  return bytes;
}

}  // namespace lumatel
