// Quick select: the instances under the brushed points, and around the points on the
// background the brush discs grown by colour with the magic wand.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_set>
#include <vector>

#include "engine/paint/CoverageMask.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/SmartSelection.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/vision/SegmentationService.h"
#include "platform/vision/VisionError.h"

namespace lumatel::SelectionTools {
namespace {

constexpr std::size_t kMaxGrownSeeds = 40;
constexpr std::size_t kWandsAtOnce = 4;
constexpr std::uint8_t kSelected = 255;
// The tolerance of a spread of 4 or less (or of no pixel at all): 2 + 10.
constexpr int kLeastTolerance = 12;

// Brushed positions far beyond any picture all miss it alike: holding them here keeps the
// arithmetic on them exact.
constexpr double kFarthestPosition = 1e9;
constexpr double kLargestRadius = 1 << 30;

struct Seed {
  std::int64_t x;
  std::int64_t y;
  friend bool operator==(const Seed&, const Seed&) = default;
};

struct SeedHash {
  std::size_t operator()(const Seed& s) const noexcept {
    const auto x = static_cast<std::uint64_t>(s.x), y = static_cast<std::uint64_t>(s.y);
    return std::hash<std::uint64_t>{}(x * 0x9E3779B97F4A7C15ull ^ y);
  }
};

// The brushed pixel positions, each once, in the order they were brushed.
class Seeds {
 public:
  void add(const Seed& seed) {
    if (known_.insert(seed).second) order_.push_back(seed);
  }
  bool empty() const { return order_.empty(); }
  const std::vector<Seed>& inOrder() const { return order_; }

