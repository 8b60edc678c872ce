// One open layered picture: its tile grid, resolution, layer tree, active layer, selection,
// render cache, the tiles to redraw, and its history of named states with snapshots. A
// reference type held by std::shared_ptr (the painting operations lend it to the painting
// engine's host, which holds it too); its fields are read and written on one thread.
// History states share frozen tiles with the live tree, so a step costs only the tiles that
// differ from the other steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/AdjustmentType.h"
#include "engine/core/FilterCatalog.h"
#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileGrid.h"
#include "engine/document/FillSpec.h"
#include "engine/document/LayerPath.h"
#include "engine/document/LayerTileCount.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/RenderCache.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/GradientKind.h"
#include "engine/paint/Selection.h"
#include "engine/paint/StrokePoint.h"
#include "engine/tools/SmartFill.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace lumatel {

class TransformSession;

class LumatelDocument : public std::enable_shared_from_this<LumatelDocument> {
 public:
  using Date = std::chrono::system_clock::time_point;
  // Where the history reads the time; tests install their own.
  using Clock = std::function<Date()>;

  // The captured content of the document. Its layers share frozen tiles with the live tree
  // and with other states; the selection object is shared (a selection never changes).
  struct State {
    TileGrid grid;
    std::vector<LumatelLayer> layers;
    std::optional<Uuid> active;
    SelectionPtr selection;
    double dpi = 72;
  };

  // One undo step or snapshot. Items in the history and the snapshots never change.
  struct HistoryItem {
    Uuid id;
    std::string name;
    State state;
    Date date;
  };

  static constexpr int kDefaultMaxUndoSteps = 60;
  static constexpr std::int64_t kDefaultMaxUndoBytes = 2'000'000'000;
  // Commits under one key closer together than this merge into one step.
  static constexpr std::chrono::milliseconds kCoalesceWindow{2000};

  // A new picture of one layer: "Background", filled with the colour unless it is fully
  // transparent, or "Layer 1" without tiles when there is no colour. A side below 1 becomes 1;
  // throws PixelSizeError beyond the engine's pixel limits.
  explicit LumatelDocument(std::int64_t width, std::int64_t height, double dpi = 72,
                           std::optional<OmbrelColor> background = std::nullopt);
  // A document around decoded layers: an empty list gets one pixel layer "Layer 1"; without an
  // active id the top layer is active (a given id need not name a layer of the tree).
  LumatelDocument(std::int64_t width, std::int64_t height, double dpi,
                  std::vector<LumatelLayer> layers, std::optional<Uuid> active);
  // A document of one pixel layer holding the picture.
  LumatelDocument(const RGBABuffer& image, double dpi, std::string name);
  LumatelDocument(const LumatelDocument&) = delete;
  LumatelDocument& operator=(const LumatelDocument&) = delete;

  const TileGrid& grid() const { return grid_; }
  int width() const { return grid_.width(); }
  int height() const { return grid_.height(); }
  double dpi() const { return dpi_; }
  void setDpi(double dpi) { dpi_ = dpi; }

  // Bottom first; groups hold more in their children. Edits change the live tree only:
  // captured states hold their own lists.
  const std::vector<LumatelLayer>& layers() const { return layers_; }
  std::vector<LumatelLayer>& layers() { return layers_; }
  void setLayers(std::vector<LumatelLayer> layers) { layers_ = std::move(layers); }
  const std::optional<Uuid>& activeID() const { return activeID_; }
  void setActiveID(std::optional<Uuid> id) { activeID_ = id; }

  // None means everything is selectable. Setting it marks nothing dirty (the canvas draws the
  // selection, the renderer does not).
  const SelectionPtr& selection() const { return selection_; }
  void setSelection(SelectionPtr selection) { selection_ = std::move(selection); }
  // The canvas rectangle selected, nothing selected, or the selection's inverse (nothing when
  // it covered everything; without a selection nothing changes).
  void selectAll();
  void deselect();
  void invertSelection();

