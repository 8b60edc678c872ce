/*
 * Splits a rectangle of premultiplied RGBA pixels into four separate planes of straight colour and
 * alpha. planes() checks the rectangle, sizes the output and shares the rows out in bands, and
 * straightenPixels() converts one row at a time through a lookup table.
 */
#include "engine/io/ChannelPlanes.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/StraightColor.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::PSDFile {
namespace {

constexpr std::int64_t kRowsPerBand = 64;

}  // namespace

void straightenPixels(const std::uint8_t* rgba, std::int64_t n, std::uint8_t* red,
                      std::uint8_t* green, std::uint8_t* blue, std::uint8_t* alpha) {
  const StraightColorTable& straight = straightColorTable();
  for (std::int64_t c = 0; c < n; ++c, rgba += 4) {
    const std::uint8_t a = rgba[3];
    // The alpha picks the table row once, and the three colour lookups then need no division.
    const auto& row = straight[a];  // all zero for a = 0
    red[c] = row[rgba[0]];
    green[c] = row[rgba[1]];
    blue[c] = row[rgba[2]];
    alpha[c] = a;
  }
}

ChannelPlanes planes(const RGBABuffer& buffer, const IRect& rect) {
  if (rect.x < 0 || rect.y < 0 || rect.w < 0 || rect.h < 0 || rect.x + rect.w > buffer.width() ||
      rect.y + rect.h > buffer.height()) {
    throw std::out_of_range("planes: the rectangle " + rect.description() +
                            " is not inside the buffer");
  }
  const std::size_t area = static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h);
  ChannelPlanes out;
  // The planes get their full size before the parallel part, so their memory does not move while
  // bands write to it.
  for (auto& plane : out) plane.assign(area, 0);
  // Rounded up: 130 rows make three bands, the last with two rows, and a height of 0 makes none.
  const auto bands = static_cast<std::size_t>((rect.h + kRowsPerBand - 1) / kRowsPerBand);
  // Bands cover separate rows and so write to separate bytes, which is why no lock is needed.
  concurrentPerform(bands, [&](std::size_t band) {
    const std::int64_t firstRow = static_cast<std::int64_t>(band) * kRowsPerBand;
    const std::int64_t lastRow = std::min(rect.h, firstRow + kRowsPerBand);
    for (std::int64_t r = firstRow; r < lastRow; ++r) {
      const std::uint8_t* source = buffer.row(static_cast<int>(rect.y + r)) + rect.x * 4;
      const std::size_t offset = static_cast<std::size_t>(r * rect.w);
      straightenPixels(source, rect.w, out[0].data() + offset, out[1].data() + offset,
                       out[2].data() + offset, out[3].data() + offset);
    }
  });
  return out;
}

}  // namespace lumatel::PSDFile
