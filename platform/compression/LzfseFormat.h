// The constants of the LZFSE stream format: block magics, table sizes, block limits and the
// base values and extra bits of the L, M and D symbols.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumatel::lzfse {

static_assert(std::endian::native == std::endian::little,
              "the stream's fields are little-endian and read with plain loads");

// Block magics: "bvx" and a fourth byte, read as one little-endian word.
inline constexpr std::uint32_t kEndOfStreamMagic = 0x24787662;  // bvx$
inline constexpr std::uint32_t kRawMagic = 0x2d787662;          // bvx-
inline constexpr std::uint32_t kV1Magic = 0x31787662;           // bvx1
inline constexpr std::uint32_t kV2Magic = 0x32787662;           // bvx2
inline constexpr std::uint32_t kLzvnMagic = 0x6e787662;         // bvxn

inline constexpr int kLiteralSymbols = 256;
inline constexpr int kLSymbols = 20;
inline constexpr int kMSymbols = 20;
inline constexpr int kDSymbols = 64;
inline constexpr int kFrequencyCount = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;

inline constexpr int kLiteralStates = 1024;
inline constexpr int kLStates = 64;
inline constexpr int kMStates = 64;
inline constexpr int kDStates = 256;

inline constexpr std::uint32_t kMaxLValue = 315;
inline constexpr std::uint32_t kMaxMValue = 2359;
inline constexpr std::uint32_t kMaxDValue = 262139;

inline constexpr std::uint32_t kMatchesPerBlock = 10000;
inline constexpr std::uint32_t kLiteralsPerBlock = 40000;

inline constexpr std::size_t kRawHeaderBytes = 8;
inline constexpr std::size_t kLzvnHeaderBytes = 12;
inline constexpr std::size_t kV1HeaderBytes = 772;  // the v1 record with its trailing alignment
inline constexpr std::size_t kV2FixedHeaderBytes = 32;

// How an L, M or D symbol stands for a range of values: base + up to 2^extraBits - 1.
struct SymbolRanges {
  const std::uint8_t* extraBits;
  const std::uint32_t* base;
};

inline constexpr std::array<std::uint8_t, kLSymbols> kLExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                    0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
inline constexpr std::array<std::uint32_t, kLSymbols> kLBase = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
inline constexpr std::array<std::uint8_t, kMSymbols> kMExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                    0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
inline constexpr std::array<std::uint32_t, kMSymbols> kMBase = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 56, 312};

// D symbols come in groups of four; group g has g extra bits and starts at 2^(g+2) - 4.
inline constexpr int dSymbolGroup(int symbol) { return symbol / 4; }
inline constexpr std::array<std::uint8_t, kDSymbols> kDExtraBits = [] {
  std::array<std::uint8_t, kDSymbols> bits{};
  for (int s = 0; s < kDSymbols; ++s) bits[s] = static_cast<std::uint8_t>(dSymbolGroup(s));
  return bits;
}();
inline constexpr std::array<std::uint32_t, kDSymbols> kDBase = [] {
  std::array<std::uint32_t, kDSymbols> base{};
  for (int s = 0; s < kDSymbols; ++s) {
    const int g = dSymbolGroup(s);
    base[s] = (1u << (g + 2)) - 4 + (static_cast<std::uint32_t>(s % 4) << g);
  }
  return base;
}();
static_assert(kLBase[kLSymbols - 1] + (1u << kLExtraBits[kLSymbols - 1]) - 1 == kMaxLValue);
static_assert(kMBase[kMSymbols - 1] + (1u << kMExtraBits[kMSymbols - 1]) - 1 == kMaxMValue);
static_assert(kDBase[kDSymbols - 1] + (1u << kDExtraBits[kDSymbols - 1]) - 1 == kMaxDValue);

inline constexpr SymbolRanges kLRanges{kLExtraBits.data(), kLBase.data()};
inline constexpr SymbolRanges kMRanges{kMExtraBits.data(), kMBase.data()};
inline constexpr SymbolRanges kDRanges{kDExtraBits.data(), kDBase.data()};

inline std::uint16_t load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace lumatel::lzfse
