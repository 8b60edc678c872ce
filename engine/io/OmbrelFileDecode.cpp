// Reading the sibling document file.
#include <algorithm>
#include <new>

#include "engine/core/ByteConversion.h"
#include "engine/io/OmbrelFile.h"

namespace lumatel::OmbrelFile {
namespace {

// Container faults become OmbrelFileError, the type info() and thumbnail() catch. The damaged case
// leaves the switch for the last throw, which keeps the fault's detail and makes sure the function
// never returns.
[[noreturn]] void rethrow(const TiledContainer::Fault& fault) {
  switch (fault.kind) {
    case TiledContainer::Fault::Kind::notThisFile:
      throw OmbrelFileError::notOmbrelFile();
    case TiledContainer::Fault::Kind::tooLarge:
      throw OmbrelFileError::tooLarge();
    case TiledContainer::Fault::Kind::damaged:
      break;
  }
  throw OmbrelFileError::damaged(fault.detail);
}

// The stored index brought inside the list; 0 without layers.
int activeIndex(std::int64_t stored, std::size_t count) {
  // Without this return the upper bound below would be -1, less than the lower bound 0, which
  // std::clamp does not allow.
  if (count == 0) return 0;
  // Clamped in 64 bits before narrowing, so a huge stored index cannot wrap. With three layers, -1
  // gives 0 and 7 gives 2.
  return static_cast<int>(
      std::clamp<std::int64_t>(stored, 0, static_cast<std::int64_t>(count) - 1));
}

}  // namespace

std::pair<Manifest, std::int64_t> manifest(std::span<const std::uint8_t> data) {
  try {
    return TiledContainer::readManifest<Manifest>(data, magic);
  } catch (const TiledContainer::Fault& fault) {
    rethrow(fault);
  }
}

std::shared_ptr<OmbrelDocument> decode(std::span<const std::uint8_t> data) {
  PlaneBudget budget;
  return decode(data, budget);
}

std::shared_ptr<OmbrelDocument> decode(std::span<const std::uint8_t> data, PlaneBudget& budget) {
  // manifest() has already translated its faults, so it stands outside the try below.
  const auto [stored, blobStart] = manifest(data);
  TileGrid grid;
  std::vector<TileSet> sets;
  try {
    grid = TiledContainer::canvasGrid(stored.width, stored.height);
    std::vector<const std::vector<TileEntry>*> lists;
    lists.reserve(stored.layers.size());
    // The pointers lead into stored.layers, which must not change until the tiles are read. One
    // list per layer, in order, is what lets sets[k] below belong to layer k.
    for (const LayerEntry& entry : stored.layers) lists.push_back(&entry.tiles);
    sets =
        TiledContainer::readTileLists(*InputBytes::borrowed(data), blobStart, grid, lists, budget);
  } catch (const TiledContainer::Fault& fault) {
    rethrow(fault);
  }

  std::vector<LayerPtr> layers;
  layers.reserve(stored.layers.size());
  for (std::size_t k = 0; k < stored.layers.size(); ++k) {
    const LayerEntry& entry = stored.layers[k];
    auto layer = std::make_shared<Layer>(entry.name, grid, entry.id);
    layer->opacity = clampUnit(entry.opacity);
    // The manifest keeps the mode as text, so a name this build does not know is first met here
    // and falls back to normal instead of failing the file.
    layer->blendMode = enumFromRawValue<BlendMode>(entry.blend).value_or(BlendMode::normal);
    layer->isVisible = entry.visible;
    layer->isLocked = entry.locked;
    layer->alphaLocked = entry.alphaLocked;
    layer->isClipping = entry.clipping;
    layer->setTiles(sets[k].tiles());
    layers.push_back(std::move(layer));
  }
  const int active = activeIndex(stored.active, layers.size());
  const double dpi = stored.dpi > 0 ? stored.dpi : 72;
  auto document =
      std::make_shared<OmbrelDocument>(stored.width, stored.height, dpi, std::move(layers), active);
  // A file without onion settings gets the default ones.
  document->setOnion(stored.onion.value_or(OnionSkin{}));
  return document;
}

std::optional<Info> info(std::span<const std::uint8_t> data) {
  try {
    const auto [stored, blobStart] = manifest(data);
    // The numbers are passed on as stored; the canvas check sits in decode(), so a size reported
    // here may still be refused there.
    return Info{stored.width, stored.height, static_cast<std::int64_t>(stored.layers.size())};
  } catch (const OmbrelFileError&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    // Running out of memory while the manifest is read also counts as nothing to report.
    return std::nullopt;
  }
}

std::optional<Image> thumbnail(std::span<const std::uint8_t> data) {
  try {
    const auto [stored, blobStart] = manifest(data);
    if (!stored.thumbnail) return std::nullopt;
    // The entry is resolved against the blob's start, and no layer tile is read on the way.
    return TiledContainer::readPicture(data, blobStart, *stored.thumbnail);
  } catch (const OmbrelFileError&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace lumatel::OmbrelFile
