// Reading the native document file.
#include <algorithm>
#include <new>
#include <unordered_set>

#include "engine/io/LumatelFile.h"

namespace lumatel::LumatelFile {
namespace {

// Turns the container's faults into this format's errors; only damage carries the fault's detail
// along. That case breaks out to the throw after the switch, so a kind the switch does not list
// ends there too and the function never returns.
[[noreturn]] void rethrow(const TiledContainer::Fault& fault) {
  switch (fault.kind) {
    case TiledContainer::Fault::Kind::notThisFile:
      throw LumatelFileError::notLumatelFile();
    case TiledContainer::Fault::Kind::tooLarge:
      throw LumatelFileError::tooLarge();
    case TiledContainer::Fault::Kind::damaged:
      break;
  }
  throw LumatelFileError::damaged(fault.detail);
}

// A kind name that is not recognised counts as pixel. layerOf falls back the same way, so the
// empty rasters charged to the budget are the ones it later creates.
bool isPixelKind(const LayerEntry& entry) {
  return enumFromRawValue<LumatelLayerKind>(entry.kind).value_or(LumatelLayerKind::pixel) ==
         LumatelLayerKind::pixel;
}

// The tile lists of the tree in reading order (pixels, mask, children), and the budget for the
// empty rasters that pixel layers without a list receive.
void gatherTileLists(const std::vector<LayerEntry>& entries, const TileGrid& grid,
                     PlaneBudget& budget, std::vector<const std::vector<TileEntry>*>& lists) {
  for (const LayerEntry& entry : entries) {
    if (entry.pixels) {
      // These are pointers into the entries, so the manifest must stay alive and unmoved until the
      // lists have been read.
      lists.push_back(&*entry.pixels);
    } else if (isPixelKind(entry)) {
      TiledContainer::spendTileSet(budget, grid, 0);
    }
    if (entry.mask) lists.push_back(&*entry.mask);
    // layerOf takes the sets by position, so its order must match this one. A group with a mask
    // and one pixel child gives [group mask, child pixels]: layerOf takes set 0 as the mask and
    // set 1 for the child. Reordering one side alone would hand tiles to the wrong layer.
    gatherTileLists(entry.children, grid, budget, lists);
  }
}

struct LayerReader {
  const TileGrid& grid;
  std::vector<TileSet>& sets;
  // Position of the next set not yet taken. It only moves forward, since layerOf moves each set
  // out and leaves nothing to read twice.
  std::size_t nextSet = 0;
  std::unordered_set<Uuid> seen;

  LumatelLayer layerOf(const LayerEntry& entry) {
    // Two layers of one document never share an id: a repeat gets a fresh one, so the active
    // id keeps naming the first.
    const Uuid id = seen.insert(entry.id).second ? entry.id : fresh();
    LumatelLayer layer(
        id, entry.name,
        enumFromRawValue<LumatelLayerKind>(entry.kind).value_or(LumatelLayerKind::pixel));
    // Parsing does not check the range, so it is enforced here: a stored 1.7 becomes 1 and -0.2
    // becomes 0.
    layer.opacity = std::clamp(entry.opacity, 0.0, 1.0);
    layer.fillOpacity = std::clamp(entry.fill, 0.0, 1.0);
    layer.blendMode = enumFromRawValue<BlendMode>(entry.blend).value_or(BlendMode::normal);
    layer.isVisible = entry.visible;
    layer.isLocked = entry.locked;
    layer.isClipping = entry.clipping;
    layer.maskEnabled = entry.maskEnabled;
    layer.isExpanded = entry.expanded;
    if (entry.pixels) {
      layer.pixels = std::move(sets[nextSet++]);
    } else if (layer.kind == LumatelLayerKind::pixel) {
      // A pixel layer stored without a list still gets a raster, while other kinds stay without
      // one and take nothing from the sets.
      layer.pixels = TileSet(grid);
    }
    if (entry.mask) layer.mask = std::move(sets[nextSet++]);
    layer.adjustment = entry.adjustment;
    layer.fill = entry.fillSpec;
    layer.text = entry.text;
    layer.shape = entry.shape;
    layer.effects = entry.effects;
    layer.children.reserve(entry.children.size());
    for (const LayerEntry& child : entry.children) layer.children.push_back(layerOf(child));
    return layer;
  }

  // The new id goes into the set as well, so a later entry that happens to store the same id is
  // the one replaced.
  Uuid fresh() {
    Uuid id = Uuid::random();
    while (!seen.insert(id).second) id = Uuid::random();
    return id;
  }
};

}  // namespace

bool isLumatelFile(std::span<const std::uint8_t> data) {
  return TiledContainer::hasMagic(data, magic);
}

std::pair<Manifest, std::int64_t> manifest(std::span<const std::uint8_t> data) {
  try {
    return TiledContainer::readManifest<Manifest>(data, magic);
  } catch (const TiledContainer::Fault& fault) {
    rethrow(fault);
  }
}

std::shared_ptr<LumatelDocument> decode(std::span<const std::uint8_t> data) {
  PlaneBudget budget;
  return decode(data, budget);
}

std::shared_ptr<LumatelDocument> decode(std::span<const std::uint8_t> data, PlaneBudget& budget) {
  return decode(*InputBytes::borrowed(data), budget);
}

std::shared_ptr<LumatelDocument> decode(const std::filesystem::path& file) {
  PlaneBudget budget;
  return decode(*InputBytes::mapped(OpenFile::open(file)), budget);
}

std::shared_ptr<LumatelDocument> decode(const InputBytes& data, PlaneBudget& budget) {
  // The call translates its own faults and so stands outside the try below.
  const auto [stored, blobStart] = manifest(data.bytes());
  // The manifest is parsed: only the tiles are read from here on, each once.
  data.release(0, blobStart);
  std::vector<TileSet> sets;
  TileGrid grid;
  try {
    grid = TiledContainer::canvasGrid(stored.width, stored.height);
    std::vector<const std::vector<TileEntry>*> lists;
    gatherTileLists(stored.layers, grid, budget, lists);
    sets = TiledContainer::readTileLists(data, blobStart, grid, lists, budget);
  } catch (const TiledContainer::Fault& fault) {
    rethrow(fault);
  }
  LayerReader reader{grid, sets, 0, {}};
  std::vector<LumatelLayer> layers;
  layers.reserve(stored.layers.size());
  for (const LayerEntry& entry : stored.layers) layers.push_back(reader.layerOf(entry));
  // Zero, a negative number and NaN all fail the comparison and give 72.
  const double dpi = stored.dpi > 0 ? stored.dpi : 72;
  return std::make_shared<LumatelDocument>(stored.width, stored.height, dpi, std::move(layers),
                                           stored.active);
}

// Reads the manifest and one picture, no layer tiles. A manifest that cannot be read or memory
// running out gives the same empty result as a file stored without a thumbnail, so a caller cannot
// tell them apart.
std::optional<Image> thumbnail(std::span<const std::uint8_t> data) {
  try {
    const auto [stored, blobStart] = manifest(data);
    if (!stored.thumbnail) return std::nullopt;
    return TiledContainer::readPicture(data, blobStart, *stored.thumbnail);
  } catch (const LumatelFileError&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace lumatel::LumatelFile
