// The open free, perspective or warp transform of one layer's pixels or mask: the pixels lifted
// out of the layer (the floating pixels), the layer's raster without them (the base), the raster
// as it was before the lift, the mode and the geometry the canvas handles edit. It renders the
// transformed floating pixels over the base into a new tiled raster. Shared by the model and the
// canvas; made by the document when a transform begins.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileSet.h"
#include "engine/paint/Selection.h"
#include "engine/tools/MeshWarp.h"
#include "engine/tools/TransformMode.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace lumatel {

class TransformSession {
 public:
  // Top-left, top-right, bottom-right, bottom-left.
  using Corners = std::array<PointF, 4>;
  // The 4 x 4 control net of warp mode, row by row from the top: index j * 4 + i is column i of
  // row j.
  using WarpNet = std::array<PointF, 16>;
  using Lattice = MeshWarp::Lattice;

  // The lattice densities the renderer uses: 16 x 16 cells in perspective, 24 x 24 in warp.
  static constexpr int kPerspectiveCells = 16;
  static constexpr int kWarpCells = 24;
  // Shown corners and lattice points further than this beyond the canvas (or not finite) stay
  // out of the rendered bounds, and the triangles they belong to are not drawn (in free mode,
  // nothing is): only a folded quadrilateral or a runaway transform puts them there.
  static constexpr double kFarthestPoint = double(1 << 20);
  // The most halvings of the floating pixels a free transform that shrinks them reads from.
  static constexpr int kMaxReduction = 8;
  // Geometry within this many pixels of the starting state renders the raster as it was.
  static constexpr double kStartTolerance = 1e-6;

  // Lifts the pixels of `source` out of the raster: each pixel of coverage m (the selection's
  // byte, 255 without a selection; 0 leaves the pixel alone) goes to the floating pixels as
  // (m p + 127) / 255 per byte and stays in the base as ((255 - m) p + 127) / 255. No tile of
  // the raster is written, so the layer that shares them never changes; the session freezes
  // those it keeps. Nothing when the source is empty, the selection is not of the raster's size,
  // or the floating image cannot be made.
  static std::shared_ptr<TransformSession> lift(const Uuid& layerID, bool editingMask,
                                                TileSet raster, const IRect& source,
                                                const SelectionPtr& selection);

  // A session in free mode with the starting geometry. `base` and `original` are frozen here,
  // so later writes to the layer that shares their tiles copy them first.
  TransformSession(const Uuid& layerID, bool editingMask, const IRect& source,
                   std::shared_ptr<const RGBABuffer> floating, std::optional<Image> floatingImage,
                   TileSet base, TileSet original);
  TransformSession(const TransformSession&) = delete;
  TransformSession& operator=(const TransformSession&) = delete;

  const Uuid& layerID() const { return layerID_; }
  bool editingMask() const { return editingMask_; }
  // The rectangle the pixels were lifted from.
  const IRect& source() const { return source_; }
  // source.w x source.h lifted pixels; pixel (i, j) came from (source.x + i, source.y + j).
  const RGBABuffer& floating() const { return *floating_; }
  // An image over the floating pixels (shared with them: neither ever changes).
  const std::optional<Image>& floatingImage() const { return floatingImage_; }
  // The raster with the lifted pixels taken out.
  const TileSet& base() const { return base_; }
  // The raster before the lift.
  const TileSet& original() const { return original_; }

  TransformMode mode() const { return mode_; }
  void setMode(TransformMode mode) { mode_ = mode; }
  // Used in free mode: (x, y) goes to (a x + c y + tx, b x + d y + ty).
  const AffineTransform& affine() const { return affine_; }
  void setAffine(const AffineTransform& affine) { affine_ = affine; }
  // The target corners of perspective mode.
  const Corners& corners() const { return corners_; }
  void setCorners(const Corners& corners) { corners_ = corners; }
  const WarpNet& warp() const { return warp_; }
  void setWarp(const WarpNet& warp) { warp_ = warp; }

  // The starting geometry: the identity, the source's corners, and a net spaced evenly at
  // thirds over the source. The mode stays.
  void reset();
  // True while the geometry of the current mode is within kStartTolerance of the start.
  bool isAtStart() const;

  // The handles' corners: the source's corners through the affine map in free mode, the stored
  // corners in perspective, the net's outer corners in warp.
  Corners shownCorners() const;
  // n + 1 rows of n + 1 points: the image of the even grid (i / n, j / n) over the source under
  // the current transform (the homography rebuilt for every point in perspective, the bicubic
  // patch in warp). Empty for n below 1.
  Lattice lattice(int n) const;

  // The base with the transformed floating pixels composited over it, source-over with
  // rounding; drawn tile by tile in parallel, each tile on its own, so the bytes do not depend on
  // the thread count.
  // At the starting geometry or without a floating image, the raster as it was before the
  // lift; the base when the transform covers no canvas pixel.
  // Changes nothing in the session.
  TileSet render() const;

 private:
  // The source as a real rectangle.
  RectF sourceRect() const { return source_.cgRect(); }
  // The floating pixels halved `level` times (0: as they are), made once when first asked for.
  const RGBABuffer& reduced(int level) const;
  // What free mode samples: the floating pixels, or a halved copy when the affine map shrinks
  // them to half or less.
  MeshWarp::Sampling freeSampling() const;
  Corners sourceCorners() const;
  WarpNet startingNet() const;

  Uuid layerID_;
  bool editingMask_;
  IRect source_;
  std::shared_ptr<const RGBABuffer> floating_;
  std::optional<Image> floatingImage_;
  TileSet base_;
  TileSet original_;
  TransformMode mode_ = TransformMode::free;
  AffineTransform affine_;
  Corners corners_{};
  WarpNet warp_{};
  mutable std::mutex reducedMutex_;
  mutable std::vector<std::unique_ptr<const RGBABuffer>> reduced_;
};

}  // namespace lumatel
