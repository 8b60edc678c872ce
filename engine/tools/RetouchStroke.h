// One stroke of a retouch brush (clone, heal, spot heal, dodge, burn, sponge, blur, sharpen) on
// one raster: round soft dabs along the pointer's path, each pixel recomputed from the raster as
// it was when the stroke began and from the largest dab weight it has received, so going over a
// place twice in one stroke never strengthens the effect. Heal and spot heal correct the colour
// of the stroked area when the stroke ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/TileSet.h"
#include "engine/paint/Selection.h"
#include "engine/tools/RetouchSettings.h"
#include "platform/graphics/Geometry.h"

namespace lumatel {

// From a stroked pixel to the pixel the source kinds copy: source = target + offset.
struct RetouchOffset {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  friend bool operator==(const RetouchOffset&, const RetouchOffset&) = default;
};

class RetouchBlurredTiles;

class RetouchStroke {
 public:
  // Freezes the target's tiles (so the stroke's writes copy them instead of changing pixels the
  // document and its history share) and starts with `result` equal to the target. Without a
  // source the source kinds copy from the target as it is now. A selection limits the effect by
  // its coverage.
  RetouchStroke(const TileSet& target, const RetouchSettings& settings, SelectionPtr selection,
                std::optional<TileSet> source, RetouchOffset offset);
  ~RetouchStroke();
  RetouchStroke(const RetouchStroke&) = delete;
  RetouchStroke& operator=(const RetouchStroke&) = delete;

  // One pointer position in canvas pixels: the first places one dab there, later ones place a
  // dab every max(size x spacing, 1) pixels along the segment from the previous one, carrying
  // the rest of the distance to the next segment. A point that is not finite is ignored.
  void add(PointF point);
  // Finishes the stroke (heal and spot heal correct their colour here) and returns `dirty`.
  // Later calls, and points added after it, change nothing.
  IRect end();

  const RetouchSettings& settings() const { return settings_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The working raster: the target with the stroke applied so far.
  const TileSet& result() const { return result_; }
  // The union of the canvas rectangles the dabs covered; (0, 0, 0, 0) before the first.
  const IRect& dirty() const { return dirty_; }
  // Every finite point added, in order.
  const std::vector<PointF>& points() const { return points_; }
  const RetouchOffset& offset() const { return offset_; }
  void setOffset(RetouchOffset offset) { offset_ = offset; }

  // The source offset for a spot heal at `center` with the brush radius: of 36 nearby places
  // (three distances, twelve angles) that fit inside the raster with a margin of the radius,
  // the one whose ring of 24 pixels looks most like the spot's ring and whose inside is
  // smoothest; (trunc(2r), 0) when none fits and (0, 0) for a centre or radius that is not
  // finite.
  static RetouchOffset autoSource(const TileSet& raster, PointF center, double radius);

 private:
  // The coverage of one tile's pixels: the largest dab weight each has received.
  struct Coverage {
    float values[kTileSize * kTileSize] = {};
  };

  void dab(PointF p);
  template <RetouchKind kind>
  void dabTiles(PointF p, const IRect& square);
  void walk(PointF from, PointF to, double distance, double step);
  void healCorrection();

  RetouchSettings settings_;
  int width_;
  int height_;
  TileSet original_;
  TileSet result_;
  SelectionPtr selection_;
  TileSet source_;
  RetouchOffset offset_;
  std::unique_ptr<RetouchBlurredTiles> blurred_;     // blur and sharpen only
  std::vector<std::unique_ptr<Coverage>> coverage_;  // per tile index, made on first touch
  IRect dirty_ = IRect::zero;
  std::optional<PointF> last_;
  double carry_ = 0;
  std::vector<PointF> points_;
  bool ended_ = false;

  // The settings as the dabs use them, bounded once.
  double radius_;
  double step_;
  double hardness_;
  double strength_;
};

}  // namespace lumatel
