// The history operations of the layered document: commits with coalescing, trimming by steps
// and by tile memory, undo, redo, jumps, reverts and snapshots.
#include <algorithm>

#include "engine/document/LumatelDocument.h"

namespace lumatel {

// Keeps the undo history as one line of whole document states, with a cursor on the current one. A
// commit cuts off the steps after the cursor, appends the captured state and trims from the front,
// while undo, redo and jumps move the cursor and copy a stored state back through restore. The
// tile tally must be told of every state that enters or leaves the history, because the byte limit
// is judged by it. Snapshots sit in a list of their own, outside both the tally and the trimming.
void LumatelDocument::appendStep(const std::string& name, Date date) {
  HistoryItem item{Uuid::random(), name, capture(), date};
  historyTiles_.add(item.state.layers);
  history_.push_back(std::move(item));
}

// Needs a history that is not empty. Erasing the front shifts the later steps down by one, so a
// cursor of 5 becomes 4 and still names the same state.
void LumatelDocument::dropOldestStep() {
  historyTiles_.remove(history_.front().state.layers);
  history_.erase(history_.begin());
  cursor_ = std::max(0, cursor_ - 1);
}

void LumatelDocument::commit(const std::string& name) {
  const Date date = now();
  // With five steps and the cursor at 2, steps 4 and 3 go and the new one lands at index 3.
  while (cursor_ + 1 < static_cast<int>(history_.size())) {
    historyTiles_.remove(history_.back().state.layers);
    history_.pop_back();
  }
  appendStep(name, date);
  cursor_ = static_cast<int>(history_.size()) - 1;
  ++changeCount_;
  lastCoalesce_.reset();
  trim();
  pruneCache();
}

void LumatelDocument::commit(const std::string& name, const std::string& coalesce) {
  const Date date = now();
  // The time is renewed at each merge, so a long run keeps merging while its gaps stay below the
  // window. Step 0 never takes a merge, since undo needs it as the state to go back to.
  const bool merges = lastCoalesce_ && lastCoalesce_->key == coalesce &&
                      date - lastCoalesce_->time < kCoalesceWindow && cursor_ > 0 &&
                      cursor_ + 1 == static_cast<int>(history_.size()) &&
                      history_[static_cast<std::size_t>(cursor_)].name == name;
  if (!merges) {
    commit(name);
    lastCoalesce_ = Coalesce{coalesce, date};
    return;
  }
  HistoryItem& last = history_[static_cast<std::size_t>(cursor_)];
  HistoryItem merged{Uuid::random(), name, capture(), date};
  // Counted before the old state goes, so tiles the two share never leave the count.
  historyTiles_.add(merged.state.layers);
  historyTiles_.remove(last.state.layers);
  last = std::move(merged);
  ++changeCount_;
  lastCoalesce_ = Coalesce{coalesce, date};
  // A merged state may hold more tiles than the one it replaced.
  trimBytes();
  pruneCache();
}

void LumatelDocument::trim() {
  // One entry more than the step limit, as the oldest is only a starting state: 50 steps keep 51
  // entries. A limit of zero or less still keeps two.
  const std::int64_t limit = std::max<std::int64_t>(std::int64_t{maxUndoSteps_} + 1, 2);
  while (static_cast<std::int64_t>(history_.size()) > limit) dropOldestStep();
  trimBytes();
}

// Applies at every history length, so a few whole-canvas steps of a large picture cannot
// exhaust memory; the two newest steps always stay.
void LumatelDocument::trimBytes() {
  while (history_.size() > 2 && historyBytes() > maxUndoBytes_) dropOldestStep();
}

std::int64_t LumatelDocument::historyBytes() const { return historyTiles_.bytes(); }

std::optional<std::string> LumatelDocument::undoName() const {
  if (cursor_ < 1) return std::nullopt;
  return history_[static_cast<std::size_t>(cursor_)].name;
}

std::optional<std::string> LumatelDocument::redoName() const {
  if (!canRedo()) return std::nullopt;
  return history_[static_cast<std::size_t>(cursor_) + 1].name;
}

void LumatelDocument::undo() {
  if (canUndo()) jump(cursor_ - 1);
}

void LumatelDocument::redo() {
  if (canRedo()) jump(cursor_ + 1);
}

void LumatelDocument::jump(int index) {
  if (index < 0 || index >= static_cast<int>(history_.size()) || index == cursor_) return;
  cursor_ = index;
  restore(history_[static_cast<std::size_t>(index)].state, true);
}

void LumatelDocument::revertToLastCommit() {
  // Discards uncommitted edits; passing false leaves the change count and the coalescing run as
  // they were.
  restore(history_[static_cast<std::size_t>(cursor_)].state, false);
}

void LumatelDocument::restore(const State& state, bool counts) {
  // Compared before the grid is overwritten; the callback waits until the other fields are
  // restored too.
  const bool gridChanged = state.grid != grid_;
  grid_ = state.grid;
  layers_ = state.layers;
  activeID_ = state.active;
  selection_ = state.selection;
  dpi_ = state.dpi;
  if (counts) {
    ++changeCount_;
    lastCoalesce_.reset();
  }
  if (gridChanged && onGridChange_) onGridChange_();
  markAllDirty();
  pruneCache();
}

void LumatelDocument::takeSnapshot(const std::string& name) {
  snapshots_.push_back(HistoryItem{Uuid::random(), name, capture(), now()});
}

void LumatelDocument::deleteSnapshot(const Uuid& id) {
  std::erase_if(snapshots_, [&](const HistoryItem& item) { return item.id == id; });
}

void LumatelDocument::restoreSnapshot(const Uuid& id) {
  const auto found = std::find_if(snapshots_.begin(), snapshots_.end(),
                                  [&](const HistoryItem& item) { return item.id == id; });
  if (found == snapshots_.end()) return;
  const std::string name = "Snapshot: " + found->name;
  // The cursor has not moved, so the commit adds the restored state after the current step, and
  // undo leads back to that step.
  restore(found->state, true);
  commit(name);
}

}  // namespace lumatel
