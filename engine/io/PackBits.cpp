#include "engine/io/PackBits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/io/BEReader.h"

namespace lumatel::PSDFile {
namespace {

constexpr std::int64_t kMaxPacket = 128;

// The most bytes n bytes can pack into: a literal costs one header byte per 128 bytes, and
// every shorter literal but the last is followed by a run of three or more that saves one.
constexpr std::int64_t packedBound(std::int64_t n) { return n + (n + kMaxPacket - 1) / kMaxPacket; }

}  // namespace

void packBits(const std::uint8_t* s, std::int64_t n, std::vector<std::uint8_t>& out) {
  if (n <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(packedBound(n)));
  std::uint8_t* o = out.data() + start;
  std::int64_t i = 0;
  while (i < n) {
    const std::uint8_t value = s[i];
    const std::int64_t longest = std::min(n - i, kMaxPacket);
    std::int64_t run = 1;
    while (run < longest && s[i + run] == value) ++run;
    if (run >= 2) {
      *o++ = static_cast<std::uint8_t>(257 - run);
      *o++ = value;
      i += run;
      continue;
    }
    // A literal: a pair of equal bytes stays inside it; only a run of three ends it.
    std::int64_t c = 0;
    std::int64_t j = i;
    while (true) {
      if (j + 2 < n && s[j] == s[j + 1] && s[j + 1] == s[j + 2]) break;
      ++c;
      ++j;
      if (j == n || c == kMaxPacket) break;
    }
    *o++ = static_cast<std::uint8_t>(c - 1);
    std::memcpy(o, s + i, static_cast<std::size_t>(c));
    o += c;
    i += c;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

PackedChannel rle(std::span<const std::uint8_t> plane, std::int64_t w, std::int64_t h) {
  if (w < 0 || h < 0 || (w > 0 && static_cast<std::uint64_t>(h) > plane.size() / w)) {
    throw std::invalid_argument("rle: the plane is smaller than its size");
  }
  if (packedBound(w) > 0xFFFF) throw std::length_error("rle: a packed row may exceed 65,535 bytes");
  PackedChannel packed;
  packed.counts.reserve(static_cast<std::size_t>(h));
  for (std::int64_t r = 0; r < h; ++r) {
    const std::size_t before = packed.data.size();
    packBits(plane.data() + r * w, w, packed.data);
    packed.counts.push_back(static_cast<std::uint16_t>(packed.data.size() - before));
  }
  return packed;
}

std::vector<std::uint8_t> unpackBits(std::span<const std::uint8_t> input, std::int64_t expected,
                                     PlaneBudget& budget) {
  if (expected < 0) throw BEReader::Short();
  budget.spend(expected);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(expected));
  unpackBitsWindow(input, 0, expected, out.data());
  return out;
}

void unpackBitsWindow(std::span<const std::uint8_t> input, std::int64_t skip, std::int64_t take,
                      std::uint8_t* out) {
  if (skip < 0 || take < 0) throw BEReader::Short();
  const std::int64_t wanted = skip + take;
  std::int64_t produced = 0;  // bytes decoded so far, those before the window included
  const std::uint8_t* p = input.data();
  const std::uint8_t* const end = p + input.size();
  // Copies the part of a packet's output [produced, produced + count) inside the window.
  const auto emit = [&](std::int64_t count, auto&& write) {
    const std::int64_t from = std::max(produced, skip);
    const std::int64_t to = std::min(produced + count, wanted);
    if (from < to) write(out + (from - skip), from - produced, to - from);
    produced += count;
  };
  while (produced < wanted && p < end) {
    const auto header = static_cast<std::int8_t>(*p++);
    if (header >= 0) {
      const std::int64_t count = std::int64_t{header} + 1;
      if (end - p < count) throw BEReader::Short();
      emit(count, [p](std::uint8_t* o, std::int64_t offset, std::int64_t n) {
        std::memcpy(o, p + offset, static_cast<std::size_t>(n));
      });
      p += count;
    } else if (header != -128) {
      if (p == end) throw BEReader::Short();
      const std::uint8_t value = *p++;
      emit(1 - std::int64_t{header}, [value](std::uint8_t* o, std::int64_t, std::int64_t n) {
        std::memset(o, value, static_cast<std::size_t>(n));
      });
    }
  }
  // Input that ends early leaves the rest of the window zero.
  const std::int64_t filled = std::clamp<std::int64_t>(produced - skip, 0, take);
  if (filled < take) std::memset(out + filled, 0, static_cast<std::size_t>(take - filled));
}

}  // namespace lumatel::PSDFile
