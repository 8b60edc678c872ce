// Writing the sibling document file.
#include <chrono>

#include "engine/core/Compositor.h"
#include "engine/io/ImageExport.h"
#include "engine/io/OmbrelFile.h"

namespace lumatel::OmbrelFile {
namespace {

// The composite of every layer as it is set, without the onion skin, shrunk to the side.
std::optional<std::vector<std::uint8_t>> thumbnailPNG(const DocumentSnapshot& snapshot, int side) {
  // A side of 0 or less is thus a way to ask for a file without a thumbnail.
  if (side < 1) return std::nullopt;
  std::vector<CompositeInput> inputs;
  inputs.reserve(snapshot.layers.size());
  for (const LayerState& layer : snapshot.layers) {
    inputs.emplace_back(layer.tiles, static_cast<float>(layer.opacity), layer.blendMode,
                        layer.isClipping, layer.isVisible);
  }
  const std::optional<Image> image = Compositor::flatten(inputs, snapshot.grid).makeCGImage();
  if (!image) return std::nullopt;
  return ImageExport::pngData(ImageExport::scaled(*image, side), 72);
}

}  // namespace

// Taking the snapshot first means that everything below works from one fixed state of the
// document.
std::vector<std::uint8_t> encode(OmbrelDocument& document) {
  return encode(document.snapshot(), thumbnailSide);
}

std::vector<std::uint8_t> encode(const DocumentSnapshot& snapshot, int side) {
  std::vector<TileSet> sets;
  sets.reserve(snapshot.layers.size());
  for (const LayerState& layer : snapshot.layers) sets.emplace_back(snapshot.grid, layer.tiles);
  std::vector<const TileSet*> setPointers;
  // Taken only after the list of sets is complete, since growing it could move the sets and leave
  // these pointers dangling.
  for (const TileSet& set : sets) setPointers.push_back(&set);
  // The blob comes before the manifest because the manifest lists the blob's tile entries. Sets
  // and layers share one order, so entries(k) belongs to layer k.
  TiledContainer::TileBlob blob(setPointers);

  Manifest manifest;
  manifest.width = snapshot.grid.width();
  manifest.height = snapshot.grid.height();
  manifest.dpi = snapshot.dpi;
  manifest.active = snapshot.active;
  manifest.layers.reserve(snapshot.layers.size());
  for (std::size_t k = 0; k < snapshot.layers.size(); ++k) {
    const LayerState& layer = snapshot.layers[k];
    LayerEntry entry;
    entry.id = layer.id;
    entry.name = layer.name;
    entry.opacity = layer.opacity;
    // Stored as the mode's raw text, which decode() turns back with enumFromRawValue.
    entry.blend = std::string(rawValue(layer.blendMode));
    entry.visible = layer.isVisible;
    entry.locked = layer.isLocked;
    entry.alphaLocked = layer.alphaLocked;
    entry.clipping = layer.isClipping;
    entry.tiles = *blob.entries(k);
    manifest.layers.push_back(std::move(entry));
  }
  manifest.onion = snapshot.onion;
  // Cut to whole seconds, the finest step the manifest's date can hold.
  manifest.saved = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  if (std::optional<std::vector<std::uint8_t>> png = thumbnailPNG(snapshot, side)) {
    // Must happen before the manifest is turned into text, or the file would carry a picture that
    // no entry points to. Without a picture the key is left out.
    manifest.thumbnail = blob.appendPicture(std::move(*png));
  }
  // A name that is not valid UTF-8 is written with U+FFFD where it breaks, since the reader
  // refuses invalid text.
  const std::string text = manifest.toJson().dump(-1, ' ', false, Json::error_handler_t::replace);

  std::vector<std::uint8_t> bytes;
  // The size depends on the final text and blob, so neither may change from here on. Reserving it
  // spares the sink repeated growth.
  bytes.reserve(TiledContainer::fileSize(text, blob));
  VectorSink sink(bytes);
  TiledContainer::writeFile(sink, magic, text, blob);
  return bytes;
}

}  // namespace lumatel::OmbrelFile
