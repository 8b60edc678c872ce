// libFuzzer entry for the LZFSE decoder: any input must decode or fail without touching memory
// outside the source and the destination (run it as the folder's CMakeLists.txt says).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/compression/Lzfse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two destination sizes: a tile, and one so small that most streams overflow it.
  static std::vector<std::uint8_t> tile(262144);
  static std::vector<std::uint8_t> small(100);
  const std::span<const std::uint8_t> source(data, size);
  const std::size_t decoded = lumatel::lzfseDecode(source, tile);
  if (decoded > tile.size()) __builtin_trap();
  if (lumatel::lzfseDecode(source, small) > small.size()) __builtin_trap();
  return 0;
}
