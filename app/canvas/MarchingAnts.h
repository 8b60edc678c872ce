// The marching ants around the selection, drawn by the canvas's own code rather than stroked
// by QPainter: a selection outline can hold a million runs along pixel borders, and stroking
// them twice (white, then dashed black) on every repaint would cost far more than the picture.
//
// The outline is cut once into straight segments (curves into short lines), sorted into square
// cells of the picture. The ants are then rasterised, lazily and in parallel, into blocks of
// device pixels placed from the picture's top-left corner: each covered pixel keeps its place
// along its subpath, so a frame of the march is one pass over the covered pixels of the blocks
// in view, black where the dash is on and white elsewhere. A pan, a flush or a frame reuses the
// blocks; only a new outline, a zoom or another interface scale rasterises again.
//
// Lines are one view point wide and snapped to whole device pixels. Main thread only; the
// rasterising runs on the tile pool.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class QPainter;

namespace lumatel {

class MarchingAnts {
 public:
  // The side of a block of device pixels.
  static constexpr int kBlock = 128;
  // Cached blocks outside the view are let go beyond this many covered pixels.
  static constexpr std::size_t kMaxCachedPixels = std::size_t{8} << 20;

  // Where the picture is drawn, in device pixels.
  struct Placement {
    QPoint origin;                 // the picture's top-left corner
    double pixelsPerDocument = 1;  // device pixels per picture pixel
    double pixelsPerPoint = 1;     // device pixels per view point: the line's width
  };

  // Takes the outline (document points) and forgets every block.
  void setOutline(const QPainterPath& outline);
  void clear();
  bool isEmpty() const { return segmentCount_ == 0; }
  // The outline's bounding box in document points.
  const QRectF& bounds() const { return bounds_; }
  // The device pixels the ants may cover at the placement.
  QRect deviceBounds(const Placement& placement) const;

  // Draws the ants inside `clip` (device pixels) with the black dashes marched by `phase` view
  // points. The painter's world transform must map device pixels to the device unchanged.
  void paint(QPainter& painter, const Placement& placement, double phase, const QRect& clip);

  // What the blocks and segments hold.
  std::size_t bytes() const;
  std::size_t segmentCount() const { return segmentCount_; }
  std::size_t blockCount() const { return blocks_.size(); }

  // One straight piece of the outline, in document points, with the length of its subpath
  // before it (where the dash pattern stands at its start).
  struct Segment {
    float x0, y0, x1, y1;
    double along;
  };

 private:
  // The covered pixels of one block: (index in the block << 8) | the place along the line, in
  // 32nds of a view point modulo the dash period (256 of them).
  struct Block {
    std::vector<std::uint32_t> pixels;
    QRect covered;  // block coordinates
  };

  Block rasterise(int bx, int by, const Placement& placement) const;
  static std::uint64_t keyOf(int bx, int by);

  std::size_t segmentCount_ = 0;
  QRectF bounds_;
  // Square cells of `cell_` document points from (cellX_, cellY_) on, `cols_` x `rows_` of them;
  // the segments of cell k are cellSegments_[cellStart_[k] ... cellStart_[k + 1]), stored in
  // cell order (a segment across cells in each), so that a block reads them in sequence.
  double cell_ = 256;
  double cellX_ = 0;
  double cellY_ = 0;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<std::uint32_t> cellStart_;
  std::vector<Segment> cellSegments_;

  // The blocks rasterised for this scale.
  double madeForDocument_ = 0;
  double madeForPoint_ = 0;
  std::unordered_map<std::uint64_t, Block> blocks_;
  std::size_t cachedPixels_ = 0;
  QImage scratch_;
};

}  // namespace lumatel
