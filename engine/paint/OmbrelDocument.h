// The painting engine's document: a canvas of one tile grid with a stack of raster layers
// (index 0 at the bottom), an active layer, an optional selection, onion-skin settings, the
// tiles whose display is out of date and a history of captured states. Operations never
// record history themselves; the caller commits a named step afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/CompositeInput.h"
#include "engine/core/DistinctTileCount.h"
#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileGrid.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/DocumentSnapshot.h"
#include "engine/paint/FillOptions.h"
#include "engine/paint/Floating.h"
#include "engine/paint/FloodFill.h"
#include "engine/paint/GradientKind.h"
#include "engine/paint/Layer.h"
#include "engine/paint/LayerState.h"
#include "engine/paint/OnionSkin.h"
#include "engine/paint/PlacedBuffer.h"
#include "engine/paint/Selection.h"
#include "engine/paint/StrokePoint.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace lumatel {

class OmbrelDocument {
 public:
  // A captured document: layers as values sharing frozen tiles, and the selection object
  // itself.
  struct State {
    TileGrid grid;
    std::vector<LayerState> layers;
    int active = 0;
    SelectionPtr selection;
    double dpi = 72;
    friend bool operator==(const State&, const State&) = default;
  };

  static constexpr int kDefaultMaxUndoSteps = 100;
  static constexpr std::int64_t kDefaultMaxUndoBytes = 1'500'000'000;

  // A new picture: a side below 1 becomes 1. Without a background one empty layer
  // "Layer 1"; with one a layer "Background" (filled unless the colour is fully transparent)
  // under an empty, active "Layer 1". Throws PixelSizeError beyond the engine's pixel limits.
  explicit OmbrelDocument(std::int64_t width, std::int64_t height, double dpi = 72,
                          std::optional<OmbrelColor> background = std::nullopt);
  // A document over layers that were read or lent: an empty list gets one layer "Layer 1",
  // an active index outside the stack is brought inside it. Throws PixelSizeError for a side
  // below 1 or beyond the pixel limits, and std::invalid_argument for a missing layer or one
  // on another grid.
  OmbrelDocument(std::int64_t width, std::int64_t height, double dpi, std::vector<LayerPtr> layers,
                 int active);
  OmbrelDocument(const OmbrelDocument&) = delete;
  OmbrelDocument& operator=(const OmbrelDocument&) = delete;

  const TileGrid& grid() const { return grid_; }
  int width() const { return grid_.width(); }
  int height() const { return grid_.height(); }
  double dpi() const { return dpi_; }
  void setDpi(double dpi) { dpi_ = dpi; }

  const std::vector<LayerPtr>& layers() const { return layers_; }
  int activeIndex() const { return activeIndex_; }
  // Kept inside the stack: 0 without layers, otherwise clamped to 0 ... count - 1.
  void setActiveIndex(int index);
  Layer& activeLayer() const { return *layers_.at(static_cast<std::size_t>(activeIndex_)); }
  // The index of the first layer with the identifier.
  std::optional<int> index(const Uuid& id) const;

  const OnionSkin& onion() const { return onion_; }
  void setOnion(const OnionSkin& onion) { onion_ = onion; }

  // Called after the grid changes (reshaping, restoring a state of another size).
  void setOnGridChange(std::function<void()> callback) { onGridChange_ = std::move(callback); }

  int maxUndoSteps() const { return maxUndoSteps_; }
  void setMaxUndoSteps(int steps) { maxUndoSteps_ = steps; }
  std::int64_t maxUndoBytes() const { return maxUndoBytes_; }
  void setMaxUndoBytes(std::int64_t bytes) { maxUndoBytes_ = bytes; }
  // Committed steps, undos and redos so far.
  std::int64_t changeCount() const { return changeCount_; }

  // Tile indices whose display image is out of date.
  const std::set<int>& dirtyTiles() const { return dirtyTiles_; }
  // Adds the tiles a canvas rectangle touches.
  void markDirty(const IRect& rect);
  // Every tile of the grid becomes dirty.
  void markAllDirty();
  // The dirty tiles in ascending order; the set is left empty.
  std::vector<int> takeDirtyTiles();

  // Fills every tile of the layer completely (beyond the canvas edge too) with the colour's
  // premultiplied bytes and marks all tiles dirty.
  void fillLayer(Layer& layer, const OmbrelColor& color);

  const SelectionPtr& selection() const { return selection_; }
  // None of the four marks tiles dirty.
  void setSelection(SelectionPtr selection) { selection_ = std::move(selection); }
  void selectAll();
  void deselect() { selection_.reset(); }
  // A present selection is replaced by its inversion (which may be none).
  void invertSelection();

  // History. A step holds a captured state; the cursor stands on the step that matches the
  // document as last committed, undone or redone, and the steps after it are the redo steps.

