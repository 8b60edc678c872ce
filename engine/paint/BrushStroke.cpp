// The input side of a stroke: smoothing the samples, spacing dabs along their path, airbrush
// build-up at rest and the end of the stroke.
#include "engine/paint/BrushStroke.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Saturating.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

BrushStroke::BrushStroke(OmbrelDocument& document, LayerPtr layer, const BrushSettings& brush,
                         const OmbrelColor& color, std::uint64_t seed)
    : document_(document),
      layer_(std::move(layer)),
      brush_(brush),
      color_(color),
      rng_(seed),
      grain_(PaperGrain::values()),
      cr_(static_cast<float>(color.r)),
      cg_(static_cast<float>(color.g)),
      cb_(static_cast<float>(color.b)),
      W_(document.grid().width()),
      H_(document.grid().height()) {
  brush_.sanitize();
  const auto count = static_cast<std::size_t>(document.grid().count());
  masks_.resize(count);
  before_.resize(count);
  // From here on the first write into a present tile copies it, and the tile as it was stays
  // untouched for the whole stroke.
  layer_->tileSet().freeze();
}

BrushStroke::~BrushStroke() = default;

void BrushStroke::add(const StrokePoint& point) {
  // A sample off every canvas paints nothing and is not walked to: the walk from or to it, or
  // the end's catch-up, would never finish.
  if (ended_ || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
  lastRaw_ = point;
  const double s = brush_.stabilizer;
  if (s <= 0) {
    place(point);
    return;
  }
  if (!smoothed_) {
    smoothed_ = point;
    place(point);
    return;
  }
  const double f = 1 - 0.95 * std::sqrt(s / 100);
  StrokePoint& p = *smoothed_;
  p.x += (point.x - p.x) * f;
  p.y += (point.y - p.y) * f;
  p.pressure += (point.pressure - p.pressure) * std::max(0.3, f);
  p.time = point.time;
  place(p);
}

double BrushStroke::spacing(double pressure) const {
  const double scale = brush_.pressureSize ? brush_.minSize + (1 - brush_.minSize) * pressure : 1.0;
  return std::max(0.5, brush_.size * scale * brush_.spacing);
}

void BrushStroke::place(const StrokePoint& point) {
  if (!lastPlaced_) {
    lastPlaced_ = point;
    dab(point);
    need_ = spacing(point.pressure);
    return;
  }
  const StrokePoint from = *lastPlaced_;
  const double d = std::hypot(point.x - from.x, point.y - from.y);
  if (!(d > 0)) return;
  if (d < need_) {
    need_ -= d;
    lastPlaced_ = point;
    return;
  }
  double t = 0;
  do {
    t += need_;
    const double u = t / d;
    const StrokePoint at(from.x + (point.x - from.x) * u, from.y + (point.y - from.y) * u,
                         from.pressure + (point.pressure - from.pressure) * u, point.tiltX,
                         point.tiltY, from.time + (point.time - from.time) * u);
    dab(at);
    need_ = spacing(at.pressure);
  } while (d - t >= need_);
  // What was travelled past the last dab counts towards the next one.
  need_ -= d - t;
  lastPlaced_ = point;
}

void BrushStroke::hold(double seconds) {
  if (ended_ || !(brush_.airbrush || brush_.spray) || !lastPlaced_ || !(seconds > 0)) return;
  holdCarry_ += std::min(seconds, kMaxHoldSeconds) * brush_.airbrushRate;
  while (holdCarry_ >= 1) {
    holdCarry_ -= 1;
    dab(*lastPlaced_);
  }
}

void BrushStroke::end() {
  if (ended_) return;
  if (brush_.stabilizer > 0 && smoothed_ && lastRaw_) {
    const StrokePoint from = *smoothed_;
    const StrokePoint& to = *lastRaw_;
    const std::int64_t n =
        std::max<std::int64_t>(1, saturatingInt64(0.5 * std::hypot(to.x - from.x, to.y - from.y)));
    StrokePoint running = from;
    for (std::int64_t i = 1; i <= n; ++i) {
      const double fraction = static_cast<double>(i) / static_cast<double>(n);
      running.x += (to.x - running.x) * fraction;
      running.y += (to.y - running.y) * fraction;
      place(running);
    }
  }
  ended_ = true;
  masks_.clear();
  masks_.shrink_to_fit();
  before_.clear();
  before_.shrink_to_fit();
}

bool BrushStroke::canvasChanged() const {
  const TileGrid& grid = layer_->grid();
  return grid.width() != W_ || grid.height() != H_ ||
         masks_.size() != static_cast<std::size_t>(grid.count());
}

bool BrushStroke::selectionSpan(std::int64_t y, std::int64_t& x1, const std::uint8_t*& row) const {
  row = nullptr;
  if (!selection_) return true;
  // Beyond a selection of another size nothing is selected.
  if (y >= selectionHeight_) return false;
  row = selection_ + y * selectionWidth_;
  x1 = std::min(x1, selectionWidth_);
  return true;
}

}  // namespace lumatel
