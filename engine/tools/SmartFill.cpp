/*
 * Rebuilds the hole of a picture on one or two levels. fill measures the hole, places a work
 * rectangle around it and lets workScale choose the reduction. At scale 1 a single full-size Field
 * is filled by orderFill, polished by refine and blended back. At larger scales a ReducedPicture
 * is filled first, and its colours and offsets seed a full-size level that gets a shorter
 * refinement. One SeededRandom passes through all these steps in a fixed order, so moving or
 * adding a draw changes the result.
 */
#include "engine/tools/SmartFill.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/SeededRandom.h"
#include "engine/tools/SmartFillField.h"
#include "engine/tools/SmartFillOrder.h"
#include "engine/tools/SmartFillRefine.h"
#include "platform/dispatch/ParallelBands.h"

namespace lumatel::SmartFill {

namespace {

// measureHole, ReducedPicture and fullSizeField share this threshold, so that the counted hole,
// the reduced hole and the full-size slots come from the same pixels.
constexpr std::uint8_t kHoleThreshold = 128;
constexpr std::int64_t kFirstLevelHoleLimit = 40001;
// At full size the refinement only polishes what the first level found; a large hole gets
// one iteration fewer.
constexpr std::int64_t kLargeHole = 200001;
constexpr int kFirstLevelIterations = 4;
constexpr float kDistanceWeight = 2.0f;
constexpr int kBandRows = 16;
constexpr std::int32_t kSlotBatch = 1024;

// The defaults describe an empty extent: the minima start above any column or row and the maxima
// below, so including a band without hole pixels changes nothing.
struct HoleExtent {
  std::int64_t count = 0;
  int minX = std::numeric_limits<int>::max();
  int minY = std::numeric_limits<int>::max();
  int maxX = -1;
  int maxY = -1;

  void include(const HoleExtent& other) {
    count += other.count;
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
  }
};

HoleExtent measureHole(const std::uint8_t* mask, int width, int height) {
  // Rounded up so that a last, shorter band has an entry too: 33 rows give (33 + 15) / 16 = 3
  // bands.
  const int bands = (height + kBandRows - 1) / kBandRows;
  std::vector<HoleExtent> perBand(static_cast<std::size_t>(bands));
  forEachBand(0, height, kBandRows, [&](int begin, int end) {
    // Each band writes its own entry, so no locking is needed. The index relies on bands starting
    // at multiples of kBandRows.
    HoleExtent& extent = perBand[static_cast<std::size_t>(begin / kBandRows)];
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* row = mask + static_cast<std::ptrdiff_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        if (row[x] < kHoleThreshold) continue;
        ++extent.count;
        extent.minX = std::min(extent.minX, x);
        extent.maxX = std::max(extent.maxX, x);
        extent.minY = std::min(extent.minY, y);
        // Rows are visited in ascending order, so the latest hole row is the maximum.
        extent.maxY = y;
      }
    }
  });
  HoleExtent total;
  for (const HoleExtent& band : perBand) total.include(band);
  return total;
}

// The work rectangle: the hole's bounding box with a margin that grows with it, so that
// there is always texture to copy from around the hole, clipped to the picture.
IRect workRectangle(const HoleExtent& hole, int patchRadius, int width, int height) {
  const std::int64_t extent = std::max(hole.maxX - hole.minX, hole.maxY - hole.minY);
  // The second term keeps at least three patch widths around a small hole. With radius 4, an
  // extent of 100 gives max(98, 27) = 98, and an extent of 10 gives max(17, 27) = 27.
  const std::int64_t margin =
      std::max(static_cast<std::int64_t>(0.9 * static_cast<double>(extent)) + 8,
               std::int64_t{3} * (2 * patchRadius + 1));
  // May start left of or above the picture until clipped: hole columns 10 to 20 with margin 27
  // give x = -17 and width 65, which the intersection cuts to columns 0 to 47.
  const IRect around{hole.minX - margin, hole.minY - margin, hole.maxX - hole.minX + 1 + 2 * margin,
                     hole.maxY - hole.minY + 1 + 2 * margin};
  return around.intersection(IRect{0, 0, width, height});
}