  // Layer tree lookups. A search is depth first, each layer before its children and a lower
  // sibling's subtree before a higher sibling; nothing is found for an id no layer has.
  std::optional<IndexPath> path(const Uuid& id) const;
  // The layer at a path found on the current tree; the reference lasts until the tree changes.
  // Throws std::out_of_range for an empty path or an index outside a list.
  const LumatelLayer& layer(const IndexPath& path) const;
  // A copy of the layer with the id.
  std::optional<LumatelLayer> layer(const std::optional<Uuid>& id) const;
  std::optional<LumatelLayer> activeLayer() const { return layer(activeID_); }
  std::optional<LayerContainer> container(const Uuid& id) const;
  // Runs the edit once, in place, on the list the parent path names (the document's list for
  // the empty path). The edit must not call back into the tree operations. Throws
  // std::out_of_range for a path that names no layer.
  void withSiblings(const IndexPath& parent,
                    const std::function<void(std::vector<LumatelLayer>&)>& edit);
  // Runs the edit once on the layer in place and then, when asked, raises its version (the key
  // of its cached effect raster); false, with nothing run, when no layer has the id. Marks
  // nothing dirty: the caller knows which tiles it changed.
  bool update(const Uuid& id, bool bumpVersion, const std::function<void(LumatelLayer&)>& edit);

  // The rows of the layers panel: top of the stack first, the children of expanded groups
  // after their group one level deeper.
  std::vector<LayerRow> rows() const;
  // Every layer, bottom first, each followed by its whole subtree.
  std::vector<LumatelLayer> allLayers() const;
  // The base, a space and the smallest number from 1 that no layer's name has taken; never
  // the bare base.
  std::string uniqueName(std::string_view base) const;

  // Puts the layer directly above the active one in its list, or at the top of the document's
  // list when asked not to or when no layer is active; it becomes active and every tile dirty.
  Uuid insert(LumatelLayer layer, bool aboveActive);
  // New layers above the active one, named from what they hold (a pixel layer "Layer N" unless
  // a name is given; text layers after their opening characters).
  Uuid addPixelLayer(std::optional<std::string> name = std::nullopt);
  Uuid addAdjustment(AdjustmentType type);
  Uuid addFill(const FillSpec& spec);
  Uuid addText(const TextSpec& spec);
  Uuid addShape(const ShapeSpec& spec);

  // Restructuring. Each change marks every tile dirty; a call that finds nothing to do changes
  // nothing, the active layer and the dirty tiles included. The tree is never left empty: it
  // then gets one empty pixel layer "Layer 1".
  //
  // The listed layers of the first id's list go, in their stacking order, into a new group
  // where the lowest of them stood; the group is active. Listed layers elsewhere stay.
  std::optional<Uuid> group(const std::vector<Uuid>& ids,
                            std::optional<std::string> name = std::nullopt);
  // The group's children take its place; the top child becomes active. Not a group: nothing.
  void ungroup(const Uuid& id);
  // A copy of the layer and its subtree with fresh ids, named "… copy", directly above it and
  // active; the two share frozen tiles until either is written.
  std::optional<Uuid> duplicate(const Uuid& id);
  // Removes the layer with its subtree. When the active layer went, the one below it in its
  // list becomes active (the new bottom when it was the bottom; the top of the document when
  // its list is now empty).
  void deleteLayer(const Uuid& id);
  // Moves the layer that many places up (down when negative) in its own list, clamped to it.
  void move(const Uuid& id, int steps);
  // Moves the layer to the top of the group's children (the group's version rises), or to the
  // top of the document's list without a group; it becomes active. Nothing when the target is
  // not a group of the tree or lies in the layer's own subtree.
  void move(const Uuid& id, const std::optional<Uuid>& group);

  // The raster a tool may write: the mask, or the pixels of a pixel layer; nothing for an
  // unknown id, a locked layer or a raster the layer lacks. A copy: the layer changes only when
  // setRaster stores it back, and frozen tiles are copied on their first write.
  std::optional<TileSet> editableRaster(const Uuid& id, bool mask) const;
  // Stores the raster as the layer's mask or pixels through update(), raising the version when
  // asked; neither the lock nor the kind is looked at, and nothing is marked dirty.
  void setRaster(const Uuid& id, bool mask, TileSet raster, bool version);

