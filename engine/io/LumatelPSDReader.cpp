/*
 * Reads a PSD file in two stages: the records are parsed and built into a layer tree, then the
 * channel rows are decoded straight into that tree's tile sets. The tree comes with a list of
 * raster requests, which rasterJobs pairs with the layers by position and turns into decoding
 * jobs. The jobs point into both the parsed file and the tree, so neither may change until
 * decoding ends. A file whose tree is empty takes its merged picture instead.
 */
#include "engine/io/LumatelPSDReader.h"

#include <stdexcept>
#include <utility>

#include "engine/io/BEReader.h"
#include "engine/io/PSDLayerTree.h"
#include "engine/io/PSDParser.h"
#include "engine/io/PSDRasterDecode.h"

namespace lumatel::LumatelPSD {
namespace {

using PSDFile::ChannelRows;
using PSDFile::RasterJob;

// Every layer of the tree, each group after its children: the order the layers were made in.
void collectMadeOrder(std::vector<LumatelLayer>& layers, std::vector<LumatelLayer*>& out) {
  // A group G holding A and B, followed by a layer C, gives A, B, G, C. The result points into the
  // layer vectors, so adding or removing layers afterwards would leave it dangling.
  for (LumatelLayer& layer : layers) {
    collectMadeOrder(layer.children, out);
    out.push_back(&layer);
  }
}

// Gives null when the record has no such channel.
const ChannelRows* planeOf(const PSDFile::LayerRecord& record, int id) {
  const auto& plane = record.plane(id);
  return plane ? &*plane : nullptr;
}

std::vector<RasterJob> rasterJobs(const PSDFile::ParsedFile& file, LayerTree& tree) {
  std::vector<LumatelLayer*> made;
  collectMadeOrder(tree.layers, made);
  // Requests are matched to layers by index alone, so a differing count would put pixels in the
  // wrong layers. It is a logic error because both lists are built by the program, whatever the
  // file holds.
  if (made.size() != tree.requests.size()) {
    throw std::logic_error("PSD layer tree: layers and raster requests disagree");
  }
  std::vector<RasterJob> jobs;
  for (std::size_t k = 0; k < made.size(); ++k) {
    const RasterRequest& request = tree.requests[k];
    const PSDFile::LayerRecord& record = file.records[request.record];
    const auto index = static_cast<std::int64_t>(request.record);
    if (request.pixels) {
      // In PSD files channels 0, 1 and 2 are red, green and blue, and -1 is transparency; -2, used
      // below, is the layer mask.
      jobs.push_back({index,
                      PSDFile::ColorRaster{planeOf(record, 0), planeOf(record, 1),
                                           planeOf(record, 2), planeOf(record, -1)},
                      &*made[k]->pixels});
    }
    if (request.mask) {
      jobs.push_back({index,
                      PSDFile::MaskRaster{planeOf(record, -2), record.maskRect, record.maskDefault},
                      &*made[k]->mask});
    }
  }
  return jobs;
}

// A file without layers: its merged picture as one layer.
std::vector<LumatelLayer> mergedPictureLayer(BEReader& reader, const PSDFile::ParsedFile& file,
                                             const TileGrid& grid, PlaneBudget& budget) {
  LumatelLayer layer(Uuid::random(), "Background", LumatelLayerKind::pixel);
  layer.pixels = PSDFile::decodeMergedPicture(reader, file, grid, budget);
  std::vector<LumatelLayer> layers;
  layers.push_back(std::move(layer));
  return layers;
}

}  // namespace

std::shared_ptr<LumatelDocument> read(std::vector<std::uint8_t> data) {
  PlaneBudget budget;
  return read(std::move(data), budget);
}

std::shared_ptr<LumatelDocument> read(std::vector<std::uint8_t> data, PlaneBudget& budget) {
  return read(InputBytes::held(std::move(data)), budget);
}

std::shared_ptr<LumatelDocument> read(std::shared_ptr<const InputBytes> data, PlaneBudget& budget) {
  // The pointer is moved into the reader, so the bytes are reached through reader.input() from
  // here on.
  BEReader reader(std::move(data));
  PSDFile::ParsedFile file = PSDFile::parse(reader, PSDFile::Dialect::layered);
  // The records are read and every channel's rows found: from here on only the rows being
  // decoded need to be in memory.
  reader.input().release(0, reader.size());
  const TileGrid grid(file.width, file.height);
  // Runs before the tree is built, so a channel error it finds stops the read before any raster is
  // decoded.
  PSDFile::throwFirstChannelError(reader.input(), file, grid);
  LayerTree tree = assembleLayerTree(file.records, grid);
  const std::vector<RasterJob> jobs = rasterJobs(file, tree);
  PSDFile::FirstError errors;
  PSDFile::decodeRasters(reader.input(), jobs, grid, budget, errors);
  // Failures are collected while the jobs run and thrown here, before the tree can become a
  // document.
  errors.rethrow();
  if (tree.layers.empty()) tree.layers = mergedPictureLayer(reader, file, grid, budget);
  // The list cannot be empty here, as the merged picture adds a layer when there was none. The id
  // is copied before the layers are moved away.
  const Uuid active = tree.layers.back().id;
  return std::make_shared<LumatelDocument>(file.width, file.height, file.dpi,
                                           std::move(tree.layers), active);
}

}  // namespace lumatel::LumatelPSD
