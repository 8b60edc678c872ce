// The engine's constants: its version, the colour spaces and bitmap layout of every pixel
// block, and the 64-bit FNV-1a hash behind every fingerprint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/Color.h"

namespace lumatel::OmbrelEngine {

inline constexpr std::string_view version = "1.0";
inline constexpr ColorSpace sRGB = ColorSpace::sRGB;
inline constexpr ColorSpace gray = ColorSpace::deviceGray;
inline constexpr std::uint32_t bitmapInfo = kBitmapInfoPremultipliedLastBigEndian;

inline constexpr std::uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
inline constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;

// FNV-1a continued from `hash` over `count` bytes.
std::uint64_t fnvAppend(std::uint64_t hash, const void* bytes, std::size_t count);

// FNV-1a of `count` bytes from the offset basis; no bytes give the basis itself.
inline std::uint64_t fnv(const void* bytes, std::size_t count) {
  return fnvAppend(kFnvOffsetBasis, bytes, count);
}

// One whole 64-bit word mixed into a hash: h <- (h xor v) x prime, wrapping around.
inline std::uint64_t fnvMix(std::uint64_t hash, std::uint64_t value) {
  return (hash ^ value) * kFnvPrime;
}

}  // namespace lumatel::OmbrelEngine
