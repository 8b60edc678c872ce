// One open layered picture: its tile grid, resolution, layer tree, active layer, selection,
// render cache, the tiles to redraw, and its history of named states with snapshots. A
// reference type held by std::shared_ptr; its fields are read and written on one thread.
// History states share frozen tiles with the live tree, so a step costs only the tiles that
// differ from the other steps.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBABuffer.h"
#include "engine/core/TileGrid.h"
#include "engine/document/DistinctTileCount.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/RenderCache.h"
#include "engine/paint/Selection.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelDocument {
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
  DistinctTileCount historyTiles_;
};

}  // namespace lumatel
