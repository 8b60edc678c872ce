// The form the canvas keeps its pictures in for drawing: Qt's premultiplied ARGB32, which its
// painter blends fastest, and the copy into it from the engine's premultiplied RGBA bytes.
#pragma once

#include <QImage>
#include <bit>
#include <cstdint>
#include <cstring>

namespace lumatel {

static_assert(std::endian::native == std::endian::little,
              "the display copy assumes ARGB32 is B, G, R, A in memory");

inline constexpr QImage::Format kDisplayFormat = QImage::Format_ARGB32_Premultiplied;

// Premultiplied RGBA bytes as premultiplied ARGB32: red and blue trade places. Answers the
// alpha bytes ANDed together (255: all opaque).
inline std::uint32_t rgbaToArgb(const std::uint8_t* from, std::uint8_t* to, int pixels) {
  std::uint32_t alpha = 0xffu;
  for (int i = 0; i < pixels; ++i) {
    std::uint32_t v;
    std::memcpy(&v, from + i * 4, 4);
    alpha &= v >> 24;
    v = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
    std::memcpy(to + i * 4, &v, 4);
  }
  return alpha;
}

}  // namespace lumatel
