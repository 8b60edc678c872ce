/*
 * Flattens the layer tree into a bottom-first record list, turns each entry into a PSD record and
 * hands the records to PSDFile::writeLayered. walk() settles the order, and RecordBuilder goes
 * through the list once, queuing pixel planes in a PlanePacker while targets_ notes the record and
 * channel each plane belongs to. pack() runs that queue and moves the packed planes into the
 * records, and finish() packs what is left and gives the records away. The merged picture is
 * passed as a callback, so it is not made until the writer asks for it.
 */
#include "engine/io/LumatelPSDWriter.h"

#include <array>
#include <limits>

#include "engine/core/ByteConversion.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/io/ExportError.h"
#include "engine/io/PSDPlaneRows.h"
#include "engine/io/PackBits.h"
#include "engine/io/PrivateLayerBlock.h"

namespace lumatel::LumatelPSD {
namespace {

using PSDFile::ChannelData;
using PSDFile::RecordData;

constexpr std::string_view kDividerName = "</Layer group>";
constexpr std::uint8_t kHiddenFlag = 0x02;
constexpr std::uint8_t kMaskOffFlag = 0x02;
constexpr std::uint32_t kOpenFolder = 1;
constexpr std::uint32_t kClosedFolder = 2;
constexpr std::uint32_t kDivider = 3;
// Unpacked plane bytes packed at a time. Between batches the channel bytes are added up, so a
// document beyond the format's 4 GiB stops at the batch that passes it.
constexpr std::uint64_t kBatchBytes = std::uint64_t{512} << 20;

void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// With a mode, the signature and blend key follow the type; a divider passes none, so its payload
// is the type alone.
std::vector<std::uint8_t> sectionBlock(std::uint32_t type, std::optional<BlendMode> mode) {
  BEWriter payload;
  payload.u32(type);
  if (mode) {
    payload.tag("8BIM");
    payload.tag(psdKey(*mode));
  }
  return PSDFile::infoBlock("lsct", payload.data());
}

std::vector<std::uint8_t> fillOpacityBlock(double fillOpacity) {
  const std::array<std::uint8_t, 4> payload{unitToByte(fillOpacity), 0, 0, 0};
  return PSDFile::infoBlock("iOpa", payload);
}

// The standard fields a layer or a group's record takes from the layer.
RecordData recordOf(const LumatelLayer& layer) {
  RecordData record;
  record.blendKey = std::string(psdKey(layer.blendMode));
  record.opacity = unitToByte(layer.opacity);
  record.clipping = layer.isClipping ? 1 : 0;
  // The bit means hidden, so a visible layer stores 0; the mask flag below is inverted in the same
  // way.
  record.flags = layer.isVisible ? 0 : kHiddenFlag;
  if (layer.mask) record.maskFlags = layer.maskEnabled ? 0 : kMaskOffFlag;
  record.name = layer.name;
  return record;
}

// Builds the records in order and packs their channels in batches.
class RecordBuilder {
 public:
  explicit RecordBuilder(const LumatelDocument& document)
      : document_(document), grid_(document.grid()) {}

  void add(const Rec& rec) {
    switch (rec.kind) {
      case Rec::Kind::layer:
        addLayer(*rec.layer);
        break;
      case Rec::Kind::groupEnd:
        addGroup(*rec.layer);
        break;
      case Rec::Kind::divider:
        addDivider();
        break;
    }
    // Tested after a whole record has been queued, so a batch can pass 512 MiB by the planes of
    // one record. pack() must not run earlier, since its targets refer to records already in
    // records_.
    if (packer_.queuedBytes() >= kBatchBytes) pack();
  }

  std::vector<RecordData> finish() {
    pack();
    // The list is moved out, so a builder can be finished only once.
    return std::move(records_);
  }

 private:
  // Where a packed plane goes: a channel of a record.
  struct Target {
    std::size_t record = 0;
    std::size_t channel = 0;
  };

  void addLayer(const LumatelLayer& layer) {
    RecordData record = recordOf(layer);
    const RenderCache::Raster raster =
        LumatelRenderer::contentRaster(layer, grid_, document_.cache());
    const std::optional<IRect> bounds = raster ? raster->contentBounds() : std::nullopt;
    // Without a raster or any content the record keeps its default rectangle and gets four empty
    // channels, and no plane is queued.
    if (bounds) {
      record.top = bounds->y;
      record.left = bounds->x;
      record.bottom = bounds->maxY();
      record.right = bounds->maxX();
      record.channels = emptyChannels({-1, 0, 1, 2});
      const std::size_t first =
          packer_.add(bounds->w, bounds->h, 4, PSDFile::straightPlaneRows(*raster, *bounds));
      // The planes come red, green, blue, alpha; the channels alpha first.
      const std::size_t index = records_.size();
      // With first = 8, plane 11 goes to channel 0 (alpha) and planes 8, 9 and 10 to channels 1, 2
      // and 3.
      targets_.emplace_back(first + 3, Target{index, 0});
      for (std::size_t k = 0; k < 3; ++k) targets_.emplace_back(first + k, Target{index, k + 1});
      rasters_.push_back(raster);
    } else {
      record.channels = emptyChannels({-1, 0, 1, 2});
    }
    addMask(layer, record);
    // A fill opacity of 1 or more needs no block. The negated test also holds for NaN, which a
    // plain "less than 1" would let through without one.
    if (!(layer.fillOpacity >= 1)) append(record.blocks, fillOpacityBlock(layer.fillOpacity));
    if (const auto block = privateBlock(layer)) append(record.blocks, *block);
    records_.push_back(std::move(record));
  }

