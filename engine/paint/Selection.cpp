#include "engine/paint/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/paint/AreaCoverage.h"
#include "engine/paint/MaskOutline.h"
#include "engine/paint/SelectionCombine.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/graphics/BitmapContext.h"

namespace lumatel {
namespace {

// Rows [first, end) of the canvas that a path with this bounding box can touch, one more on
// each side for antialiased edges.
std::pair<int, int> rowsTouched(const RectF& box, int height) {
  if (box.isNull() || !std::isfinite(box.minY()) || !std::isfinite(box.maxY())) return {0, 0};
  const auto clampRow = [&](double y) {
    return static_cast<int>(std::clamp(y, 0.0, static_cast<double>(height)));
  };
  return {clampRow(std::floor(box.minY()) - 1), clampRow(std::ceil(box.maxY()) + 1)};
}

}  // namespace

Selection::Selection(CoverageMask data, Path outline)
    : data_(std::move(data)), bounds_(data_.bounds()), outline_(std::move(outline)) {}

Selection::Selection(CoverageMask data, const IRect& bounds, Path outline)
    : data_(std::move(data)), bounds_(bounds), outline_(std::move(outline)) {}

SelectionPtr Selection::unlessEmpty(CoverageMask data, Path outline) {
  const IRect bounds = data.bounds();
  if (bounds.isEmpty()) return nullptr;
  return SelectionPtr(new Selection(std::move(data), bounds, std::move(outline)));
}

// The ants of a combined or computed mask follow the mask itself: the outlines of the shapes
// that made it would cross what is and is not selected. Only a mask too ragged to trace is
// outlined by its bounds.
SelectionPtr Selection::withTracedOutline(CoverageMask data) {
  const IRect bounds = data.bounds();
  return withTracedOutline(std::move(data), bounds);
}

SelectionPtr Selection::withTracedOutline(CoverageMask data, const IRect& bounds) {
  if (bounds.isEmpty()) return nullptr;
  Path outline = traceOutline(data, bounds).value_or(Path::rect(bounds.cgRect()));
  return SelectionPtr(new Selection(std::move(data), bounds, std::move(outline)));
}

SelectionPtr Selection::all(std::int64_t width, std::int64_t height) {
  CoverageMask data(width, height, CoverageMask::Uninitialized{});
  const std::size_t rowBytes = static_cast<std::size_t>(data.width());
  forEachBand(0, data.height(), kMaskRowsPerBand, [&](int first, int end) {
    std::memset(data.row(first), 255, rowBytes * static_cast<std::size_t>(end - first));
  });
  const IRect bounds = data.size() == 0 ? IRect::zero : IRect{0, 0, width, height};
  return SelectionPtr(new Selection(
      std::move(data), bounds,
      Path::rect(RectF(0, 0, static_cast<double>(width), static_cast<double>(height)))));
}

CoverageMask Selection::rasterize(const Path& path, std::int64_t width, std::int64_t height,
                                  bool antialias) {
  if (path.isEmpty()) return CoverageMask(width, height);
  CoverageMask mask(width, height, CoverageMask::Uninitialized{});
  if (antialias) {
    fillAreaCoverage(path.polygons(), mask);
    return mask;
  }
  // Without antialiasing the drawing layer's own fill decides which pixels are in.
  // Named, not a structured binding: clang before 16 cannot capture one in the lambda below.
  const std::pair<int, int> touched = rowsTouched(path.boundingBox(), mask.height());
  const int firstRow = touched.first;
  const int endRow = touched.second;
  // Each band of rows is cleared and filled through a context of its own, in parallel; the
  // rasteriser works row by row, so the bands meet without a seam.
  forEachBand(0, mask.height(), kMaskRowsPerBand, [&](int first, int end) {
    std::memset(mask.row(first), 0, static_cast<std::size_t>(mask.width()) * (end - first));
    if (end <= firstRow || first >= endRow) return;
    auto context =
        BitmapContext::create(mask.row(first), mask.width(), end - first,
                              static_cast<std::size_t>(mask.width()), BitmapFormat::gray8);
    if (!context) return;  // the band stays unselected
    context->translateBy(0, end - first);
    context->scaleBy(1, -1);
    context->translateBy(0, -first);
    context->setShouldAntialias(false);
    context->setGrayFillColor(1, 1);
    context->addPath(path);
    context->fillPath();
  });
  return mask;
}

SelectionPtr Selection::make(const Path& path, SelectionOp op, const SelectionPtr& existing,
                             std::int64_t width, std::int64_t height, bool antialias) {
  if (!existing && (op == SelectionOp::subtract || op == SelectionOp::intersect)) return nullptr;
  // Antialiased, a new selection and an added one are made in one pass over the mask, which
  // also finds the path's bounds: a byte of the union is non-zero where either one's is.
  if (antialias && !path.isEmpty() &&
      (!existing || op == SelectionOp::replace || op == SelectionOp::add)) {
    CoverageMask mask(width, height, CoverageMask::Uninitialized{});
    const bool adding = existing && op == SelectionOp::add;
    const IRect covered =
        fillAreaCoverage(path.polygons(), mask, adding ? &existing->data_ : nullptr);
    if (!adding) {
      if (covered.isEmpty()) return nullptr;
      return SelectionPtr(new Selection(std::move(mask), covered, path));
    }
    const IRect kept = existing->bounds_.intersection(IRect{0, 0, mask.width(), mask.height()});
    return withTracedOutline(std::move(mask), covered.unionWith(kept));
  }
  CoverageMask fresh = rasterize(path, width, height, antialias);
  if (!existing || op == SelectionOp::replace) return unlessEmpty(std::move(fresh), path);
  combineCoverage(op, existing->data_, fresh.data(), fresh.data(), fresh.width(), fresh.height());
  return withTracedOutline(std::move(fresh));
}

SelectionPtr Selection::fromMask(std::span<const std::uint8_t> mask, std::int64_t width,
                                 std::int64_t height) {
  if (width < 0 || height < 0) return nullptr;
  if (height != 0 && width > std::numeric_limits<std::int64_t>::max() / height) return nullptr;
  if (static_cast<std::uint64_t>(width * height) != mask.size()) return nullptr;
  CoverageMask data(width, height, CoverageMask::Uninitialized{});
  if (!mask.empty()) std::memcpy(data.data(), mask.data(), mask.size());
  return withTracedOutline(std::move(data));
}

SelectionPtr Selection::offsetBy(std::int64_t dx, std::int64_t dy) const {
  const std::int64_t w = width(), h = height();
  if (dx >= w || dx <= -w || dy >= h || dy <= -h) return nullptr;
  CoverageMask moved(w, h, CoverageMask::Uninitialized{});
  const auto columns = static_cast<std::size_t>(w - std::abs(dx));
  const auto from = static_cast<std::size_t>(std::max<std::int64_t>(-dx, 0));
  const auto to = static_cast<std::size_t>(std::max<std::int64_t>(dx, 0));
  forEachBand(0, moved.height(), kMaskRowsPerBand, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      std::uint8_t* row = moved.row(y);
      const std::int64_t source = y - dy;
      if (source < 0 || source >= h) {
        std::memset(row, 0, static_cast<std::size_t>(w));
        continue;
      }
      std::memset(row, 0, to);
      std::memcpy(row + to, data_.row(static_cast<int>(source)) + from, columns);
      std::memset(row + to + columns, 0, from);
    }
  });
  return unlessEmpty(std::move(moved), outline_.transformed(AffineTransform::translation(
                                           static_cast<double>(dx), static_cast<double>(dy))));
}

SelectionPtr Selection::inverted() const {
  CoverageMask flipped(width(), height(), CoverageMask::Uninitialized{});
  const std::size_t rowBytes = static_cast<std::size_t>(width());
  forEachBand(0, flipped.height(), kMaskRowsPerBand, [&](int first, int end) {
    const std::uint8_t* in = data_.row(first);
    std::uint8_t* out = flipped.row(first);
    const std::size_t count = rowBytes * static_cast<std::size_t>(end - first);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(255 - in[i]);
  });
  Path outline = outline_;
  outline.addRect(RectF(0, 0, static_cast<double>(width()), static_cast<double>(height())));
  return unlessEmpty(std::move(flipped), std::move(outline));
}

std::uint8_t Selection::value(std::int64_t x, std::int64_t y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  return data_.row(static_cast<int>(y))[x];
}

}  // namespace lumatel
