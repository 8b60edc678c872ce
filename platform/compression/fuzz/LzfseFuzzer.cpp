// libFuzzer entry for the LZFSE codec (run it as the folder's CMakeLists.txt says): any input
// must decode or fail without touching memory outside the source and the destination and,
// taken as plain bytes, must come back whole from our encoder's stream. Both valid streams, the
// input when it decodes and our stream of it, are then damaged (single bits, two bits close
// together, short bursts): damage to the bits the decoder checks must be refused or change the
// decoded length, and no damage may decode differently with room to spare.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/compression/tests/StreamDamage.h"

namespace {

// splitmix64, seeded from the input, so that a crash replays from its input alone.
class DamageChoice {
 public:
  explicit DamageChoice(std::span<const std::uint8_t> input) {
    state_ = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : input) state_ = (state_ ^ b) * 0x100000001b3ull;
  }
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_;
};

void checkDamage(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> plain,
                 DamageChoice& choice) {
  const auto mask = lumatel::testing::dataBits(stream);
  if (!mask || stream.empty()) __builtin_trap();  // a stream that decodes is well formed
  // Half the damage goes to bytes holding checked bits, which are few in a large block.
  std::vector<std::size_t> checkedBytes;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if ((*mask)[i] != 0xff) checkedBytes.push_back(i);
  }
  for (int round = 0; round < 4; ++round) {
    std::vector<std::uint8_t> damaged(stream.begin(), stream.end());
    const std::size_t at = !checkedBytes.empty() && choice.below(2) == 0
                               ? checkedBytes[choice.below(checkedBytes.size())]
                               : choice.below(stream.size());
    std::vector<std::pair<std::size_t, std::uint8_t>> flips;  // byte, bits to flip
    switch (choice.below(3)) {
      case 0:
        flips.push_back({at, static_cast<std::uint8_t>(1u << choice.below(8))});
        break;
      case 1: {
        const std::size_t bit = at * 8 + choice.below(8);
        const std::size_t other = std::min(bit + 1 + choice.below(15), stream.size() * 8 - 1);
        flips.push_back({bit / 8, static_cast<std::uint8_t>(1u << bit % 8)});
        flips.push_back({other / 8, static_cast<std::uint8_t>(1u << other % 8)});
        break;
      }
      default: {
        const std::size_t bytes = std::min<std::size_t>(1 + choice.below(4), stream.size() - at);
        for (std::size_t i = 0; i < bytes; ++i) {
          flips.push_back({at + i, static_cast<std::uint8_t>(1 + choice.below(255))});
        }
      }
    }
    bool onlyChecked = true;
    for (const auto& [byte, bits] : flips) {
      damaged[byte] ^= bits;
      onlyChecked = onlyChecked && (bits & (*mask)[byte]) == 0;
    }
    if (const auto fault = lumatel::testing::damageFault(damaged, plain, onlyChecked)) {
      std::fprintf(stderr, "%s (damage at byte %zu)\n", fault->c_str(), at);
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  DamageChoice choice(input);

  // Two destination sizes: a tile, and one so small that most streams overflow it.
  static std::vector<std::uint8_t> tile(262144);
  static std::vector<std::uint8_t> small(100);
  const std::size_t decoded = lumatel::lzfseDecode(input, tile);
  if (decoded > tile.size()) __builtin_trap();
  if (lumatel::lzfseDecode(input, small) > small.size()) __builtin_trap();
  if (decoded > 0) {
    const std::vector<std::uint8_t> plain(tile.begin(), tile.begin() + decoded);
    checkDamage(input, plain, choice);
  }

  std::vector<std::uint8_t> stream(2 * size + 4096);
  stream.resize(lumatel::lzfseEncode(input, stream));
  if (stream.empty()) __builtin_trap();
  std::vector<std::uint8_t> back(size);
  if (lumatel::lzfseDecode(stream, back) != size) __builtin_trap();
  if (!std::equal(back.begin(), back.end(), input.begin())) __builtin_trap();
  if (size > 0) checkDamage(stream, input, choice);
  return 0;
}
