// Writing the native document file.
#include <chrono>

#include "engine/document/LayerNesting.h"
#include "engine/io/ImageExport.h"
#include "engine/io/LumatelFile.h"

namespace lumatel::LumatelFile {
namespace {

// The tile sets of the tree in blob order: each layer's pixels, its mask, then its children.
void gatherTileSets(const std::vector<LumatelLayer>& layers, int depth,
                    std::vector<const TileSet*>& sets) {
  for (const LumatelLayer& layer : layers) {
    if (depth > kMaxLayerDepth) {
      // Such a file could not be opened again.
      throw JsonEncodeError("groups are nested more than " + std::to_string(kMaxLayerDepth) +
                            " deep");
    }
    sets.push_back(layer.pixels ? &*layer.pixels : nullptr);
    sets.push_back(layer.mask ? &*layer.mask : nullptr);
    gatherTileSets(layer.children, depth + 1, sets);
  }
}

// The entry of a layer, taking its tile lists from the blob in the order gatherTileSets made.
LayerEntry entryOf(const LumatelLayer& layer, const TiledContainer::TileBlob& blob,
                   std::size_t& nextSet) {
  LayerEntry entry;
  entry.id = layer.id;
  entry.name = layer.name;
  entry.kind = std::string(rawValue(layer.kind));
  entry.opacity = layer.opacity;
  entry.fill = layer.fillOpacity;
  entry.blend = std::string(rawValue(layer.blendMode));
  entry.visible = layer.isVisible;
  entry.locked = layer.isLocked;
  entry.clipping = layer.isClipping;
  entry.maskEnabled = layer.maskEnabled;
  entry.expanded = layer.isExpanded;
  entry.pixels = blob.entries(nextSet++);
  entry.mask = blob.entries(nextSet++);
  entry.adjustment = layer.adjustment;
  entry.fillSpec = layer.fill;
  entry.text = layer.text;
  entry.shape = layer.shape;
  entry.effects = layer.effects;
  entry.children.reserve(layer.children.size());
  for (const LumatelLayer& child : layer.children) {
    entry.children.push_back(entryOf(child, blob, nextSet));
  }
  return entry;
}

// The manifest's text and the blob it describes, everything compressed and checked.
struct Prepared {
  TiledContainer::TileBlob blob;
  std::string manifest;
};

Prepared prepare(const Snapshot& snapshot) {
  std::vector<const TileSet*> sets;
  gatherTileSets(snapshot.layers, 1, sets);
  Prepared prepared{TiledContainer::TileBlob(sets), {}};

  Manifest manifest;
  manifest.width = snapshot.width;
  manifest.height = snapshot.height;
  manifest.dpi = snapshot.dpi;
  manifest.active = snapshot.active;
  std::size_t nextSet = 0;
  manifest.layers.reserve(snapshot.layers.size());
  for (const LumatelLayer& layer : snapshot.layers) {
    manifest.layers.push_back(entryOf(layer, prepared.blob, nextSet));
  }
  manifest.saved = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  if (std::optional<std::vector<std::uint8_t>> png = ImageExport::pngData(snapshot.preview, 72)) {
    manifest.thumbnail = prepared.blob.appendPicture(std::move(*png));
  }
  // A name that is not valid UTF-8 (from another program's file) is written with U+FFFD where
  // it breaks, since the reader refuses invalid text.
  prepared.manifest = manifest.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
  return prepared;
}

}  // namespace

TiledContainer::TileWork encode(const Snapshot& snapshot, ByteSink& sink) {
  const Prepared prepared = prepare(snapshot);
  TiledContainer::writeFile(sink, magic, prepared.manifest, prepared.blob);
  return prepared.blob.work();
}

std::vector<std::uint8_t> encode(const Snapshot& snapshot) {
  const Prepared prepared = prepare(snapshot);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(TiledContainer::fileSize(prepared.manifest, prepared.blob));
  VectorSink sink(bytes);
  TiledContainer::writeFile(sink, magic, prepared.manifest, prepared.blob);
  return bytes;
}

std::vector<std::uint8_t> encode(const LumatelDocument& document) {
  return encode(snapshot(document, true));
}

}  // namespace lumatel::LumatelFile
