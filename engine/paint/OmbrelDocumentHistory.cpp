// The painting document's history: captures that freeze and share tiles, commits bounded by
// steps and by tile memory, undo, redo, revert, and the hand-over of dirty tiles.
#include <algorithm>

#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

OmbrelDocument::State OmbrelDocument::captureState() {
  State state{grid_, {}, activeIndex_, selection_, dpi_};
  state.layers.reserve(layers_.size());
  for (const LayerPtr& layer : layers_) {
    layer->tileSet().freeze();
    state.layers.push_back(layer->state());
  }
  return state;
}

void OmbrelDocument::appendEntry(const std::string& name) {
  HistoryEntry entry{name, captureState()};
  for (const LayerState& layer : entry.state.layers) historyTiles_.add(layer.tiles);
  history_.push_back(std::move(entry));
}

void OmbrelDocument::dropOldestEntry() {
  for (const LayerState& layer : history_.front().state.layers) historyTiles_.remove(layer.tiles);
  history_.erase(history_.begin());
  cursor_ = std::max(0, cursor_ - 1);
}

void OmbrelDocument::dropNewestEntry() {
  for (const LayerState& layer : history_.back().state.layers) historyTiles_.remove(layer.tiles);
  history_.pop_back();
}

void OmbrelDocument::resetHistory() {
  history_.clear();
  historyTiles_.clear();
  appendEntry("Open");
  cursor_ = 0;
}

void OmbrelDocument::commit(const std::string& name) {
  while (canRedo()) dropNewestEntry();
  appendEntry(name);
  cursor_ = static_cast<int>(history_.size()) - 1;
  ++changeCount_;
  const std::int64_t stepLimit = std::max<std::int64_t>(std::int64_t{maxUndoSteps_} + 1, 2);
  while (static_cast<std::int64_t>(history_.size()) > stepLimit) dropOldestEntry();
  // The byte limit holds at every length, so a few whole-canvas steps of a large picture cannot
  // exhaust memory; the current state and one step to undo always stay.
  while (history_.size() > 2 && historyBytes() > maxUndoBytes_) dropOldestEntry();
}

std::optional<std::string> OmbrelDocument::undoName() const {
  if (!canUndo()) return std::nullopt;
  return history_[static_cast<std::size_t>(cursor_)].name;
}

std::optional<std::string> OmbrelDocument::redoName() const {
  if (!canRedo()) return std::nullopt;
  return history_[static_cast<std::size_t>(cursor_) + 1].name;
}

void OmbrelDocument::undo() {
  if (!canUndo()) return;
  --cursor_;
  restore(history_[static_cast<std::size_t>(cursor_)].state, true);
}

void OmbrelDocument::redo() {
  if (!canRedo()) return;
  ++cursor_;
  restore(history_[static_cast<std::size_t>(cursor_)].state, true);
}

void OmbrelDocument::revertToLastCommit() {
  restore(history_[static_cast<std::size_t>(cursor_)].state, false);
}

void OmbrelDocument::restore(const State& state, bool countsAsChange) {
  const bool gridChanged = state.grid != grid_;
  grid_ = state.grid;
  dpi_ = state.dpi;
  // Fresh layer objects over the state's frozen tiles: whoever still holds an old layer keeps
  // it apart from the document.
  std::vector<LayerPtr> layers;
  layers.reserve(state.layers.size());
  for (const LayerState& layer : state.layers) layers.push_back(Layer::restored(layer, grid_));
  layers_ = std::move(layers);
  selection_ = state.selection;
  setActiveIndex(state.active);
  if (countsAsChange) ++changeCount_;
  if (gridChanged && onGridChange_) onGridChange_();
  markAllDirty();
}

std::vector<int> OmbrelDocument::takeDirtyTiles() {
  std::vector<int> tiles(dirtyTiles_.begin(), dirtyTiles_.end());
  dirtyTiles_.clear();
  return tiles;
}

}  // namespace lumatel
