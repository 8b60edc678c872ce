/*
 * Asks the processor which instruction sets it runs and turns the answer into one ceiling for
 * choosing kernels. The levels are tried from lowest to highest, and an environment request is
 * matched against their names. The result stays in a function-local static, so later changes to
 * the environment have no effect.
 */
#include "platform/imagefx/InstructionSets.h"

#include <cstdlib>
#include <cstring>

namespace lumatel::simd {
namespace {

// Ascending order matters: highestRun keeps the last level that runs.
constexpr Level kLevels[] = {Level::baseline, Level::sse4, Level::avx2, Level::avx512};

Level highestRun() {
  Level best = Level::baseline;
  for (Level level : kLevels) {
    if (runs(level)) best = level;
  }
  return best;
}

}  // namespace

const char* name(Level level) {
  switch (level) {
    case Level::baseline:
      return "baseline";
    case Level::sse4:
      return "sse4";
    case Level::avx2:
      return "avx2";
    case Level::avx512:
      return "avx512";
  }
  return "baseline";
}

bool runs(Level level) {
#if defined(__x86_64__) && defined(__GNUC__)
  switch (level) {
    case Level::baseline:
      return true;
    case Level::sse4:
      return __builtin_cpu_supports("sse4.1");
    case Level::avx2:
      return __builtin_cpu_supports("avx2");
    case Level::avx512:
      return __builtin_cpu_supports("avx512f");
  }
  return false;
#else
  return level == Level::baseline;
#endif
}

Level allowed() {
  static const Level level = [] {
    const Level processor = highestRun();
    const char* requested = std::getenv("LUMATEL_SIMD");
    if (requested == nullptr) return processor;
    for (Level candidate : kLevels) {
      // Only a strictly lower level is taken: on an avx2 processor "sse4" lowers the ceiling,
      // while "avx512" or an unknown word leaves it at avx2.
      if (std::strcmp(requested, name(candidate)) == 0 && candidate < processor) return candidate;
    }
    return processor;
  }();
  return level;
}

std::string processorFeatures() {
#if defined(__x86_64__) && defined(__GNUC__)
  std::string present, absent;
  const auto note = [&](const char* feature, bool has) {
    std::string& list = has ? present : absent;
    if (!list.empty()) list += ' ';
    list += feature;
  };
  note("sse4.1", __builtin_cpu_supports("sse4.1"));
  note("sse4.2", __builtin_cpu_supports("sse4.2"));
  note("avx2", __builtin_cpu_supports("avx2"));
  note("fma", __builtin_cpu_supports("fma"));
  note("avx512f", __builtin_cpu_supports("avx512f"));
  if (absent.empty()) return present;
  // With no feature present the text starts "none, no sse4.1"; with all present it has no "no"
  // part.
  return (present.empty() ? std::string("none") : present) + ", no " + absent;
#else
  return "not x86-64";
#endif
}

}  // namespace lumatel::simd
