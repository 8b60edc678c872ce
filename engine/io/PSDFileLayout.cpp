/*
 * Turns layer records and a merged picture into the bytes of a PSD file. Lengths stand in the file
 * ahead of the data they count, so writeLayered first builds the record heads in memory and adds
 * up the channel sizes. It then sends the header, heads, channels and merged planes, in that
 * order, through one GatheringSink. The stated lengths and the bytes sent later are worked out
 * separately and must agree.
 */
#include "engine/io/PSDFileLayout.h"

#include <cmath>
#include <limits>

#include "engine/io/ExportError.h"
#include "engine/io/PSDParser.h"
#include "engine/io/PSDPlaneRows.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::PSDFile {
namespace {

constexpr std::uint64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void refuse() { throw ExportError::cannotEncode(std::string(kFormatName)); }

// A length as its 32-bit field; beyond it the format cannot hold the document.
std::uint32_t lengthField(std::uint64_t length) {
  if (length > kMaxU32) refuse();
  return static_cast<std::uint32_t>(length);
}

// Edges may be negative, for a layer reaching past the top or left of the canvas. They go out in
// two's complement: -3 becomes 0xFFFFFFFD.
std::uint32_t edgeField(std::int64_t edge) {
  if (edge < std::numeric_limits<std::int32_t>::min() ||
      edge > std::numeric_limits<std::int32_t>::max()) {
    refuse();
  }
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(edge));
}

// Small writes gathered into one buffer so that a file sink sees few large writes; large
// pieces pass straight through, never copied.
class GatheringSink {
 public:
  explicit GatheringSink(ByteSink& sink) : sink_(sink) {}
  // Nothing is flushed here, so bytes still pending are lost unless flush() is the last call.
  ~GatheringSink() = default;

  BEWriter& small() { return pending_; }
  void write(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kDirectBytes) {
      pending_.bytes(bytes);
      if (pending_.count() >= kDirectBytes) flush();
      return;
    }
    // What is pending comes earlier in the file and has to leave before this large piece.
    flush();
    sink_.write(bytes);
  }
  void flush() {
    if (pending_.count() == 0) return;
    sink_.write(pending_.data());
    pending_ = BEWriter();
  }

 private:
  static constexpr std::size_t kDirectBytes = 64 * 1024;
  ByteSink& sink_;
  BEWriter pending_;
};

// The record's fields up to its channel data, with every length checked.
std::vector<std::uint8_t> recordBytes(const RecordData& record, std::int64_t width,
                                      std::int64_t height) {
  // Built apart from the record because its length is written before it.
  BEWriter extra;
  if (record.maskFlags) {
    // The 20 bytes are four edges of 4 bytes, the default colour, the flags and 2 bytes of
    // padding.
    extra.u32(20);
    extra.u32(0);
    extra.u32(0);
    extra.u32(static_cast<std::uint32_t>(height));
    extra.u32(static_cast<std::uint32_t>(width));
    extra.u8(255);
    extra.u8(*record.maskFlags);
    extra.u16(0);
  } else {
    extra.u32(0);
  }
  extra.u32(0);  // no blending ranges
  extra.bytes(pascalName(record.name));
  extra.bytes(unicodeNameBlock(record.name));
  extra.bytes(record.blocks);

  BEWriter out;
  out.u32(edgeField(record.top));
  out.u32(edgeField(record.left));
  out.u32(edgeField(record.bottom));
  out.u32(edgeField(record.right));
  out.u16(static_cast<std::uint16_t>(record.channels.size()));
  for (const ChannelData& channel : record.channels) {
    // Negative ids wrap to 16 bits: -1 is written as 65,535 and -2 as 65,534.
    out.u16(static_cast<std::uint16_t>(channel.id));
    out.u32(lengthField(channel.size()));
  }
  out.tag("8BIM");
  out.tag(record.blendKey);
  out.u8(record.opacity);
  out.u8(record.clipping);
  out.u8(record.flags);
  out.u8(0);
  out.u32(lengthField(extra.count()));
  out.bytes(extra.data());
  return std::move(out).data();
}

