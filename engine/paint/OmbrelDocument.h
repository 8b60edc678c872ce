// The painting engine's document: a canvas of one tile grid with a stack of raster layers
// (index 0 at the bottom), an active layer, an optional selection, onion-skin settings, the
// tiles whose display is out of date and a history of captured states. Operations never
// record history themselves; the caller commits a named step afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/TileGrid.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/Layer.h"
#include "engine/paint/LayerState.h"
#include "engine/paint/OnionSkin.h"
#include "engine/paint/Selection.h"
#include "engine/paint/StrokePoint.h"
#include "platform/foundation/Uuid.h"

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

  // The document as it is now, every present tile frozen first so that later writes copy.
  State captureState();
  // The history becomes one step "Open" holding the current state.
  void resetHistory();

  // A digest of the canvas size and every layer's fingerprint, bottom up.
  std::uint64_t fingerprint() const;

  // Whole strokes: the points painted in order through one brush stroke on the layer (the
  // active layer when none is given), which must belong to this document. Returns the
  // rectangle the stroke touched, or (0, 0, 0, 0) for a locked layer or no points. Touched
  // tiles are marked dirty; no history step is recorded.
  IRect paintStroke(const std::vector<StrokePoint>& points, const BrushSettings& brush,
                    const OmbrelColor& color, const LayerPtr& layer, std::uint64_t seed);

 private:
  struct HistoryEntry {
    std::string name;
    State state;
  };

  // All fields take their initial values and the grid comes from the size as given.
  OmbrelDocument(const TileGrid& grid, double dpi);
  void markAllDirty();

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
};

}  // namespace lumatel
