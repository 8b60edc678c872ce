// The pieces of a layered PSD file that every PSD writer of the program shares: the header with
// its resolution resource, layer records with their channel data, the layer and mask section
// with its lengths, and the merged picture. The file goes to a byte sink piece by piece; every
// length is worked out in 64 bits before the first byte leaves, and a document beyond a limit of
// the format is refused then, so no wrapped length or broken file is ever written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/io/BEWriter.h"
#include "engine/io/ByteSink.h"
#include "engine/io/PlanePacker.h"

namespace lumatel::PSDFile {

// The most layer records the signed 16-bit count holds.
inline constexpr std::size_t kMaxRecords = 32'767;

// The display name carried by ExportError::cannotEncode when a document does not fit the format.
inline constexpr std::string_view kFormatName = "PSD";

// The 16.16 fixed-point resolution field: the dpi, at least 1, times 65,536, truncated, and
// held to the field's largest value; a dpi that is not a number is written as 72.
std::uint32_t resolutionField(double dpi);

// The first 62 bytes: signature, version 1, four channels, the canvas size, 8 bits, RGB, no
// colour mode data, and one resolution resource (horizontal and vertical, pixels per inch).
void writeHeader(BEWriter& out, std::int64_t width, std::int64_t height, double dpi);

// Throws ExportError::cannotEncode("PSD") for a canvas side outside what the PSD readers open
// (1...30,000) or more than 32,767 records. Writers call it before any encoding work.
void checkLayeredLimits(std::int64_t width, std::int64_t height, std::size_t records);

// One channel of a layer record. Without packed rows it is empty: raw compression and no
// pixel bytes, 2 bytes in all.
struct ChannelData {
  std::int16_t id = 0;  // -1 transparency, 0 red, 1 green, 2 blue, -2 layer mask
  std::optional<PackedPlane> packed;

  // The data length the record states: the compression code and what follows it.
  std::uint64_t size() const { return 2 + (packed ? packed->size() : 0); }
};

struct RecordData {
  // The rectangle the channels cover (bottom and right exclusive); (0, 0, 0, 0) when empty.
  std::int64_t top = 0;
  std::int64_t left = 0;
  std::int64_t bottom = 0;
  std::int64_t right = 0;
  std::vector<ChannelData> channels;
  std::string blendKey = "norm";
  std::uint8_t opacity = 255;
  std::uint8_t clipping = 0;
  std::uint8_t flags = 0;  // 0x02 hidden
  // Present for a layer mask over the whole canvas (default colour 255): its flags, 0x02 when
  // the mask is switched off.
  std::optional<std::uint8_t> maskFlags;
  // UTF-8: the Pascal name holds "?" for each character beyond ASCII, "luni" the whole name.
  std::string name;
  // Complete additional-information blocks written after "luni", in order.
  std::vector<std::uint8_t> blocks;
};

// An additional-information block: "8BIM", the four-character key, the payload's length and the
// payload as given (the caller pads it).
std::vector<std::uint8_t> infoBlock(std::string_view key, std::span<const std::uint8_t> payload);
// The name as a Pascal string: one byte per Unicode scalar ("?" beyond ASCII), at most 255,
// after its length byte, zero-padded so that the whole fills a multiple of 4 bytes.
std::vector<std::uint8_t> pascalName(std::string_view name);
// The "luni" block: the UTF-16 code unit count, the code units, zero-padded to a multiple of 4.
std::vector<std::uint8_t> unicodeNameBlock(std::string_view name);

// The two lengths of the layer and mask section. The layer information counts the 2-byte
// record count, the records, the channel data and one zero byte when that sum is odd.
struct SectionLengths {
  std::uint64_t layerInfo = 0;
  std::uint64_t layerAndMask = 0;
  bool padded = false;

  friend bool operator==(const SectionLengths&, const SectionLengths&) = default;
};
// Throws ExportError::cannotEncode("PSD") when either length does not fit 32 bits.
SectionLengths sectionLengths(std::uint64_t recordBytes, std::uint64_t channelBytes);

// The merged picture's planes: red, green, blue and alpha, colour un-premultiplied.
using MergedPlanes = std::array<PackedPlane, 4>;
// The planes of a premultiplied composite of the canvas size, packed in parallel.
MergedPlanes packMerged(const RGBABuffer& composite);

// Writes the whole file to the sink: the header, the layer and mask section with every record
// and its channels (each channel's bytes released once written), and the merged picture, which
// `merged` makes only after the layer section has gone out, so the two are never held at once.
// Without records the section is empty (a flat file). Throws ExportError::cannotEncode("PSD"),
// before anything reaches the sink, when the document does not fit the format; what the sink
// throws passes through.
void writeLayered(ByteSink& sink, std::int64_t width, std::int64_t height, double dpi,
                  std::vector<RecordData> records, const std::function<MergedPlanes()>& merged);

}  // namespace lumatel::PSDFile
