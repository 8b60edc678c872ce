#include "engine/paint/SelectionCombine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// One row: `count` bytes with an existing row, the rest of the row as if its old bytes were 0.
// The products are rounded to nearest: (p + 127) / 255 never meets a half for a product of
// two bytes.
void combineRow(SelectionOp op, const std::uint8_t* o, std::size_t count, const std::uint8_t* n,
                std::uint8_t* out, std::size_t width) {
  switch (op) {
    case SelectionOp::replace:
      if (out != n) std::memcpy(out, n, width);
      return;
    case SelectionOp::add:
      for (std::size_t i = 0; i < count; ++i) out[i] = std::max(o[i], n[i]);
      if (out != n) std::memcpy(out + count, n + count, width - count);
      return;
    case SelectionOp::subtract:
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>((o[i] * (255u - n[i]) + 127u) / 255u);
      }
      break;
    case SelectionOp::intersect:
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>((o[i] * static_cast<unsigned>(n[i]) + 127u) / 255u);
      }
      break;
  }
  std::memset(out + count, 0, width - count);
}

}  // namespace

void combineCoverage(SelectionOp op, const CoverageMask& existing, const std::uint8_t* fresh,
                     std::uint8_t* out, int width, int height) {
  const std::size_t rowBytes = static_cast<std::size_t>(width);
  const std::size_t shared = static_cast<std::size_t>(std::clamp(existing.width(), 0, width));
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * rowBytes;
      const bool hasRow = y < existing.height();
      combineRow(op, hasRow ? existing.row(y) : nullptr, hasRow ? shared : 0, fresh + offset,
                 out + offset, rowBytes);
    }
  });
}

}  // namespace lumatel
