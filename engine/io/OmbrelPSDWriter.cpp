// Writing the sibling document as a PSD file, on the records and layout all PSD writers share.
#include "engine/core/ByteConversion.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/io/PSDFileLayout.h"
#include "engine/io/PSDPlaneRows.h"

namespace lumatel::PSDFile {
namespace {

RecordData recordOf(const Layer& layer) {
  RecordData record;
  record.blendKey = std::string(psdKey(layer.blendMode));
  record.opacity = unitToByte(layer.opacity);
  record.clipping = layer.isClipping ? 1 : 0;
  record.flags = static_cast<std::uint8_t>((layer.alphaLocked ? kAlphaLockedFlag : 0) |
                                           (layer.isVisible ? 0 : kHiddenFlag));
  record.name = layer.name;
  record.channels = LumatelPSD::emptyChannels({-1, 0, 1, 2});
  return record;
}

// The records of every layer, their channels packed in one parallel run straight from the
// tiles of each layer's content bounds.
std::vector<RecordData> layerRecords(const OmbrelDocument& document) {
  std::vector<RecordData> records;
  records.reserve(document.layers().size());
  PlanePacker packer;
  struct Target {
    std::size_t plane = 0;
    std::size_t record = 0;
  };
  std::vector<Target> targets;
  for (const LayerPtr& layer : document.layers()) {
    RecordData record = recordOf(*layer);
    if (const std::optional<IRect> bounds = layer->contentBounds()) {
      record.top = bounds->y;
      record.left = bounds->x;
      record.bottom = bounds->maxY();
      record.right = bounds->maxX();
      targets.push_back(
          {packer.add(bounds->w, bounds->h, 4, straightPlaneRows(layer->tileSet(), *bounds)),
           records.size()});
    }
    records.push_back(std::move(record));
  }
  std::vector<PackedPlane> planes = packer.run();
  for (const Target& target : targets) {
    std::vector<ChannelData>& channels = records[target.record].channels;
    // The planes come red, green, blue, alpha; the channels alpha first.
    channels[0].packed = std::move(planes[target.plane + 3]);
    for (std::size_t k = 0; k < 3; ++k)
      channels[k + 1].packed = std::move(planes[target.plane + k]);
  }
  return records;
}

}  // namespace

void write(const OmbrelDocument& document, bool layered, ByteSink& sink) {
  const TileGrid& grid = document.grid();
  checkLayeredLimits(grid.width(), grid.height(), layered ? document.layers().size() : 0);
  std::vector<RecordData> records;
  if (layered) records = layerRecords(document);
  writeLayered(sink, grid.width(), grid.height(), document.dpi(), std::move(records),
               [&] { return packMerged(document.flattened()); });
}

std::vector<std::uint8_t> write(const OmbrelDocument& document, bool layered) {
  std::vector<std::uint8_t> bytes;
  VectorSink sink(bytes);
  write(document, layered, sink);
  return bytes;
}

}  // namespace lumatel::PSDFile
