// One stroke of one brush on one raster layer of a painting document: pointer samples go in,
// are smoothed and spaced along their path, and come out as dabs painted into the layer's
// tiles. Everything it paints repeats exactly for the same layer content, settings, colour,
// seed and samples.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/SeededRandom.h"
#include "engine/core/Tile.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/Layer.h"
#include "engine/paint/PaperGrain.h"
#include "engine/paint/StrokePoint.h"

namespace lumatel {

class OmbrelDocument;

class BrushStroke {
 public:
  // At most this many seconds of airbrush build-up are added by one hold(); the rest of a
  // longer rest is dropped, so a stalled clock cannot queue an endless run of dabs.
  static constexpr double kMaxHoldSeconds = 10;

  // Prepares a stroke: the settings are sanitized and every present tile of the layer is
  // frozen, so the layer's pixels as they were stay available for the whole stroke. The
  // document must outlive the stroke; the layer belongs to it and is held.
  BrushStroke(OmbrelDocument& document, LayerPtr layer, const BrushSettings& brush,
              const OmbrelColor& color, std::uint64_t seed);
  ~BrushStroke();
  BrushStroke(const BrushStroke&) = delete;
  BrushStroke& operator=(const BrushStroke&) = delete;

  OmbrelDocument& document() const { return document_; }
  const LayerPtr& layer() const { return layer_; }
  const BrushSettings& brush() const { return brush_; }
  const OmbrelColor& color() const { return color_; }
  // The union of the canvas rectangles the dabs touched so far; it only grows.
  const IRect& dirty() const { return dirty_; }
  int dabCount() const { return dabCount_; }

  // The first sample; the same as add().
  void begin(const StrokePoint& point) { add(point); }
  // One sample: smoothed by the stabilizer, then walked from the previous one, with a dab each
  // time the brush has travelled the spacing. A sample whose position is not finite is ignored.
  void add(const StrokePoint& point);
  // Airbrush and spray build-up while the pointer rests at the last placed point.
  void hold(double seconds);
  // Walks out the stabilizer's lag to the last sample and releases the per-stroke buffers.
  // Samples given afterwards are ignored.
  void end();

 private:
  // What a stamp draws, worked out once per stamp.
  struct StampShape;
  // How a stamp turns coverage into pixels.
  enum class StampWrite { paint, paintKeepingAlpha, erase };

  double spacing(double pressure) const;
  void place(const StrokePoint& point);
  void dab(const StrokePoint& point);
  void paintDab(const StrokePoint& point, double x, double y, double diameter, double opacity,
                double flow, double angle);
  void stamp(double cx, double cy, double radius, double hardness, double ceiling, double flow,
             double angle, double roundness, bool textured);
  template <StampWrite write>
  void stampTile(const StampShape& shape, int index, const IRect& part);
  void smudge(double x, double y, double diameter);
  IRect smudgeTile(int index, const IRect& part, std::int64_t cx, std::int64_t cy, float radius);
  void blur(double x, double y, double diameter);
  // The layer's pixels under the source rectangle (edges repeated), each row box-filtered.
  void blurSource(const IRect& source, int boxWidth, int k);
  // The box filter down the columns of the filtered rows.
  void blurColumns(int width, int height, int k);
  void blurTile(int index, const IRect& part, const IRect& box, double x, double y, double radius,
                int k);
  // The selection bytes of canvas row y in `row` (null without a selection), with the end x1
  // of a run of columns cut to the selection's width; false when the row lies beyond it.
  bool selectionSpan(std::int64_t y, std::int64_t& x1, const std::uint8_t*& row) const;
  bool canvasChanged() const;

  OmbrelDocument& document_;
  LayerPtr layer_;
  BrushSettings brush_;
  OmbrelColor color_;
  IRect dirty_;
  int dabCount_ = 0;
  SeededRandom rng_;
  std::optional<StrokePoint> smoothed_;
  std::optional<StrokePoint> lastRaw_;
  std::optional<StrokePoint> lastPlaced_;
  double need_ = 0;
  double holdCarry_ = 0;
  bool ended_ = false;

  // Per touched tile (by index): the coverage the stroke laid on each pixel so far, and the
  // tile as it was before the stroke first touched it (none where the layer had no tile).
  std::vector<std::unique_ptr<float[]>> masks_;
  std::vector<TilePtr> before_;

  // The smudge's pick-up grid: (2 loadR + 1)² cells of premultiplied red, green, blue, alpha.
  std::vector<float> load_;
  int loadR_ = 0;
  bool loadReady_ = false;
  std::vector<IRect> smudgeWritten_;  // per tile of the dab: the pixels it wrote

  // Scratch of the blur, sized once for the largest dab the brush can make.
  std::vector<float> blurSource_;
  std::vector<float> blurRows_;
  std::vector<float> blurred_;
  std::vector<float> blurSums_;
  int blurSourceWidth_ = 0;

  // The selection of the dab being painted, read once per dab.
  const std::uint8_t* selection_ = nullptr;
  std::int64_t selectionWidth_ = 0;
  std::int64_t selectionHeight_ = 0;

  const PaperGrain::Texels& grain_;
  const float cr_, cg_, cb_;
  const int W_, H_;
};

}  // namespace lumatel
