// The undo and redo group: three named steps undone and redone, History jumps, six quick
// opacity changes merged into one step, and a snapshot taken, restored and the restore undone.
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"
#include "engine/paint/BrushLibrary.h"
#include "engine/paint/StrokePoint.h"

namespace lumatel::LumatelSelfTest {

// All checks share one document and its history, so each block relies on the position the block
// before it left.
void undoRedo(STest& t) {
  auto doc = std::make_shared<LumatelDocument>(120, 80, 72, OmbrelColor::white);
  const std::uint64_t start = doc->fingerprint();

  const Uuid layerID = doc->addPixelLayer();
  doc->commit("New Layer");
  std::optional<BrushSettings> brush = BrushLibrary::named("Hard Round");
  if (!brush) throw std::runtime_error("the built-in brush \"Hard Round\" is missing");
  brush->size = 8;
  const std::vector<StrokePoint> stroke{{10, 10, 1, 0, 0, 0}, {100, 60, 1, 0, 0, 0}};
  doc->paintStroke(stroke, *brush, OmbrelColor::black, layerID, false);
  doc->commit("Brush");
  doc->addAdjustment(AdjustmentType::invert);
  doc->commit("Invert");
  const std::uint64_t end = doc->fingerprint();

  for (int i = 0; i < 3; ++i) doc->undo();
  t.check(doc->fingerprint() == start, "Three undos return to the start");
  t.check(doc->cursor() <= 0 && doc->redoName() == "New Layer",
          "Nothing left to undo; Redo offers \"New Layer\"");
  for (int i = 0; i < 3; ++i) doc->redo();
  t.check(doc->fingerprint() == end, "Three redos return to the end exactly");

  // Position 0 is the starting state, so 1 is the state just after "New Layer": the background and
  // the empty layer, without the Invert adjustment.
  doc->jump(1);
  t.check(doc->allLayers().size() == 2 && doc->canRedo(),
          "History panel: jumping to step 2 shows that state, later steps stay available");
  doc->jump(3);
  t.check(doc->fingerprint() == end, "…and jumping forward again restores the latest state");

  // Counted at the newest step, after the jump to 3, so that no later steps are waiting when the
  // next commit comes.
  const std::size_t stepsBefore = doc->history().size();
  for (int k = 1; k <= 6; ++k) {
    // Opacity goes from 0.9 down to 0.4. The commits share the key "op", which is what should
    // merge them into one step.
    doc->update(layerID, true, [k](LumatelLayer& layer) { layer.opacity = 1 + k * (-0.1); });
    doc->commit("Opacity", "op");
  }
  // Signed, so that a history that shrank shows as a negative number.
  const long added = static_cast<long>(doc->history().size()) - static_cast<long>(stepsBefore);
  t.check(added == 1, "A slider drag (6 changes) is ONE undo step (" + std::to_string(added) + ")");
  doc->undo();
  const std::optional<LumatelLayer> undone = doc->layer(layerID);
  // Unmerged steps would leave 0.5 here, the fifth change, instead of 1.
  t.check(undone && std::abs(undone->opacity - 1) < 0.001,
          "…so one Undo puts the slider back where it started");

  doc->takeSnapshot("Before blur");
  const std::uint64_t snapped = doc->fingerprint();
  // Makes the document differ from the snapshot; otherwise the restore check would pass without
  // any restore.
  doc->update(layerID, true, [](LumatelLayer& layer) { layer.isVisible = false; });
  doc->commit("Hide");
  // front() on an empty list is undefined, so the restore runs only when a snapshot exists, and
  // both checks below require it.
  const bool restored = !doc->snapshots().empty();
  if (restored) doc->restoreSnapshot(doc->snapshots().front().id);
  t.check(restored && doc->fingerprint() == snapped,
          "Snapshot restore brings the saved state back");
  // Takes back the restore alone, so the document should be at the "Hide" step again.
  doc->undo();
  const std::optional<LumatelLayer> hidden = doc->layer(layerID);
  t.check(restored && hidden && !hidden->isVisible,
          "…and restoring a snapshot can itself be undone");
}

}  // namespace lumatel::LumatelSelfTest
