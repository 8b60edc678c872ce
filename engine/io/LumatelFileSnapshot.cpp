// Snapshots of a document for saving, with their preview.
#include "engine/io/LumatelFile.h"
#include "engine/io/PreviewRender.h"

namespace lumatel::LumatelFile {
namespace {

bool containsLayer(const std::vector<LumatelLayer>& layers, const Uuid& id) {
  for (const LumatelLayer& layer : layers) {
    if (layer.id == id || containsLayer(layer.children, id)) return true;
  }
  return false;
}

Snapshot snapshotOf(const LumatelDocument::State& state, bool preview, RenderCache& cache) {
  // A captured state is frozen already; freezing again keeps the promise for any state given.
  for (const LumatelLayer& layer : state.layers) layer.freezeAll();
  Snapshot snapshot{state.grid.width(), state.grid.height(), state.dpi,
                    state.layers,       state.active,        std::nullopt};
  if (preview) snapshot.preview = renderPreview(state.layers, state.grid, cache, previewSide);
  return snapshot;
}

}  // namespace

Snapshot snapshot(const LumatelDocument& document, bool preview) {
  const LumatelDocument::State& state =
      document.history().at(static_cast<std::size_t>(document.cursor())).state;
  Snapshot snapshot = snapshotOf(state, preview, document.cache());
  if (document.activeID() && containsLayer(state.layers, *document.activeID())) {
    snapshot.active = document.activeID();
  }
  return snapshot;
}

Snapshot snapshot(const LumatelDocument::State& state, bool preview) {
  RenderCache cache;
  return snapshotOf(state, preview, cache);
}

}  // namespace lumatel::LumatelFile