  // The document as it is now, every present tile frozen first so that later writes copy.
  State captureState();
  // Records the document as a new step after the cursor (the redo steps are lost), then drops
  // the oldest steps beyond maxUndoSteps and, while more than two steps remain, those beyond
  // maxUndoBytes of tile memory.
  void commit(const std::string& name);
  // Runs the edit and commits its step, whether or not the edit changed anything.
  template <class Edit>
  void perform(const std::string& name, Edit&& edit) {
    std::forward<Edit>(edit)();
    commit(name);
  }
  // The history becomes one step "Open" holding the current state.
  void resetHistory();
  // The pixel memory of the distinct tiles that the steps hold, each tile counted once.
  std::int64_t historyBytes() const { return historyTiles_.bytes(); }

  bool canUndo() const { return cursor_ > 0; }
  bool canRedo() const { return cursor_ + 1 < static_cast<int>(history_.size()); }
  int undoDepth() const { return cursor_; }
  // The step an undo takes back, and the one a redo brings again.
  std::optional<std::string> undoName() const;
  std::optional<std::string> redoName() const;
  // Each moves the cursor by one step and restores it, counting a change; nothing at the end.
  void undo();
  void redo();
  // Throws away every edit since the last commit, undo or redo, without counting a change.
  void revertToLastCommit();

  // Display and results. The plain form has one input per layer with its own settings; the
  // display form, used only with onion skin on and two layers or more, shows the active layer,
  // its faded and tinted neighbours and a bottom "Background" layer, all in normal mode.
  std::vector<CompositeInput> compositeInputs(bool forDisplay) const;
  // The display form composited for exactly the listed tiles, in parallel. Throws
  // std::out_of_range for an index outside the grid.
  std::map<int, Image> displayImages(std::span<const int> indices) const;
  // The plain composite of the whole canvas.
  RGBABuffer flattened() const;
  std::optional<Image> flattenedImage() const;
  // One premultiplied pixel of the plain composite; (0, 0, 0, 0) off the canvas.
  RGBA8 compositePixel(std::int64_t x, std::int64_t y) const;
  // The document as a value, every present tile frozen first.
  DocumentSnapshot snapshot();

  // Layer stack. None of these records a step; all but addLayer mark every tile dirty when they
  // change the stack (clearLayer with a selection marks the selection's bounds).

  // An empty layer (named "Layer N" after the first free N from the layer count on) at the
  // position, clamped to the stack, or directly above the active layer; it becomes active.
  LayerPtr addLayer(std::optional<std::string> name = std::nullopt,
                    std::optional<int> at = std::nullopt);
  // The layer at the position, clamped to the stack; it becomes active. Throws
  // std::invalid_argument for a missing layer, one on another grid or one already in the stack.
  void insertLayer(LayerPtr layer, int at);
  // A copy named "… copy" sharing the layer's tiles (frozen first), never locked, placed
  // above it and made active. Throws std::out_of_range for an index outside the stack.
  LayerPtr duplicateLayer(int index);
  // Removes the layer; the only layer is emptied instead. Nothing outside the stack.
  void deleteLayer(int index);
  // Moves a layer to the destination clamped to the stack; the active layer stays active.
  void moveLayer(int from, int to);
  // Composites the layer into the one below it, which keeps its identity, name, blend mode,
  // locks and clipping; its own opacity and visibility go into the pixels, so it ends opaque
  // and visible. Nothing for an index below 1 or outside the stack.
  void mergeDown(int index);
  // The visible layers become one layer "Merged" at the place of the topmost of them; hidden
  // layers keep their places. Nothing with fewer than two visible layers.
  void mergeVisible();
  // The stack becomes one layer "Background" holding the plain composite.
  void flattenImage();
  // Empties the layer, or fades it by the selection inside the selection's bounds. Throws
  // std::invalid_argument for a layer on another grid.
  void clearLayer(Layer& layer);

  // Fills, gradients and shapes, floating pixels and copies, and canvas reshaping. None records
  // a step. The painting ones return the canvas rectangle they worked on and marked dirty,
  // (0, 0, 0, 0) when nothing was done; a locked target layer is never written.

