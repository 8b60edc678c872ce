// The deterministic generator of everything that must repeat for the same seed (brush
// strokes, Smart Fill, paper grain, the grain filter): xorshift64 with shifts 13, 7 and 17.
#pragma once

#include <cstdint>

namespace lumatel {

class SeededRandom {
 public:
  // state = seed x 0x9E3779B97F4A7C15 (wrapping) with the lowest bit set, so never 0.
  explicit constexpr SeededRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull | 1) {}

  constexpr std::uint64_t next() {
    std::uint64_t x = state_;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    state_ = x;
    return x;
  }
  // 0 <= result < 1 with 53 random bits; one step.
  constexpr double unit() { return static_cast<double>(next() >> 11) * 1.1102230246251565e-16; }
  // -1 <= result < 1; one step.
  constexpr double signedUnit() { return 2 * unit() - 1; }

  constexpr std::uint64_t state() const { return state_; }

 private:
  std::uint64_t state_;
};

}  // namespace lumatel
