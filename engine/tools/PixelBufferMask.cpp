// Soft masks of the segmentation service, of any size and format, read into canvas masks.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/paint/CoverageMask.h"
#include "engine/tools/HalfFloat.h"
#include "engine/tools/SmartSelection.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel::SelectionTools {
namespace {

// The whole part of v x 255 + 0.5 held to 0 ... 255, in single precision. NaN gives 0: a
// broken value must not select.
std::uint8_t maskByte(float v) {
  const float scaled = v * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

// The mask byte of every half float, made once: half masks are read by table.
const std::vector<std::uint8_t>& halfBytes() {
  static const std::vector<std::uint8_t> table = [] {
    std::vector<std::uint8_t> bytes(65536);
    for (std::size_t bits = 0; bits < bytes.size(); ++bits) {
      bytes[bits] = maskByte(halfToFloat(static_cast<std::uint16_t>(bits)));
    }
    return bytes;
  }();
  return table;
}

// Reads the mask byte of the value starting at p.
struct ByteValue {
  std::array<std::uint8_t, 256> bytes;
  ByteValue() {
    for (int b = 0; b < 256; ++b) bytes[b] = maskByte(static_cast<float>(b) / 255.0f);
  }
  std::uint8_t operator()(const std::uint8_t* p) const { return bytes[*p]; }
};
struct HalfValue {
  const std::uint8_t* bytes = halfBytes().data();
  std::uint8_t operator()(const std::uint8_t* p) const {
    std::uint16_t bits;
    std::memcpy(&bits, p, 2);
    return bytes[bits];
  }
};
struct FloatValue {
  std::uint8_t operator()(const std::uint8_t* p) const {
    float v;
    std::memcpy(&v, p, 4);
    return maskByte(v);
  }
};

template <class Value>
void sample(const PixelBuffer& buffer, int width, int height, std::size_t pixelBytes,
            const Value& value, SelectionMask& mask) {
  const std::int64_t pw = buffer.width(), ph = buffer.height();
  std::vector<std::size_t> columnOffset(static_cast<std::size_t>(width));
  for (std::int64_t x = 0; x < width; ++x) {
    columnOffset[static_cast<std::size_t>(x)] =
        static_cast<std::size_t>(std::min(x * pw / width, pw - 1)) * pixelBytes;
  }
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::int64_t sy = std::min(std::int64_t{y} * ph / height, ph - 1);
      const std::uint8_t* source = buffer.row(static_cast<int>(sy));
      std::uint8_t* out =
          mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (int x = 0; x < width; ++x)
        out[x] = value(source + columnOffset[static_cast<std::size_t>(x)]);
    }
  });
}

}  // namespace

SelectionMask pixelBufferToMask(const PixelBuffer& buffer, int width, int height) {
  if (!buffer.baseAddress() || buffer.width() <= 0 || buffer.height() <= 0) return {};
  if (width <= 0 || height <= 0) return {};
  SelectionMask mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  const std::size_t pixelBytes = bytesPerPixel(buffer.format());
  switch (buffer.format()) {
    case PixelBufferFormat::oneComponent8:
      sample(buffer, width, height, pixelBytes, ByteValue(), mask);
      break;
    case PixelBufferFormat::oneComponent16Half:
      sample(buffer, width, height, pixelBytes, HalfValue(), mask);
      break;
    case PixelBufferFormat::oneComponent32Float:
      sample(buffer, width, height, pixelBytes, FloatValue(), mask);
      break;
    case PixelBufferFormat::other:
      break;  // unknown values read as 0
  }
  return mask;
}

}  // namespace lumatel::SelectionTools
