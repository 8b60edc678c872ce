#include "engine/core/OmbrelEngine.h"

namespace lumatel::OmbrelEngine {

std::uint64_t fnvAppend(std::uint64_t hash, const void* bytes, std::size_t count) {
  // The hash is one serial chain of xor and multiply per byte; unrolling only saves the loop
  // overhead, which is what is left to save.
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  const std::uint8_t* end = p + count;
  while (end - p >= 8) {
    hash = (hash ^ p[0]) * kFnvPrime;
    hash = (hash ^ p[1]) * kFnvPrime;
    hash = (hash ^ p[2]) * kFnvPrime;
    hash = (hash ^ p[3]) * kFnvPrime;
    hash = (hash ^ p[4]) * kFnvPrime;
    hash = (hash ^ p[5]) * kFnvPrime;
    hash = (hash ^ p[6]) * kFnvPrime;
    hash = (hash ^ p[7]) * kFnvPrime;
    p += 8;
  }
  while (p != end) hash = (hash ^ *p++) * kFnvPrime;
  return hash;
}

}  // namespace lumatel::OmbrelEngine