  // ---- Painting, fills and masks -----------------------------------------------------------
  // Painting and fills, through the painting engine on one layer's pixels or mask lent for the
  // call, stored back once with the version raised. A layer without that raster (an unknown
  // id, a locked layer, the pixels of a layer that is not a pixel layer, a missing mask) is
  // left as it was, with no tile dirty. On a mask a colour of luminance 0.5 or more reveals
  // and a darker one hides. Colour components and opacities are held to 0...1, NaN as 0. None
  // commits a history step. The document must be held by a std::shared_ptr: std::bad_weak_ptr
  // otherwise, before anything changes.
  //
  // The points in order through one brush stroke of seed 1, stored after every point; returns
  // its dirty rectangle, (0, 0, 0, 0) when nothing was painted or there are no points. Marks
  // the tiles it touched.
  IRect paintStroke(const std::vector<StrokePoint>& points, const BrushSettings& brush,
                    const OmbrelColor& color, const Uuid& layer, bool mask);
  // The selection (the canvas without one) painted with the colour at the opacity; on a mask a
  // light colour reveals the selection fully, whatever the opacity. Every tile dirty.
  void fill(const Uuid& layer, bool mask, const OmbrelColor& color, double opacity);
  // The paint bucket on the pixels: the region of the layer's own pixels around the seed within
  // the tolerance, grown by one pixel, painted opaque through the selection. The version rises
  // even when the seed lies off the canvas. Marks the tiles it painted.
  void bucket(const Uuid& layer, std::int64_t x, std::int64_t y, const OmbrelColor& color,
              std::int64_t tolerance, bool contiguous);
  // Pixels faded out by the selection (every tile dropped without one); on a mask the
  // selection hidden. Every tile dirty.
  void clear(const Uuid& layer, bool mask);
  // A two-colour gradient on the pixels, from and to in canvas pixels, over the selection.
  // Every tile dirty.
  void gradient(const Uuid& layer, PointF from, PointF to, GradientKind kind,
                const OmbrelColor& start, const OmbrelColor& end, double opacity);

  // Layer masks: alpha is the hidden amount, and every pixel written holds it in all four
  // bytes; tiles exist only where something is hidden. The lock is not looked at; none
  // commits a history step.
  //
  // A new mask on a layer of any kind, replacing any mask, switched on, version raised. Every
  // tile dirty, also for an unknown id.
  void addMask(const Uuid& id, NewMask how);
  // The mask removed (the switch kept), version raised. Every tile dirty, also for an unknown
  // id.
  void deleteMask(const Uuid& id);
  // Hidden amounts turned into 255 minus themselves, version raised, every tile dirty; nothing
  // without the layer or its mask.
  void invertMask(const Uuid& id);
  // The mask baked into a pixel layer's pixels (switched on or not) and removed, version
  // raised, every tile dirty; nothing for other kinds or without pixels or mask.
  void applyMask(const Uuid& id);
  // The selection replaced by what the mask shows (none when it hides everything); the layer
  // and the dirty tiles stay. Nothing without the layer or its mask.
  void selectMask(const Uuid& id);

