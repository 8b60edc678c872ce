// Reading any layered PSD file as a sibling document, on the parser and channel decoders the
// layered reader uses.
#include <string>
#include <utility>

#include "engine/io/BEReader.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/io/PSDParser.h"
#include "engine/io/PSDRasterDecode.h"
#include "engine/io/TiledContainer.h"

namespace lumatel::PSDFile {
namespace {

// Gives null for a channel the record does not have. The pointer leads into the record, so
// file.records must stay as it is while jobs use it.
const ChannelRows* planeOf(const LayerRecord& record, int id) {
  const auto& plane = record.plane(id);
  return plane ? &*plane : nullptr;
}

LayerPtr layerOf(const LayerRecord& record, const TileGrid& grid, std::size_t made) {
  std::string name = record.name;
  // `made` counts the layers made so far, not the records, so dividers leave no gaps: an unnamed
  // third layer becomes "Layer 3".
  if (name.empty()) name = "Layer " + std::to_string(made + 1);
  auto layer = std::make_shared<Layer>(std::move(name), grid);
  // Maps the byte onto 0...1: 255 gives exactly 1, and 128 about 0.502.
  layer->opacity = record.opacity / 255.0;
  layer->blendMode = blendModeFromPSD(record.key);
  layer->isClipping = record.clip != 0;
  layer->isVisible = (record.flags & kHiddenFlag) == 0;
  layer->alphaLocked = (record.flags & kAlphaLockedFlag) != 0;
  return layer;
}

}  // namespace

std::shared_ptr<OmbrelDocument> read(std::vector<std::uint8_t> data) {
  PlaneBudget budget;
  return read(std::move(data), budget);
}

std::shared_ptr<OmbrelDocument> read(std::vector<std::uint8_t> data, PlaneBudget& budget) {
  BEReader reader(std::move(data));
  ParsedFile file = parse(reader, Dialect::sibling);
  const TileGrid grid(file.width, file.height);
  // Channel errors come out here, before any budget is spent or layer made.
  throwFirstChannelError(reader.input(), file, grid);

  // Group and divider records make no layer; every other record makes one, its pixels decoded
  // afterwards into a raster of its own.
  std::vector<LayerPtr> layers;
  std::vector<TileSet> rasters;
  std::vector<RasterJob> jobs;
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const LayerRecord& record = file.records[i];
    if (record.isSection) continue;
    // The layer's grid of tiles and the raster its pixels are decoded into.
    TiledContainer::spendTileSet(budget, grid, 0);
    TiledContainer::spendTileSet(budget, grid, 0);
    layers.push_back(layerOf(record, grid, layers.size()));
    rasters.emplace_back(grid);
  }
  // A second pass is needed because the jobs keep pointers into rasters; adding to that vector
  // while jobs exist could move its elements.
  std::size_t next = 0;
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    const LayerRecord& record = file.records[i];
    if (record.isSection) continue;
    // `next` advances only for records that are not sections, the same test as in the first pass,
    // which keeps rasters and layers in step.
    TileSet& raster = rasters[next++];
    // A record with an empty rectangle or without its colour planes gets no job, and its layer
    // stays transparent.
    if (record.width() > 0 && record.height() > 0 && record.hasColorPlanes()) {
      jobs.push_back({static_cast<std::int64_t>(i),
                      ColorRaster{planeOf(record, 0), planeOf(record, 1), planeOf(record, 2),
                                  planeOf(record, -1)},
                      &raster});
    }
  }
  FirstError errors;
  decodeRasters(reader.input(), jobs, grid, budget, errors);
  // Thrown before any tiles are handed over, so a failed raster ends the read and no partly filled
  // document is returned.
  errors.rethrow();
  for (std::size_t k = 0; k < layers.size(); ++k) layers[k]->setTiles(rasters[k].tiles());

  // Reached for a file with no records and for one that holds only groups and dividers; the merged
  // picture is decoded in this case alone.
  if (layers.empty()) {
    auto background = std::make_shared<Layer>("Background", grid);
    background->setTiles(decodeMergedPicture(reader, file, grid, budget).tiles());
    layers.push_back(std::move(background));
  }
  // The list has at least one layer by now, so the index of the topmost one cannot be -1.
  const int active = static_cast<int>(layers.size()) - 1;
  return std::make_shared<OmbrelDocument>(file.width, file.height, file.dpi, std::move(layers),
                                          active);
}

}  // namespace lumatel::PSDFile