// The first level at scale s > 1: each pixel stands for an s x s block of the picture; it is
// a hole pixel when at least half the block is hole, otherwise the mean of the block's other
// pixels.
class ReducedPicture {
 public:
  // The size is rounded down, so up to s - 1 columns and rows at the far edges have no reduced
  // pixel: a width of 100 at s = 3 gives 33 cells covering 99 columns. Readers of the level
  // therefore clamp their indices to the last cell.
  ReducedPicture(const RGBABuffer& buffer, const std::uint8_t* mask, const IRect& rect, int s)
      : w_(std::max(static_cast<int>(rect.w / s), 1)),
        h_(std::max(static_cast<int>(rect.h / s), 1)),
        colours_(static_cast<std::size_t>(w_) * h_ * 4, 0.0f),
        hole_(static_cast<std::size_t>(w_) * h_, 0) {
    const int width = buffer.width(), height = buffer.height();
    forEachBand(0, h_, 4, [&](int begin, int end) {
      for (int cy = begin; cy < end; ++cy) {
        const int y0 = static_cast<int>(rect.y) + cy * s, y1 = std::min(y0 + s, height);
        for (int cx = 0; cx < w_; ++cx) {
          const int x0 = static_cast<int>(rect.x) + cx * s, x1 = std::min(x0 + s, width);
          std::int64_t sum[4] = {0, 0, 0, 0};
          int total = 0, holes = 0;
          for (int y = y0; y < y1; ++y) {
            const std::uint8_t* maskRow = mask + static_cast<std::ptrdiff_t>(y) * width;
            const std::uint8_t* pixels = buffer.row(y);
            for (int x = x0; x < x1; ++x) {
              ++total;
              if (maskRow[x] >= kHoleThreshold) {
                ++holes;
                continue;
              }
              for (int c = 0; c < 4; ++c) sum[c] += pixels[x * 4 + c];
            }
          }
          const std::size_t cell = static_cast<std::size_t>(cy) * w_ + cx;
          // At s = 2, two hole pixels of four make the cell a hole, while one leaves the mean of
          // the other three. Past this test total - holes is at least 1, so the division below is
          // defined.
          if (2 * holes >= total || total == holes) {
            hole_[cell] = 1;
            continue;
          }
          for (int c = 0; c < 4; ++c) {
            colours_[cell * 4 + c] = static_cast<float>(sum[c]) / static_cast<float>(total - holes);
          }
        }
      }
    });
  }

  // The field keeps a pointer to colours_, so this object must outlive it. hole_ is read only
  // while setHole runs; its bytes are 0 or 1, hence the threshold of 1.
  Field<float> makeField(int patchRadius) const {
    Field<float> field(w_, h_, patchRadius, colours_.data(), static_cast<std::ptrdiff_t>(w_) * 4);
    field.setHole(hole_.data(), w_, 1);
    return field;
  }

 private:
  int w_;
  int h_;
  std::vector<float> colours_;
  std::vector<std::uint8_t> hole_;
};

// A full-size level over the work rectangle, reading the picture's own bytes outside the hole.
Field<std::uint8_t> fullSizeField(const RGBABuffer& buffer, const std::uint8_t* mask,
                                  const IRect& rect, int patchRadius) {
  // The field points into the buffer at the rectangle's corner and steps by the whole picture's
  // row length, so the buffer must stay in place while the field is in use.
  const std::ptrdiff_t width = buffer.width();
  Field<std::uint8_t> field(static_cast<int>(rect.w), static_cast<int>(rect.h), patchRadius,
                            buffer.data() + (rect.y * width + rect.x) * 4, width * 4);
  field.setHole(mask + rect.y * width + rect.x, width, kHoleThreshold);
  return field;
}

// Starts the full-size level from the first level's result: each hole pixel takes the colour
// of the reduced pixel over it and that pixel's source, scaled up; where the scaled source is
// no valid centre, a random valid centre instead (drawn in ascending pixel order).
void seedFromReduced(Field<std::uint8_t>& full, const Field<float>& reduced, int s,
                     SeededRandom& random) {
  const std::int32_t n = full.holeCount();
  // One byte per slot, so that bands running in parallel can set neighbouring flags without
  // touching the same memory.
  std::vector<std::uint8_t> unplaced(static_cast<std::size_t>(n), 0);
  forEachBand(0, n, kSlotBatch, [&](std::int32_t first, std::int32_t last) {
    for (std::int32_t slot = first; slot < last; ++slot) {
      const int x = full.holeX(slot), y = full.holeY(slot);
      const int ax = std::min(x / s, reduced.w() - 1), ay = std::min(y / s, reduced.h() - 1);
      reduced.colour(ax, ay, full.px(slot));
      const std::int32_t source = reduced.slotAt(ax, ay);
      // A pixel whose reduced pixel is outside the reduced hole has no source and gets offset 0.
      // Its own patch contains a hole pixel, itself, so isValid rejects that and it joins the
      // random draws below. Otherwise at s = 3 a reduced offset of (-7, 2) becomes (-21, 6).
      const int dx = source >= 0 ? s * reduced.ox(source) : 0;
      const int dy = source >= 0 ? s * reduced.oy(source) : 0;
      if (full.isValid(x + dx, y + dy)) {
        full.ox(slot) = dx;
        full.oy(slot) = dy;
      } else {
        unplaced[slot] = 1;
      }
    }
  });
  const std::uint64_t count = static_cast<std::uint64_t>(full.validCount());
  // Kept out of the parallel pass, since the draws must happen in slot order whatever the number
  // of threads. The caller must make sure that count is above 0.
  for (std::int32_t slot = 0; slot < n; ++slot) {
    if (!unplaced[slot]) continue;
    int cx, cy;
    full.validCentre(static_cast<std::int64_t>(random.next() % count), cx, cy);
    full.ox(slot) = cx - full.holeX(slot);
    full.oy(slot) = cy - full.holeY(slot);
  }
}