// Has to produce exactly the channel.size() bytes its record head stated, or a reader looks for
// the following channels in the wrong place. Code 1 means run-length packed rows with their byte
// counts in front, 0 raw data.
void writeChannel(GatheringSink& out, const ChannelData& channel) {
  out.small().u16(channel.packed ? 1 : 0);
  if (!channel.packed) return;
  out.write(channel.packed->counts);
  for (const auto& piece : channel.packed->pieces) out.write(piece);
}

}  // namespace

std::uint32_t resolutionField(double dpi) {
  // Tested first because std::max would pass the NaN on, and converting it to an integer is
  // undefined. For numbers, 72 gives 4,718,592, 0.5 is raised to 1 and gives 65,536, and 70,000 is
  // held to the largest field value.
  if (std::isnan(dpi)) dpi = 72;
  const double fixed = std::floor(std::max(dpi, 1.0) * 65536.0);
  return fixed >= static_cast<double>(kMaxU32) ? static_cast<std::uint32_t>(kMaxU32)
                                               : static_cast<std::uint32_t>(fixed);
}

void writeHeader(BEWriter& out, std::int64_t width, std::int64_t height, double dpi) {
  out.tag("8BPS");
  out.u16(1);
  for (int k = 0; k < 6; ++k) out.u8(0);
  out.u16(4);
  out.u32(static_cast<std::uint32_t>(height));
  out.u32(static_cast<std::uint32_t>(width));
  out.u16(8);
  out.u16(3);
  out.u32(0);  // no colour mode data
  // The 28 bytes are the resource's 12 bytes of tag, id, name and length, and its 16 bytes of
  // data.
  out.u32(28);
  out.tag("8BIM");
  out.u16(1005);
  out.u16(0);  // empty name, padded to two bytes
  out.u32(16);
  const std::uint32_t resolution = resolutionField(dpi);
  for (int k = 0; k < 2; ++k) {
    out.u32(resolution);
    out.u16(1);  // pixels per inch
    out.u16(1);  // inches
  }
}

void checkLayeredLimits(std::int64_t width, std::int64_t height, std::size_t records) {
  if (width < 1 || width > kMaxCanvasSide || height < 1 || height > kMaxCanvasSide) refuse();
  if (records > kMaxRecords) refuse();
}

std::vector<std::uint8_t> infoBlock(std::string_view key, std::span<const std::uint8_t> payload) {
  BEWriter out;
  out.tag("8BIM");
  out.tag(key);
  out.u32(lengthField(payload.size()));
  out.bytes(payload);
  return std::move(out).data();
}

std::vector<std::uint8_t> pascalName(std::string_view name) {
  constexpr std::size_t kMaxLength = 255;
  const std::string text = validUtf8(name);
  std::vector<std::uint8_t> out(1, 0);
  // The size includes the length byte, so the loop ends at 256 bytes, which is 255 characters.
  for (std::size_t i = 0; i < text.size() && out.size() <= kMaxLength;) {
    const char32_t scalar = nextCodePoint(text, i);
    out.push_back(scalar < 128 ? static_cast<std::uint8_t>(scalar) : std::uint8_t{'?'});
  }
  // Set before the padding, which the length must not count. "Ab" takes 3 bytes and is padded to
  // 4; an empty name becomes four zero bytes.
  out[0] = static_cast<std::uint8_t>(out.size() - 1);
  out.resize((out.size() + 3) / 4 * 4, 0);
  return out;
}

std::vector<std::uint8_t> unicodeNameBlock(std::string_view name) {
  const std::u16string units = utf16(name);
  BEWriter payload;
  // Counts UTF-16 units, not characters or padding: "A" states 1, and its 6 bytes of payload are
  // padded to 8.
  payload.u32(lengthField(units.size()));
  for (char16_t unit : units) payload.u16(static_cast<std::uint16_t>(unit));
  while (payload.count() % 4 != 0) payload.u8(0);
  return infoBlock("luni", payload.data());
}

