#include "engine/document/LumatelBrushStroke.h"

#include <utility>

#include "engine/document/MaskLuminance.h"

namespace lumatel {
namespace {

// A mask's alpha is the hidden amount: painting hides, erasing reveals. A paint brush hides at
// full opacity in black, reveals at full opacity in white and does nothing in middle grey; the
// colour's own alpha plays no part.
void adaptToMask(BrushSettings& brush, OmbrelColor& color) {
  if (brush.kind == BrushKind::paint) {
    const double luminance = maskLuminance(color);
    if (luminance < 0.5) {
      brush.opacity *= 2 * (0.5 - luminance);
    } else {
      brush.kind = BrushKind::erase;
      brush.opacity *= 2 * (luminance - 0.5);
    }
  }
  if (brush.kind == BrushKind::paint || brush.kind == BrushKind::erase) {
    color = OmbrelColor::white;
  }
}

}  // namespace

std::unique_ptr<LumatelBrushStroke> LumatelBrushStroke::create(
    std::shared_ptr<LumatelDocument> document, const Uuid& layerID, bool mask,
    const BrushSettings& brush, const OmbrelColor& color, std::uint64_t seed) {
  std::unique_ptr<LumatelOmbrelHost> host =
      LumatelOmbrelHost::create(std::move(document), layerID, mask);
  if (!host) return nullptr;
  BrushSettings settings = brush;
  OmbrelColor paint = boundedColor(color);
  if (mask) adaptToMask(settings, paint);
  return std::unique_ptr<LumatelBrushStroke>(
      new LumatelBrushStroke(std::move(host), settings, paint, seed));
}

LumatelBrushStroke::LumatelBrushStroke(std::unique_ptr<LumatelOmbrelHost> host,
                                       const BrushSettings& brush, const OmbrelColor& color,
                                       std::uint64_t seed)
    : host_(std::move(host)),
      stroke_(std::make_unique<BrushStroke>(host_->host(), host_->layer(), brush, color, seed)) {}

LumatelBrushStroke::~LumatelBrushStroke() = default;

bool LumatelBrushStroke::add(const StrokePoint& point) {
  if (!paintable()) return false;
  stroke_->add(point);
  return settle(host_->sync(false));
}

bool LumatelBrushStroke::hold(double seconds) {
  if (!paintable()) return false;
  stroke_->hold(seconds);
  return settle(host_->sync(false));
}

IRect LumatelBrushStroke::end() {
  if (!paintable()) return dirty();
  stroke_->end();
  finish(host_->sync(true) ? Status::ended : Status::refused);
  return dirty();
}

IRect LumatelBrushStroke::dirty() const {
  if (status_ == Status::refused) return IRect::zero;
  return stroke_ ? stroke_->dirty() : dirty_;
}

// Checked before the stroke machine runs: a dab into a tile that the record still shares would
// otherwise show in the layer even though the sync afterwards refuses.
bool LumatelBrushStroke::paintable() {
  if (status_ != Status::live) return false;
  if (host_->isCurrent()) return true;
  finish(Status::refused);
  return false;
}

bool LumatelBrushStroke::settle(bool stored) {
  if (!stored) finish(Status::refused);
  return stored;
}

// The per-stroke buffers, the host and its hold on the document go as soon as the stroke is
// over; the canvas may keep the stroke until the pointer is released.
void LumatelBrushStroke::finish(Status status) {
  dirty_ = stroke_->dirty();
  status_ = status;
  stroke_.reset();
  host_.reset();
}

}  // namespace lumatel