  // ---- Filters and smart tools ------------------------------------------------------------
  // Each works on one layer's own pixels (or, for a filter, its mask) through editableRaster(),
  // so an unknown id, a locked layer or a raster the layer lacks changes nothing, and stores
  // the result back once with the version raised. The selection, when there is one, limits and
  // weighs what is written (a selection of another size read as cut or padded to the canvas).
  // None commits a history step.
  //
  // The catalogue filter on the whole canvas (a mask as its grey picture, white visible), so
  // blurs near the selection's edge draw on unselected pixels; written back by the selection's
  // coverage, or copied into every tile of the canvas without one. Every tile dirty. False,
  // with nothing changed, without the raster or when the filter cannot be made.
  bool applyFilter(const FilterDef& def, const FilterValues& values, const Uuid& layer, bool mask);
  // The selection becomes the alpha of the layer's content (pixels, or the rendered text, shape
  // or fill), replacing any selection; none when the content is fully transparent. Nothing for
  // an unknown id or a layer without content (adjustments, groups, a pixel layer without
  // pixels). The lock is not looked at; nothing is marked dirty.
  void selectLayerShape(const Uuid& id);
  // The selected area (bytes of 128 or more) rebuilt from the rest of the picture, written back
  // over the selection's bounds; every tile dirty. Nothing, with nothing changed, without a
  // selection of the canvas's size or when nothing could be filled.
  std::optional<SmartFill::Report> smartFill(const Uuid& layer);
  // The skin of the faces found on the layer smoothed at the strength (0...100), inside the
  // selection when there is one; every tile dirty. Returns the number of faces, 0 with nothing
  // changed when none is found; a strength of 0 still stores the layer. Throws the face
  // detector's VisionRequestError before anything changes.
  int smoothSkin(const Uuid& layer, double strength);
  // The red of one pupil inside the circle removed and darkened; returns the pixels changed.
  // Stores and marks the tiles under the circle's square only when a pixel changed.
  std::int64_t redEye(const Uuid& layer, PointF center, double radius);
  // Every pupil of the faces found on the layer corrected, left eye then right of each face,
  // with a radius of 0.32 of the eye's width (3 at least); each corrected eye is stored and its
  // tiles marked. Returns the number of eyes corrected. Throws the face detector's
  // VisionRequestError before anything changes.
  int autoRedEye(const Uuid& layer);

  // ---- Compositing layers into pixels ----------------------------------------------------
  // Each renders with the document's grid and cache. A call that finds nothing to do changes
  // nothing, the active layer and the dirty tiles included; the others mark every tile dirty.
  // The lock is not looked at.
  //
  // A text, shape, fill or group layer becomes a pixel layer that looks the same: its content
  // (with its effects, or a group's children composited) at its own fill opacity, fill opacity
  // 1 afterwards, effects off; opacity, mode, mask, clipping and visibility stay. Other kinds:
  // nothing.
  void rasterize(const Uuid& id);
  // The layer composited onto the one directly below it in its list, which becomes the merged
  // pixel layer (keeping its id, name and visibility) and is active; the upper layer goes.
  // Nothing for the bottom of a list or when the lower layer is hidden, a group or an
  // adjustment.
  void mergeDown(const Uuid& id);
  // The tree becomes one pixel layer "Background" holding the composite; it is active.
  void flattenImage();
  // A new pixel layer "Stamp N" holding the composite, on top of the document's list; active.
  Uuid stampVisible();
  // The canvas images of the listed tiles of the composite (indices outside the grid skipped).
  std::map<int, Image> tileImages(std::span<const int> tiles) const;
  // The whole composite at the canvas size as the canvas shows it (premultiplied, transparent
  // where nothing is drawn), rendered tile by tile in parallel. Only the render cache changes.
  RGBABuffer flattened() const;