// Blends the result level into the work rectangle through the mask, each level pixel
// covering step x step picture pixels; pixels with mask byte 0 are never written.
template <class Known>
void writeBack(RGBABuffer& buffer, const std::uint8_t* mask, const IRect& rect,
               const Field<Known>& level, int step) {
  const int width = buffer.width();
  const int rx = static_cast<int>(rect.x), ry = static_cast<int>(rect.y);
  forEachBand(ry, ry + static_cast<int>(rect.h), kBandRows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const std::uint8_t* maskRow = mask + static_cast<std::ptrdiff_t>(y) * width;
      std::uint8_t* pixels = buffer.row(y);
      const int ly = std::min((y - ry) / step, level.h() - 1);
      for (int x = rx; x < rx + rect.w; ++x) {
        const std::uint8_t h = maskRow[x];
        if (h == 0) continue;
        // Copied out before the pixel is written, because at full size a known colour is read from
        // the very bytes being blended. For the same reason a pixel with mask byte 1 to 127 blends
        // with itself at step 1, but with its block's colour at a larger step.
        float colour[4];
        level.colour(std::min((x - rx) / step, level.w() - 1), ly, colour);
        const float a = static_cast<float>(h) / 255.0f;
        std::uint8_t* pixel = pixels + x * 4;
        for (int c = 0; c < 4; ++c) {
          // The added 0.5 turns truncation into rounding: level colour 200 over 100 with mask byte
          // 128 gives about 150.7, stored as 150.
          const float value = colour[c] * a + static_cast<float>(pixel[c]) * (1.0f - a) + 0.5f;
          pixel[c] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
        }
        // Premultiplied colour may not exceed its alpha, and the channels were rounded separately.
        for (int c = 0; c < 3; ++c) pixel[c] = std::min(pixel[c], pixel[3]);
      }
    }
  });
}

}  // namespace

// The division truncates, so 160,003 pixels give 40,000 at s = 2 and stop there, while 160,004
// give 40,001 and go on to s = 3.
int workScale(std::int64_t holePixels) {
  int s = 1;
  while (holePixels / (static_cast<std::int64_t>(s) * s) >= kFirstLevelHoleLimit) ++s;
  return s;
}

Report fill(RGBABuffer& buffer, std::span<const std::uint8_t> hole, int patchRadius,
            std::uint64_t seed) {
  const int width = buffer.width(), height = buffer.height();
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (hole.size() != pixels) {
    throw SmartFillInputError("The hole mask has " + std::to_string(hole.size()) +
                              " bytes, but the picture has " + std::to_string(pixels) + " pixels.");
  }
  if (patchRadius < 0 || patchRadius > kMaxPatchRadius) {
    throw SmartFillInputError("The patch radius must be between 0 and " +
                              std::to_string(kMaxPatchRadius) + ".");
  }
  const std::uint8_t* mask = hole.data();
  const HoleExtent extent = measureHole(mask, width, height);
  // Must come before workRectangle, because an empty extent has no bounding box.
  if (extent.count == 0) return Report{0, 1, 0};

  const IRect rect = workRectangle(extent, patchRadius, width, height);
  const int s = workScale(extent.count);
  SeededRandom random(seed);

  if (s == 1) {
    Field<std::uint8_t> level = fullSizeField(buffer, mask, rect, patchRadius);
    level.computeValid();
    // orderFill draws centres modulo validCount(), so it must not run when the count is 0.
    if (level.validCount() == 0) return Report{0, 1, 0};
    const std::int64_t iterations = orderFill(level, random);
    refine(level, kFirstLevelIterations, kDistanceWeight, random);
    writeBack(buffer, mask, rect, level, 1);
    return Report{level.holeCount(), 1, iterations};
  }

  const ReducedPicture reducedPicture(buffer, mask, rect, s);
  Field<float> reduced = reducedPicture.makeField(patchRadius);
  reduced.computeValid();
  if (reduced.validCount() == 0) return Report{0, s, 0};
  const std::int64_t iterations = orderFill(reduced, random);
  refine(reduced, kFirstLevelIterations, kDistanceWeight, random);

  Field<std::uint8_t> full = fullSizeField(buffer, mask, rect, patchRadius);
  full.computeValid();
  // The full-size level can lack a valid centre although the reduced one has some, since cells
  // less than half hole count as known there. The reduced result is then written directly, each
  // cell over its s x s block.
  if (full.validCount() > 0) {
    seedFromReduced(full, reduced, s, random);
    // Offsets at full size are s times as long as on the reduced level, so the distance weight
    // shrinks by the same factor: 2.0 becomes 1.0 at s = 2.
    refine(full, extent.count < kLargeHole ? 2 : 1, kDistanceWeight / static_cast<float>(s),
           random);
    writeBack(buffer, mask, rect, full, 1);
  } else {
    writeBack(buffer, mask, rect, reduced, s);
  }
  return Report{reduced.holeCount(), s, iterations};
}

}  // namespace lumatel::SmartFill