  void addGroup(const LumatelLayer& group) {
    RecordData record = recordOf(group);
    record.channels = emptyChannels({-1, 0, 1, 2});
    addMask(group, record);
    // The group's blend mode is stored twice, in the record by recordOf() and again in this
    // section block.
    append(record.blocks,
           sectionBlock(group.isExpanded ? kOpenFolder : kClosedFolder, group.blendMode));
    if (const auto block = privateBlock(group)) append(record.blocks, *block);
    records_.push_back(std::move(record));
  }

  void addDivider() {
    RecordData record;
    record.channels = emptyChannels({-1, 0, 1, 2});
    record.name = std::string(kDividerName);
    record.blocks = sectionBlock(kDivider, std::nullopt);
    records_.push_back(std::move(record));
  }

  // Channel -2 over the whole canvas, after the others.
  void addMask(const LumatelLayer& layer, RecordData& record) {
    if (!layer.mask) return;
    record.channels.push_back({-2, std::nullopt});
    const std::size_t plane = packer_.add(grid_.width(), grid_.height(), 1,
                                          PSDFile::maskPlaneRows(*layer.mask, grid_.width()));
    targets_.emplace_back(plane, Target{records_.size(), record.channels.size() - 1});
  }

  void pack() {
    std::vector<PSDFile::PackedPlane> planes = packer_.run();
    // Plane numbers count within one run of the packer, so the targets are cleared with each
    // batch.
    for (auto& [plane, target] : targets_) {
      ChannelData& channel = records_[target.record].channels[target.channel];
      channel.packed = std::move(planes[plane]);
      channelBytes_ += channel.size() - 2;
    }
    targets_.clear();
    rasters_.clear();
    // The total runs on across batches in 64 bits, so it can pass 4,294,967,295 without wrapping.
    if (channelBytes_ > std::numeric_limits<std::uint32_t>::max()) {
      throw ExportError::cannotEncode(std::string(PSDFile::kFormatName));
    }
  }

  // Held by reference, so the document must outlive the builder.
  const LumatelDocument& document_;
  const TileGrid& grid_;
  std::vector<RecordData> records_;
  PSDFile::PlanePacker packer_;
  std::vector<std::pair<std::size_t, Target>> targets_;
  // The rasters the queued planes read, kept until they are packed.
  std::vector<RenderCache::Raster> rasters_;
  std::uint64_t channelBytes_ = 0;
};

}  // namespace

// For a layer A below a group G that holds B and C, the list reads A, divider, B, C, G. The
// entries point into the given layers, which must stay in place while the list is used.
void walk(std::span<const LumatelLayer> layers, std::vector<Rec>& records) {
  for (const LumatelLayer& layer : layers) {
    if (layer.isGroup()) {
      records.push_back({Rec::Kind::divider, nullptr});
      walk(layer.children, records);
      records.push_back({Rec::Kind::groupEnd, &layer});
    } else {
      records.push_back({Rec::Kind::layer, &layer});
    }
  }
}

std::vector<ChannelData> emptyChannels(std::initializer_list<std::int16_t> ids) {
  std::vector<ChannelData> channels;
  channels.reserve(ids.size());
  for (std::int16_t id : ids) channels.push_back({id, std::nullopt});
  return channels;
}

std::vector<std::uint8_t> rleChannel(std::span<const std::uint8_t> plane, std::int64_t w,
                                     std::int64_t h) {
  const PSDFile::PackedChannel packed = PSDFile::rle(plane, w, h);
  BEWriter out;
  // Compression code 1 is PackBits. With three rows the packed bytes begin at offset 2 + 3 * 2 =
  // 8.
  out.u16(1);
  for (std::uint16_t count : packed.counts) out.u16(count);
  out.bytes(packed.data);
  return std::move(out).data();
}

void write(const LumatelDocument& document, ByteSink& sink) {
  const TileGrid& grid = document.grid();
  std::vector<Rec> recs;
  walk(document.layers(), recs);
  // Dividers count too, so a group takes two records besides its children. Testing here refuses an
  // oversized document before any layer is rendered or packed.
  PSDFile::checkLayeredLimits(grid.width(), grid.height(), recs.size());

  RecordBuilder builder(document);
  for (const Rec& rec : recs) builder.add(rec);
  // finish() is evaluated as an argument, so its 4 GiB check is over before writeLayered() starts
  // and a failure there leaves the sink untouched.
  PSDFile::writeLayered(sink, grid.width(), grid.height(), document.dpi(), builder.finish(),
                        [&] { return PSDFile::packMerged(document.flattened()); });
}

std::vector<std::uint8_t> write(const LumatelDocument& document) {
  std::vector<std::uint8_t> bytes;
  VectorSink sink(bytes);
  write(document, sink);
  return bytes;
}

}  // namespace lumatel::LumatelPSD