  // ---- Image and canvas geometry -----------------------------------------------------------
  // Each rebuilds every raster of every layer (pixels and masks, through groups) on a new grid,
  // removes the selection, calls onGridChange, marks every tile of the new grid dirty and raises
  // every layer's version. Sides below 1 become 1; a size beyond the engine's pixel limits
  // throws PixelSizeError before anything changes.
  //
  // Resampled with high interpolation (the area of each new pixel averaged when shrinking);
  // text, shape and fill settings scaled with the picture.
  void resizeImage(std::int64_t width, std::int64_t height);
  // The picture unscaled, placed by the anchors (0 left or top, 0.5 centre, 1 right or bottom;
  // NaN counts as 0); what the new canvas adds is transparent and, in masks, hides nothing.
  void resizeCanvas(std::int64_t width, std::int64_t height, double anchorX, double anchorY);
  // Cropped to the rectangle's part on the canvas; nothing at all when none is left.
  void crop(const IRect& rect);
  // Clockwise as seen, by the count modulo 4 (nothing at all for a multiple of 4); text, shape
  // and fill layers are rasterized first.
  void rotate(std::int64_t quarterTurns);
  // Mirrored left to right or top to bottom; text, shape and fill layers rasterized first.
  void flip(bool horizontal);
  // Every text, shape and fill layer of the tree rasterized.
  void rasterizeAllVector();
  // The rebuild the geometry operations share: each raster's picture placed on a canvas of the
  // new size through the transform (top-left pixel coordinates, y downward), copied pixel for
  // pixel when it carries pixels onto pixels and drawn otherwise (smooth: high interpolation);
  // `vector` changes the settings of each text, shape and fill layer.
  void regrid(std::int64_t width, std::int64_t height, bool smooth,
              const AffineTransform& placement,
              const std::function<void(LumatelLayer&)>& vector = {});

  // ---- Transforms and moves ---------------------------------------------------------------
  // None commits a history step; previews are live changes that the next revert discards.
  //
  // A session lifting the layer's mask, or a pixel layer's pixels, out of the selection's bounds
  // (or the raster's content bounds without a selection) in free mode at the starting geometry.
  // Changes nothing, even when the layer's tiles are not frozen. Nothing for a raster
  // editableRaster does not give, an empty source, or a floating image that cannot be made.
  std::shared_ptr<TransformSession> beginTransform(const Uuid& id, bool mask) const;
  // The session's rendering as the layer's mask or pixels, the version left as it is; neither
  // kind nor lock is looked at. Every tile dirty, even when the layer has gone.
  void previewTransform(const TransformSession& session);
  // The same with the version raised, and the selection dropped.
  void applyTransform(const TransformSession& session);
  // Moves the layer and its descendants by whole pixels: pixels exactly (what leaves the canvas
  // is lost), text and shape positions, each layer's version + 1; masks stay. Nothing, no tile
  // dirty, for an unknown id or when the layer or any descendant is locked; else every tile
  // dirty.
  void offsetLayer(const Uuid& id, int dx, int dy);
  // Moves one layer value and its subtree as offsetLayer does, each version + 1; false, with
  // nothing changed, when the layer or a descendant is locked.
  static bool offsetTree(LumatelLayer& layer, int dx, int dy);
  // Shifts the positions of the layer's text and shape specifications; nothing else changes.
  static void offsetVector(LumatelLayer& layer, double dx, double dy);

  // Shared with every plan of this document; never replaced.
  RenderCache& cache() const { return cache_; }
  // Drops the render-cache entries of layers that are no longer in the tree. The history calls
  // it after every commit and restore; the render plan of the live tree calls it when built.
  // (A plan of a captured state must not: its layers are not the live ones.)
  void pruneCache() const;

  // Indices of the tiles whose rendering is out of date.
  const std::set<int>& dirtyTiles() const { return dirtyTiles_; }
  // Adds the tiles the canvas rectangle touches (clipped to the canvas).
  void markDirty(const IRect& rect);
  // Adds tile indices of this grid that another writer touched (the painting bridge).
  void markDirty(std::span<const int> tiles);
  // Every tile index of the grid.
  void markAllDirty();
  // The dirty tiles in ascending order; the set is left empty.
  std::vector<int> takeDirtyTiles();

  // Called after an operation replaces the grid (a restore of a state of another size).
  void setOnGridChange(std::function<void()> callback) { onGridChange_ = std::move(callback); }
  void setClock(Clock clock) { clock_ = std::move(clock); }

  // The document as it is now. Every tile of the tree is frozen first, so the next write to any
  // of them, by any holder, copies it; no pixel is copied here.
  State capture();
  // The history becomes one step "Open" holding capture(), with the cursor on it. Snapshots,
  // the change count and the coalescing key stay.
  void resetHistory();

  // The whole composite at the canvas size, as the canvas shows it; nothing when no image can
  // be made.
  std::optional<Image> flattenedImage() const;

