// Parsing a PSD file up to its pixels: the header, the resolution, the layer records with their
// additional blocks, and where the rows of every channel lie. Both PSD readers share it, the
// layered document's and the sibling painting product's; `Dialect` says where they differ. No
// pixel is decoded here: PSDRasterDecode turns the noted rows into tiles afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/io/BEReader.h"
#include "engine/io/PSDFirstError.h"
#include "engine/io/PrivateLayerBlock.h"

namespace lumatel::PSDFile {

// The largest canvas side either reader opens.
inline constexpr std::int64_t kMaxCanvasSide = 30000;

enum class Dialect {
  // The layered document's reader: its own file errors, masks, sections, fill opacity and the
  // private block.
  layered,
  // The sibling document's reader: the sibling file's errors; layer mask data and channel -2
  // are stepped over, any section block only marks the record, "iOpa" and "Qaro" are ignored.
  sibling,
};

// Where the rows of one channel plane lie in the file, noted without decoding them. Rows are
// numbered from the plane's top; only the rows on the canvas are ever decoded.
struct ChannelRows {
  std::int16_t id = 0;
  // The channel's position in its record's channel list (or the merged picture's), which
  // orders its errors after those of the channels before it.
  std::int64_t order = 0;
  std::uint16_t compression = 0;  // 0 raw, 1 PackBits
  std::int64_t width = 0;
  std::int64_t height = 0;
  // The canvas position of the plane's top-left pixel.
  std::int64_t originX = 0;
  std::int64_t originY = 0;
  std::int64_t countsAt = 0;  // PackBits: the file offset of row 0's byte count
  std::int64_t dataAt = 0;    // the file offset of row 0's data
  // Rows from here on lie (at least partly) past the end of the file: not decodable. Equal to
  // `height` when every row is there.
  std::int64_t rowsInFile = 0;
  // PackBits: the file offset of the first canvas row of each tile row the plane crosses on the
  // canvas, from tile row `firstTileRow` on.
  std::int64_t firstTileRow = 0;
  std::vector<std::int64_t> tileRowOffsets;
};

// One layer record as read, with the values it starts from when the file leaves a field out.
struct LayerRecord {
  std::int64_t top = 0;
  std::int64_t left = 0;
  std::int64_t bottom = 0;  // exclusive
  std::int64_t right = 0;   // exclusive
  struct Channel {
    std::int16_t id = 0;
    std::int64_t length = 0;  // the stored data length, compression code included
  };
  std::vector<Channel> chans;
  std::string key = "norm";
  std::uint8_t opacity = 255;
  std::uint8_t clip = 0;
  std::uint8_t flags = 0;  // bit value 2: hidden
  std::string name;
  // 0 ordinary layer, 1 open folder, 2 closed folder, 3 end-of-section divider.
  std::uint32_t lsct = 0;
  // The sibling dialect: the record carried a section block, whatever its type.
  bool isSection = false;
  std::uint8_t fill = 255;  // fill opacity byte
  IRect maskRect;
  std::uint8_t maskDefault = 255;
  std::uint8_t maskFlags = 0;  // bit value 2: mask disabled
  std::optional<LumatelPSD::Extra> extra;
  // The decodable planes by id, -2 ... 2 (index id + 2); a later channel of an id replaces an
  // earlier one.
  std::array<std::optional<ChannelRows>, 5> planes;

  std::int64_t width() const { return right - left; }
  std::int64_t height() const { return bottom - top; }
  const std::optional<ChannelRows>& plane(int id) const {
    return planes[static_cast<std::size_t>(id + 2)];
  }
  bool hasColorPlanes() const { return plane(0) && plane(1) && plane(2); }
};

struct ParsedFile {
  Dialect dialect = Dialect::layered;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t channels = 0;  // of the merged picture
  double dpi = 72;
  std::vector<LayerRecord> records;  // file order, bottom first
  std::int64_t mergedAt = 0;         // where the merged picture starts
  // A failure in the channel data after the records. Rows of channels before it may still fail
  // earlier in file order, so it is reported only once they have been decoded.
  FirstError channelError;
};

// The damage the dialect reports: PSDError::damaged for the layered document's reader,
// OmbrelFileError::damaged for the sibling's.
[[noreturn]] void throwDamaged(Dialect dialect, const std::string& detail);

// Reads the header, the resources and the layer records and notes every decodable channel's
// rows. Throws, at the first failure before the channel data: BEReader::Short, the dialect's
// file error (not a PSD document, too large), PSDError (depth, colour mode) or the dialect's
// damage "layer record". A failure in the channel data is left in
// `channelError`.
ParsedFile parse(BEReader& reader, Dialect dialect);

// Reads the header and the resources and steps over the layer and mask section: what reading
// the merged picture alone needs. Throws as parse() does for those parts; `records` stays empty.
ParsedFile parseHeader(BEReader& reader, Dialect dialect);

// The planes of the merged picture (the first four at most; the rest are never decoded), noted
// like a layer's channels over the whole canvas. Throws BEReader::Short for a table that does
// not fit the file and PSDError for a compression other than raw or PackBits; rows that run past
// the end of the file are left in `error`, placed after every layer record.
std::vector<ChannelRows> locateMergedPicture(BEReader& reader, const ParsedFile& file,
                                             FirstError& error);

}  // namespace lumatel::PSDFile
