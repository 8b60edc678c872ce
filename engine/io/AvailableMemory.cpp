/*
 * Tries three sources in turn, from the kernel's estimate to free pages to total pages, where 0
 * from one means that the next is asked.
 */
#include "engine/io/AvailableMemory.h"

#include <unistd.h>

#include <cstdio>

namespace lumatel {
namespace {

// The "MemAvailable:" line of /proc/meminfo in bytes; 0 when there is none.
std::int64_t memAvailableLine() {
  std::FILE* file = std::fopen("/proc/meminfo", "re");
  if (!file) return 0;
  std::int64_t bytes = 0;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    long long kilobytes = 0;
    // A result of 1 means that both the label and the number matched; other lines give 0 or EOF
    // and are passed over.
    if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) {
      bytes = kilobytes > 0 ? static_cast<std::int64_t>(kilobytes) * 1024 : 0;
      break;
    }
  }
  std::fclose(file);
  return bytes;
}

// sysconf gives -1 for a value it cannot supply, which becomes 0 here.
std::int64_t pagesBytes(int name) {
  const long pages = sysconf(name);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(pageSize);
}

}  // namespace

// Returns 0 when all three sources fail, so callers must not take 0 for a measured amount.
std::int64_t availableMemoryBytes() {
  if (const std::int64_t bytes = memAvailableLine(); bytes > 0) return bytes;
  if (const std::int64_t bytes = pagesBytes(_SC_AVPHYS_PAGES); bytes > 0) return bytes;
  return pagesBytes(_SC_PHYS_PAGES);
}

}  // namespace lumatel
