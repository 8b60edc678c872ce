// libFuzzer entry for the LZFSE codec (run it as the folder's CMakeLists.txt says): any input
// must decode or fail without touching memory outside the source and the destination, and,
// taken as plain bytes, must come back whole from our encoder's stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/compression/Lzfse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  // Two destination sizes: a tile, and one so small that most streams overflow it.
  static std::vector<std::uint8_t> tile(262144);
  static std::vector<std::uint8_t> small(100);
  if (lumatel::lzfseDecode(input, tile) > tile.size()) __builtin_trap();
  if (lumatel::lzfseDecode(input, small) > small.size()) __builtin_trap();

  std::vector<std::uint8_t> stream(2 * size + 4096);
  stream.resize(lumatel::lzfseEncode(input, stream));
  if (stream.empty()) __builtin_trap();
  std::vector<std::uint8_t> back(size);
  if (lumatel::lzfseDecode(stream, back) != size) __builtin_trap();
  if (!std::equal(back.begin(), back.end(), input.begin())) __builtin_trap();
  return 0;
}