 private:
  std::unordered_set<Seed, SeedHash> known_;
  std::vector<Seed> order_;
};

// A coordinate truncated toward zero (NaN counts as far away).
std::int64_t pixelOf(double v) {
  if (std::isnan(v)) return static_cast<std::int64_t>(kFarthestPosition);
  return static_cast<std::int64_t>(
      std::trunc(std::clamp(v, -kFarthestPosition, kFarthestPosition)));
}

Seed seedOf(const PointF& point) { return {pixelOf(point.x), pixelOf(point.y)}; }

// The instance step: the instances under the points make `result`, the points on the
// background join `seeds`. False, with nothing changed, when no instance is found; a failing
// service, or a label map without its bytes, counts as finding none.
bool selectInstances(const RGBABuffer& picture, std::span<const PointF> points,
                     SelectionMask& result, Seeds& seeds) {
  const std::optional<Image> image = picture.makeCGImage();
  if (!image) return false;
  const ImageRequestHandler handler(*image);
  std::vector<std::shared_ptr<const InstanceMaskObservation>> observations;
  try {
    observations = segmentationService()->generateForegroundInstanceMask(handler);
  } catch (const VisionRequestError&) {
    return false;
  }
  if (observations.empty() || !observations.front() ||
      observations.front()->allInstances().empty()) {
    return false;
  }
  const InstanceMaskObservation& first = *observations.front();
  const PixelBuffer& labels = first.instanceMask();
  if (!labels.baseAddress() || labels.format() != PixelBufferFormat::oneComponent8 ||
      labels.width() <= 0 || labels.height() <= 0) {
    return false;
  }
  const std::int64_t width = picture.width(), height = picture.height();
  const std::int64_t iw = labels.width(), ih = labels.height();
  std::set<int> chosen;
  for (const PointF& point : points) {
    const Seed seed = seedOf(point);
    const std::int64_t mx = std::clamp(seed.x * iw / width, std::int64_t{0}, iw - 1);
    const std::int64_t my = std::clamp(seed.y * ih / height, std::int64_t{0}, ih - 1);
    const std::uint8_t label = labels.row(static_cast<int>(my))[mx];
    if (label != 0) {
      chosen.insert(label);
    } else {
      seeds.add(seed);
    }
  }
  if (chosen.empty()) return true;
  try {
    SelectionMask soft = pixelBufferToMask(first.generateScaledMask(chosen, handler),
                                           picture.width(), picture.height());
    if (!soft.empty()) result = std::move(soft);
  } catch (const VisionRequestError&) {
    // The instances' mask stays empty; the background points still grow.
  }
  return true;
}

// The largest d >= 0 with d * d <= value.
std::int64_t wholeSquareRoot(std::int64_t value) {
  auto d = static_cast<std::int64_t>(std::sqrt(static_cast<double>(value)));
  while (d > 0 && d * d > value) --d;
  while ((d + 1) * (d + 1) <= value) ++d;
  return d;
}

// The rows that the discs reach, [first, last), or an empty range.
struct RowSpan {
  int first = 0;
  int last = 0;
};

// 255 on every pixel within r of a seed, cut to the picture; the rows reached.
RowSpan drawDiscs(const std::vector<Seed>& seeds, std::int64_t r, int width, int height,
                  SelectionMask& discs) {
  RowSpan rows{height, 0};
  for (const Seed& s : seeds) {
    const std::int64_t top = std::max<std::int64_t>(s.y - r, 0);
    const std::int64_t bottom = std::min<std::int64_t>(s.y + r, height - 1);
    for (std::int64_t y = top; y <= bottom; ++y) {
      const std::int64_t dy = y - s.y;
      const std::int64_t half = wholeSquareRoot(r * r - dy * dy);
      const std::int64_t left = std::max<std::int64_t>(s.x - half, 0);
      const std::int64_t right = std::min<std::int64_t>(s.x + half, width - 1);
      if (left > right) continue;
      std::memset(discs.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(left),
                  kSelected, static_cast<std::size_t>(right - left + 1));
      rows.first = std::min(rows.first, static_cast<int>(y));
      rows.last = std::max(rows.last, static_cast<int>(y) + 1);
    }
  }
  return rows;
}

// The tolerance from the spread of the stored colour bytes under the discs: half the largest
// range of red, green or blue, held to 2 ... 60, plus 10.
int discTolerance(const RGBABuffer& picture, const SelectionMask& discs, RowSpan rows) {
  if (rows.last <= rows.first) return kLeastTolerance;  // no pixel under a disc
  const int width = picture.width();
  struct Range {
    std::array<int, 3> lo{255, 255, 255};
    std::array<int, 3> hi{0, 0, 0};
  };
  std::vector<Range> bands(
      static_cast<std::size_t>((rows.last - rows.first + kMaskRowsPerBand - 1) / kMaskRowsPerBand));
  forEachBand(rows.first, rows.last, kMaskRowsPerBand, [&](int first, int end) {
    Range& range = bands[static_cast<std::size_t>((first - rows.first) / kMaskRowsPerBand)];
    for (int y = first; y < end; ++y) {
      const std::uint8_t* covered =
          discs.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      const std::uint8_t* pixel = picture.row(y);
      for (int x = 0; x < width; ++x, pixel += 4) {
        if (covered[x] == 0) continue;
        for (int c = 0; c < 3; ++c) {
          range.lo[c] = std::min<int>(range.lo[c], pixel[c]);
          range.hi[c] = std::max<int>(range.hi[c], pixel[c]);
        }
      }
    }
  });
  int spread = 0;
  for (int c = 0; c < 3; ++c) {
    int lo = 255, hi = 0;
    for (const Range& band : bands) lo = std::min(lo, band.lo[c]), hi = std::max(hi, band.hi[c]);
    spread = std::max(spread, hi - lo);
  }
  return std::min(std::max(spread / 2, 2), 60) + 10;
}

// At most kMaxGrownSeeds seeds inside the picture, spread evenly over the brushed order, so
// that a long stroke grows from its whole length. Seeds outside would grow nothing.
std::vector<Seed> seedsToGrow(const std::vector<Seed>& seeds, int width, int height) {
  std::vector<Seed> inside;
  for (const Seed& s : seeds) {
    if (s.x >= 0 && s.y >= 0 && s.x < width && s.y < height) inside.push_back(s);
  }
  if (inside.size() <= kMaxGrownSeeds) return inside;
  std::vector<Seed> chosen;
  chosen.reserve(kMaxGrownSeeds);
  for (std::size_t k = 0; k < kMaxGrownSeeds; ++k) {
    chosen.push_back(inside[k * inside.size() / kMaxGrownSeeds]);
  }
  return chosen;
}

// into[i] = max(into[i], from[i]); the two never overlap, which lets the loop be vectorised.
void maximumInto(std::uint8_t* __restrict into, const std::uint8_t* __restrict from,
                 std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) into[i] = std::max(into[i], from[i]);
}

// `into` merged with every mask of `from` by maximum, in one pass over the rows.
void mergeByMaximum(SelectionMask& into, std::span<const SelectionMask* const> from, int width,
                    int height) {
  forEachBand(0, height, kMaskRowsPerBand, [&](int first, int end) {
    const std::size_t begin = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
    const std::size_t count =
        static_cast<std::size_t>(end - first) * static_cast<std::size_t>(width);
    for (const SelectionMask* mask : from)
      maximumInto(into.data() + begin, mask->data() + begin, count);
  });
}

// The contiguous wand from every seed, merged into `grown` by maximum. Each wand fills on one
// thread, so a few run at once; only that few of their full-size masks are held at a time.
void growRegions(const RGBABuffer& picture, const std::vector<Seed>& seeds, int tolerance,
                 SelectionMask& grown) {
  if (seeds.empty()) return;
  const int width = picture.width(), height = picture.height();
  const StraightPicture straight(picture);
  const std::size_t batch = std::clamp<std::size_t>(maximumConcurrency(), 1, kWandsAtOnce);
  std::vector<std::optional<SelectionMask>> regions(batch);
  for (std::size_t first = 0; first < seeds.size(); first += batch) {
    const std::size_t count = std::min(batch, seeds.size() - first);
    concurrentPerform(count, [&](std::size_t k) {
      const Seed& s = seeds[first + k];
      regions[k] =
          magicWand(straight, static_cast<int>(s.x), static_cast<int>(s.y), tolerance, true, false);
    });
    std::vector<const SelectionMask*> found;
    for (std::size_t k = 0; k < count; ++k) {
      if (regions[k]) found.push_back(&*regions[k]);
    }
    mergeByMaximum(grown, found, width, height);
  }
}

}  // namespace

SelectionMask quickSelect(const RGBABuffer& picture, std::span<const PointF> points,
                          double radius) {
  const int width = picture.width(), height = picture.height();
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  SelectionMask result(n, 0);
  if (points.empty()) return result;

  Seeds seeds;
  if (!selectInstances(picture, points, result, seeds)) {
    for (const PointF& point : points) seeds.add(seedOf(point));
  }
  if (seeds.empty()) return result;

  const double wholeRadius =
      std::isnan(radius) ? 1 : std::clamp(std::trunc(radius), 1.0, kLargestRadius);
  SelectionMask grown(n, 0);
  const RowSpan rows =
      drawDiscs(seeds.inOrder(), static_cast<std::int64_t>(wholeRadius), width, height, grown);
  const int tolerance = discTolerance(picture, grown, rows);

  growRegions(picture, seedsToGrow(seeds.inOrder(), width, height), tolerance, grown);
  const SelectionMask* discsAndRegions[] = {&grown};
  mergeByMaximum(result, discsAndRegions, width, height);
  return result;
}

}  // namespace lumatel::SelectionTools