SectionLengths sectionLengths(std::uint64_t recordBytes, std::uint64_t channelBytes) {
  SectionLengths lengths;
  // Each term is far below 2^62, so the sums cannot wrap before they are checked.
  if (recordBytes > kMaxU32 || channelBytes > kMaxU32) refuse();
  // With 101 record bytes and 50 channel bytes the sum is 153, padded to 154. The outer length is
  // then 162, adding the 4-byte layer length field and the 4-byte global mask length.
  lengths.layerInfo = 2 + recordBytes + channelBytes;
  lengths.padded = lengths.layerInfo % 2 != 0;
  if (lengths.padded) ++lengths.layerInfo;
  lengths.layerAndMask = 4 + lengths.layerInfo + 4;
  // Called only for the check; the results are not needed.
  lengthField(lengths.layerInfo);
  lengthField(lengths.layerAndMask);
  return lengths;
}

MergedPlanes packMerged(const RGBABuffer& composite) {
  PlanePacker packer;
  packer.add(composite.width(), composite.height(), 4,
             straightPlaneRows(composite, {0, 0, composite.width(), composite.height()}));
  std::vector<PackedPlane> planes = packer.run();
  // The single add above makes its four planes numbers 0 to 3, already in the order of
  // MergedPlanes.
  return {std::move(planes[0]), std::move(planes[1]), std::move(planes[2]), std::move(planes[3])};
}

void writeLayered(ByteSink& sink, std::int64_t width, std::int64_t height, double dpi,
                  std::vector<RecordData> records, const std::function<MergedPlanes()>& merged) {
  checkLayeredLimits(width, height, records.size());
  std::vector<std::vector<std::uint8_t>> heads;
  heads.reserve(records.size());
  std::uint64_t headBytes = 0;
  std::uint64_t channelBytes = 0;
  for (const RecordData& record : records) {
    heads.push_back(recordBytes(record, width, height));
    headBytes += heads.back().size();
    for (const ChannelData& channel : record.channels) channelBytes += channel.size();
  }
  // A layered document without layers is therefore written just like a flat one.
  const bool layered = !records.empty();
  const SectionLengths lengths =
      layered ? sectionLengths(headBytes, channelBytes) : SectionLengths{};

  GatheringSink out(sink);
  writeHeader(out.small(), width, height, dpi);
  if (layered) {
    out.small().u32(static_cast<std::uint32_t>(lengths.layerAndMask));
    out.small().u32(static_cast<std::uint32_t>(lengths.layerInfo));
    // The negative count tells readers that the merged picture's fourth channel is its
    // transparency. Three records are written as -3, or 65,533 unsigned.
    out.small().u16(static_cast<std::uint16_t>(-static_cast<std::int16_t>(records.size())));
    // All heads come before any channel data, and the channels follow in the same record order.
    for (const auto& head : heads) out.write(head);
    heads.clear();
    for (RecordData& record : records) {
      for (ChannelData& channel : record.channels) {
        writeChannel(out, channel);
        channel.packed.reset();
      }
    }
    // This byte is already counted in layerInfo.
    if (lengths.padded) out.small().u8(0);
    out.small().u32(0);  // no global layer mask information
  } else {
    out.small().u32(0);
  }
  records.clear();

  // If merged() throws, whatever has reached the sink by now stays there.
  const MergedPlanes planes = merged();
  // One compression code serves all four planes, with the row counts of all of them ahead of any
  // rows, unlike layer channels, which each carry their own code and counts.
  out.small().u16(1);
  for (const PackedPlane& plane : planes) out.write(plane.counts);
  for (const PackedPlane& plane : planes) {
    for (const auto& piece : plane.pieces) out.write(piece);
  }
  // Sends the last small pieces, which for a small picture can be the whole file.
  out.flush();
}

}  // namespace lumatel::PSDFile