  // The bucket's region around the seed, sampled from the active layer's tiles or from the
  // composite of all layers; none for a seed off the canvas. Changes nothing.
  std::optional<FillRegion> fillMask(std::int64_t x, std::int64_t y,
                                     const FillOptions& options) const;
  IRect bucketFill(std::int64_t x, std::int64_t y, const OmbrelColor& color,
                   const FillOptions& options, double opacity);
  IRect fillSelection(const OmbrelColor& color, double opacity);
  // From and to in canvas pixels; over the selection's bounds or the whole canvas.
  IRect gradientFill(PointF from, PointF to, GradientKind kind, const OmbrelColor& start,
                     const OmbrelColor& end, double opacity);
  // The coverage bytes of `count` pixels of canvas row y from x on, count being at most one
  // tile row; called from several threads at once.
  using CoverageRow = std::function<const std::uint8_t*(int x, int y, int count)>;
  // Paints the colour into the layer through the coverage and the selection, whatever the
  // layer's lock. Throws std::invalid_argument for a layer on another grid.
  IRect paintCoverage(Layer& layer, const IRect& rect, const OmbrelColor& color, double opacity,
                      const CoverageRow& coverage);
  // The path (canvas coordinates, y downward) filled and stroked into a buffer of its padded
  // box. None for a line width that is not finite or a box side outside 1 ... 39,999; throws
  // PixelSizeError, before allocating, for a box of more pixels than a canvas may have.
  static std::optional<PlacedBuffer> renderShape(const Path& path,
                                                 const std::optional<OmbrelColor>& fill,
                                                 const std::optional<OmbrelColor>& stroke,
                                                 double lineWidth, bool antialias);

  // Cuts the selected pixels (the content without a selection) out of the active layer.
  FloatingPtr liftFloating();
  // Draws the pixels through the transform into the layer they came from (or the active one).
  IRect placeFloating(const Floating& floating, const AffineTransform& transform);
  // Composites a premultiplied buffer with its top-left pixel at (x, y). Throws
  // std::invalid_argument for a layer on another grid.
  IRect stamp(const RGBABuffer& buffer, std::int64_t x, std::int64_t y, Layer& into, double opacity,
              bool useSelection);
  // The selected pixels of the active layer or of the composite. Changes nothing.
  std::optional<PlacedBuffer> copyPixels(bool merged) const;

  // Every layer rebuilt on a canvas of the new size (a side below 1 becomes 1) from its picture
  // placed through the transform (top-left pixel coordinates, y downward): copied pixel for
  // pixel when it maps pixels onto pixels, drawn otherwise (smooth: high interpolation). The
  // selection is dropped and every tile is dirty. Throws PixelSizeError beyond the pixel limits.
  void reshape(std::int64_t width, std::int64_t height, bool smooth,
               const AffineTransform& placement);
  // Draws the picture upright into a rectangle given in top-left coordinates.
  static void drawUpright(BitmapContext& context, const Image& image, const RectF& rect);
  void resizeImage(std::int64_t width, std::int64_t height);
  // Anchors 0, 0.5 and 1 keep the left (top) edge, centre, keep the right (bottom) edge.
  void resizeCanvas(std::int64_t width, std::int64_t height, double anchorX, double anchorY);
  // Nothing when the rectangle does not meet the canvas.
  void cropTo(const IRect& rect);
  // Clockwise on screen; the turn count is taken modulo 4 (-1 is one turn counterclockwise).
  void rotate(int quarterTurns);
  void flipCanvas(bool horizontal);

  // A digest of the canvas size and every layer's fingerprint, bottom up.
  std::uint64_t fingerprint() const;

  // Whole strokes: the points painted in order through one brush stroke on the layer (the
  // active layer when none is given), which must belong to this document. Returns the
  // rectangle the stroke touched, or (0, 0, 0, 0) for a locked layer or no points. Touched
  // tiles are marked dirty; no history step is recorded.
  IRect paintStroke(const std::vector<StrokePoint>& points, const BrushSettings& brush,
                    const OmbrelColor& color, const LayerPtr& layer, std::uint64_t seed);

 private:
  // Tests compare the kept count of history tiles with a fresh walk of the steps.
  friend struct OmbrelDocumentTestAccess;

  struct HistoryEntry {
    std::string name;
    State state;
  };

  // All fields take their initial values and the grid comes from the size as given.
  OmbrelDocument(const TileGrid& grid, double dpi);
  void appendEntry(const std::string& name);
  void dropOldestEntry();
  void dropNewestEntry();
  // Replaces the document's contents by the state and marks every tile dirty.
  void restore(const State& state, bool countsAsChange);

  TileGrid grid_;
  double dpi_;
  std::vector<LayerPtr> layers_;
  int activeIndex_ = 0;
  SelectionPtr selection_;
  OnionSkin onion_;
  std::set<int> dirtyTiles_;
  std::function<void()> onGridChange_;
  std::vector<HistoryEntry> history_;
  int cursor_ = 0;
  int maxUndoSteps_ = kDefaultMaxUndoSteps;
  std::int64_t maxUndoBytes_ = kDefaultMaxUndoBytes;
  std::int64_t changeCount_ = 0;
  // The distinct tiles of the states in history_, kept as steps come and go.
  DistinctTileCount historyTiles_;
};

}  // namespace lumatel
