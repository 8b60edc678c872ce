#include "platform/imagefx/Morphology.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/FilterShapes.h"
#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

struct Larger {
  static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }
  static constexpr std::uint8_t identity = 0;
};
struct Smaller {
  static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
  static constexpr std::uint8_t identity = 255;
};

template <class Op>
void combine(std::uint8_t* into, const std::uint8_t* other, int n) {
  for (int i = 0; i < n; ++i) into[i] = Op::apply(into[i], other[i]);
}

// The disc is the union of vertical runs, one per column offset dx, of half-height
// spans[|dx|]. For each dx the two columns x - dx and x + dx are combined first, then a run
// of 2 * half + 1 rows is reduced with the van Herk / Gil-Werman block scheme (a prefix and a
// suffix pass per block, two operations per pixel whatever the run's length). Every step is
// a whole-row operation, so the compiler turns it into vector code.
template <class Op>
void morphologyTile(const FxPlane& in, FxRaster& out, const std::vector<int>& spans, int x0, int y0,
                    int tw, int th) {
  const int R = static_cast<int>(spans.size()) - 1;
  const int C = out.channels();
  const int rows = th + 2 * R;
  const int bytesWide = tw * C;
  const FxRaster source = fx::paddedCopy(in, x0 - R, y0 - R, tw + 2 * R, rows);
  thread_local std::vector<std::uint8_t> pair, prefix, suffix, result;
  const std::size_t planeBytes = static_cast<std::size_t>(rows) * bytesWide;
  pair.resize(planeBytes);
  prefix.resize(planeBytes);
  suffix.resize(planeBytes);
  result.assign(static_cast<std::size_t>(th) * bytesWide, Op::identity);
  const auto at = [&](std::vector<std::uint8_t>& plane, int row) {
    return plane.data() + static_cast<std::size_t>(row) * bytesWide;
  };

  for (int dx = 0; dx <= R; ++dx) {
    const int half = spans[dx];
    // Only the rows some output row reaches at this offset.
    const int first = R - half, last = th + R + half;  // last is exclusive
    for (int row = first; row < last; ++row) {
      const std::uint8_t* line = source.row(row);
      std::uint8_t* target = at(pair, row);
      std::memcpy(target, line + (R + dx) * C, bytesWide);
      if (dx > 0) combine<Op>(target, line + (R - dx) * C, bytesWide);
    }
    const int run = 2 * half + 1;
    if (run == 1) {
      for (int y = 0; y < th; ++y) combine<Op>(at(result, y), at(pair, y + R), bytesWide);
      continue;
    }
    for (int row = first; row < last; ++row) {
      std::uint8_t* target = at(prefix, row);
      std::memcpy(target, at(pair, row), bytesWide);
      if ((row - first) % run != 0) combine<Op>(target, at(prefix, row - 1), bytesWide);
    }
    for (int row = last - 1; row >= first; --row) {
      std::uint8_t* target = at(suffix, row);
      std::memcpy(target, at(pair, row), bytesWide);
      if ((row - first) % run != run - 1 && row + 1 < last) {
        combine<Op>(target, at(suffix, row + 1), bytesWide);
      }
    }
    // The run of output row y is rows a ..< a + run with a = y + R - half: the suffix of a's
    // block and the prefix of the last row's block cover it exactly.
    for (int y = 0; y < th; ++y) {
      const int a = y + first;
      std::uint8_t* target = at(result, y);
      combine<Op>(target, at(suffix, a), bytesWide);
      combine<Op>(target, at(prefix, a + run - 1), bytesWide);
    }
  }
  for (int y = 0; y < th; ++y) {
    std::memcpy(out.row(y0 + y) + x0 * C, at(result, y), bytesWide);
  }
}

template <class Op>
FxImage morphology(const FxImage& image, double radius) {
  const FxPlane in = image.plane();
  const std::vector<int> spans =
      fx::discHalfWidths(fx::saneValue(radius, 0, kMaxMorphologyRadius, 0));
  if (spans.size() < 2) return fx::copyOf(in);
  return fx::deferredOutput(in, [spans](const FxPlane& in, FxRaster& out) {
    const int w = out.width(), h = out.height();
    // Tiles tall enough that the halo of R rows above and below costs little, and narrow
    // enough that a tile's planes stay in cache.
    const int R = static_cast<int>(spans.size()) - 1;
    const int tileWidth = 1024 / out.channels();
    const int tileHeight = std::max(128, 2 * R);
    const int across = (w + tileWidth - 1) / tileWidth;
    const int down = (h + tileHeight - 1) / tileHeight;
    concurrentPerform(static_cast<std::size_t>(across * down), [&](std::size_t tile) {
      const int x0 = static_cast<int>(tile % across) * tileWidth;
      const int y0 = static_cast<int>(tile / across) * tileHeight;
      morphologyTile<Op>(in, out, spans, x0, y0, std::min(tileWidth, w - x0),
                         std::min(tileHeight, h - y0));
    });
  });
}

}  // namespace

int morphologyReach(double radius) {
  const std::vector<int> spans =
      fx::discHalfWidths(fx::saneValue(radius, 0, kMaxMorphologyRadius, 0));
  return spans.size() < 2 ? 0 : static_cast<int>(spans.size()) - 1;
}

FxImage morphologyMaximum(const FxImage& image, double radius) {
  return morphology<Larger>(image, radius);
}

FxImage morphologyMinimum(const FxImage& image, double radius) {
  return morphology<Smaller>(image, radius);
}

void addMorphologyFilters(std::vector<FxFilterSpec>& filters) {
  filters.push_back({"CIMorphologyMaximum",
                     {{"inputRadius", 0.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return morphologyMaximum(image, inputs.number("inputRadius"));
                     },
                     true});
  filters.push_back({"CIMorphologyMinimum",
                     {{"inputRadius", 0.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return morphologyMinimum(image, inputs.number("inputRadius"));
                     },
                     true});
}

}  // namespace lumatel