  // A hash of the canvas size and every top-level layer's fingerprint, bottom up; the
  // resolution, selection, active layer and history do not enter it.
  std::uint64_t fingerprint() const;

  // History: the list of steps (oldest first, never empty), the cursor on the shown state and
  // the snapshots kept apart from it.
  const std::vector<HistoryItem>& history() const { return history_; }
  int cursor() const { return cursor_; }
  const std::vector<HistoryItem>& snapshots() const { return snapshots_; }
  int maxUndoSteps() const { return maxUndoSteps_; }
  void setMaxUndoSteps(int steps) { maxUndoSteps_ = steps; }
  std::int64_t maxUndoBytes() const { return maxUndoBytes_; }
  void setMaxUndoBytes(std::int64_t bytes) { maxUndoBytes_ = bytes; }
  // Rises with every commit, merge, undo, redo, jump and snapshot restore.
  std::int64_t changeCount() const { return changeCount_; }

  // Records the current state as a new step after the cursor; the redo steps are dropped and
  // the coalescing key is cleared.
  void commit(const std::string& name);
  // The same, but merges into the last step when it was committed under the same key and name
  // less than two seconds ago and is not the first step.
  void commit(const std::string& name, const std::string& coalesce);
  // Tile memory held by the states of all steps, each distinct tile counted once.
  std::int64_t historyBytes() const;

  bool canUndo() const { return cursor_ > 0; }
  bool canRedo() const { return cursor_ + 1 < static_cast<int>(history_.size()); }
  // The step an undo takes back, and the one a redo brings again.
  std::optional<std::string> undoName() const;
  std::optional<std::string> redoName() const;
  void undo();
  void redo();
  // Shows the step at the index; nothing outside the list or at the cursor.
  void jump(int index);
  // Throws away the edits made since the last commit, without counting a change.
  void revertToLastCommit();

  void takeSnapshot(const std::string& name);
  void deleteSnapshot(const Uuid& id);
  // Shows the snapshot's state and commits it as the step "Snapshot: " and its name.
  void restoreSnapshot(const Uuid& id);

 private:
  // Tests replace the grid as the geometry operations do.
  friend struct LumatelDocumentTestAccess;

  struct Coalesce {
    std::string key;
    Date time;
  };

  // The common start of every initialiser.
  LumatelDocument(const TileGrid& grid, double dpi);
  // The layers of a decoded document go in and the history starts.
  void adopt(std::vector<LumatelLayer> layers, std::optional<Uuid> active);

  // The layers composited as the canvas shows them, cut into a raster of the grid.
  TileSet compositeRaster(std::span<const LumatelLayer> layers) const;

  // The list a parent path names; throws std::out_of_range for a path outside the tree.
  std::vector<LumatelLayer>& siblings(const IndexPath& parent);
  // A deletion or an ungrouping that empties the tree leaves one empty pixel layer; true when
  // it was added.
  bool keepTreeNonEmpty();

  Date now() const;
  std::unordered_set<Uuid> layerIDs() const;
  void appendStep(const std::string& name, Date date);
  void dropOldestStep();
  void trim();
  void trimBytes();
  void restore(const State& state, bool counts);

  TileGrid grid_;
  double dpi_ = 72;
  std::vector<LumatelLayer> layers_;
  std::optional<Uuid> activeID_;
  SelectionPtr selection_;
  mutable RenderCache cache_;
  std::set<int> dirtyTiles_;
  std::function<void()> onGridChange_;
  std::vector<HistoryItem> history_;
  int cursor_ = 0;
  std::vector<HistoryItem> snapshots_;
  int maxUndoSteps_ = kDefaultMaxUndoSteps;
  std::int64_t maxUndoBytes_ = kDefaultMaxUndoBytes;
  std::int64_t changeCount_ = 0;
  std::optional<Coalesce> lastCoalesce_;
  Clock clock_;
  // The distinct tiles of the states in history_, kept as steps come and go.
  LayerTileCount historyTiles_;
};

}  // namespace lumatel
