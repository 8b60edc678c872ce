#include "engine/io/PSDParser.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/Tile.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/PSDError.h"
#include "engine/io/PackBits.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::PSDFile {
namespace {

[[noreturn]] void notADocument(Dialect dialect) {
  if (dialect == Dialect::layered) throw LumatelFileError::notLumatelFile();
  throw OmbrelFileError::notOmbrelFile();
}

[[noreturn]] void tooLarge(Dialect dialect) {
  if (dialect == Dialect::layered) throw LumatelFileError::tooLarge();
  throw OmbrelFileError::tooLarge();
}

void readHeader(BEReader& reader, Dialect dialect, ParsedFile& file) {
  if (reader.tag() != "8BPS") notADocument(dialect);
  // Version 2 is the large-document format.
  if (reader.u16() != 1) notADocument(dialect);
  reader.skip(6);
  file.channels = reader.u16();
  const std::int64_t height = reader.u32();
  const std::int64_t width = reader.u32();
  const std::uint16_t depth = reader.u16();
  const std::uint16_t mode = reader.u16();
  if (depth != 8) throw PSDError::unsupported(std::to_string(depth) + "-bit color");
  if (mode != 3) throw PSDError::unsupported("color mode " + std::to_string(mode) + "; only RGB");
  if (width < 1 || width > kMaxCanvasSide) tooLarge(dialect);
  if (height < 1 || height > kMaxCanvasSide) tooLarge(dialect);
  file.width = width;
  file.height = height;
}

// The colour mode data is stepped over; of the image resources only the resolution is read.
void readResources(BEReader& reader, ParsedFile& file) {
  reader.skip(reader.u32());
  const std::int64_t length = reader.u32();
  const std::int64_t end = reader.pos() + length;
  while (reader.pos() + 12 <= end) {
    if (reader.tag() != "8BIM") break;
    const std::uint16_t id = reader.u16();
    const std::int64_t nameAt = reader.pos();
    const std::int64_t nameLength = reader.u8();
    reader.setPos(nameAt);
    reader.skip((1 + nameLength + 1) & ~std::int64_t{1});
    const std::int64_t size = reader.u32();
    const std::int64_t dataAt = reader.pos();
    constexpr std::uint16_t kResolutionInfo = 1005;
    if (id == kResolutionInfo && size >= 16) {
      // Writers that know no resolution store 0, or 1/65536 as ImageMagick does; less than one
      // pixel per inch describes no picture and keeps what was there.
      const std::uint32_t fixed = reader.u32();
      if (fixed >= 65536) file.dpi = fixed / 65536.0;
    }
    reader.setPos(dataAt + size + (size & 1));
  }
  reader.setPos(end);
}

void readMaskData(BEReader& reader, Dialect dialect, LayerRecord& record) {
  const std::int64_t length = reader.u32();
  const std::int64_t start = reader.pos();
  if (dialect == Dialect::layered && length >= 18) {
    const std::int64_t top = reader.i32();
    const std::int64_t left = reader.i32();
    const std::int64_t bottom = reader.i32();
    const std::int64_t right = reader.i32();
    record.maskRect = IRect{left, top, right - left, bottom - top};
    record.maskDefault = reader.u8();
    record.maskFlags = reader.u8();
    reader.setPos(start);
  }
  reader.skip(length);
}

// The "luni" text: a count, then at most as many UTF-16 units as the block holds, NULs trimmed
// from both ends.
std::string readUnicodeName(BEReader& reader, std::int64_t length) {
  const std::int64_t count = reader.u32();
  const std::int64_t units = std::min((length - 4) / 2, count);
  if (units > reader.remaining() / 2) throw BEReader::Short();
  const ByteSlice slice = reader.slice(units * 2);
  const std::span<const std::uint8_t> bytes = slice.bytes();
  std::u16string text(static_cast<std::size_t>(units), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  }
  const std::size_t first = text.find_first_not_of(u'\0');
  if (first == std::u16string::npos) return {};
  const std::size_t last = text.find_last_not_of(u'\0');
  return fromUtf16(std::u16string_view(text).substr(first, last - first + 1));
}

// The additional information blocks up to the record's end. The stored lengths already hold any
// padding, so no alignment is added between blocks.
void readBlocks(BEReader& reader, Dialect dialect, LayerRecord& record, std::int64_t end) {
  while (reader.pos() + 12 <= end) {
    const std::string signature = reader.tag();
    if (signature != "8BIM" && signature != "8B64") break;
    const std::string key = reader.tag();
    const std::int64_t length = reader.u32();
    const std::int64_t dataAt = reader.pos();
    if (key == "luni") {
      if (length >= 4) record.name = readUnicodeName(reader, length);
    } else if (key == "lsct" || key == "lsdk") {
      record.isSection = true;
      if (dialect == Dialect::layered && length >= 4) record.lsct = reader.u32();
    } else if (dialect == Dialect::layered && key == "iOpa") {
      if (length >= 1) record.fill = reader.u8();
    } else if (dialect == Dialect::layered && key == LumatelPSD::kPrivateBlockKey) {
      // Text nested too deeply to parse safely decodes as no block, like any other damage.
      record.extra = LumatelPSD::readPrivateBlock(reader.slice(length).bytes());
    }
    reader.setPos(dataAt + length);
  }
}

LayerRecord readRecord(BEReader& reader, Dialect dialect) {
  LayerRecord record;
  record.top = reader.i32();
  record.left = reader.i32();
  record.bottom = reader.i32();
  record.right = reader.i32();
  const std::int64_t channels = reader.u16();
  if (channels > reader.remaining() / 6) throw BEReader::Short();
  record.chans.reserve(static_cast<std::size_t>(channels));
  for (std::int64_t i = 0; i < channels; ++i) {
    const auto id = static_cast<std::int16_t>(reader.u16());
    record.chans.push_back({id, reader.u32()});
  }
  if (reader.tag() != "8BIM") throwDamaged(dialect, "layer record");
  record.key = reader.tag();
  record.opacity = reader.u8();
  record.clip = reader.u8();
  record.flags = reader.u8();
  reader.skip(1);
  const std::int64_t extraLength = reader.u32();
  const std::int64_t end = reader.pos() + extraLength;
  readMaskData(reader, dialect, record);
  reader.skip(reader.u32());  // blending ranges
  const std::int64_t nameLength = reader.u8();
  record.name = validUtf8(reader.slice(nameLength).bytes());
  reader.skip((4 - (1 + nameLength) % 4) % 4);
  readBlocks(reader, dialect, record, end);
  reader.setPos(end);
  return record;
}

std::int64_t readU16At(std::span<const std::uint8_t> bytes, std::int64_t at) {
  return bytes[static_cast<std::size_t>(at)] << 8 | bytes[static_cast<std::size_t>(at) + 1];
}

// Notes a plane's rows from its compression code on, with the reader at the code. PackBits
// rows are found through their byte counts, and the offset of the first canvas row of every
// tile row is kept for the decoders. Returns the first row that runs past the end of the file
// (the plane's height when none does); throws BEReader::Short when the raw plane or the row
// counts are not all there.
std::int64_t noteRows(BEReader& reader, std::span<const std::uint8_t> bytes,
                      std::int64_t canvasHeight, ChannelRows& rows) {
  const std::int64_t w = rows.width;
  const std::int64_t h = rows.height;
  rows.rowsInFile = h;
  if (rows.compression == 0) {
    rows.dataAt = reader.pos();
    if (w > reader.remaining() / h) throw BEReader::Short();
    return h;
  }
  if (h > reader.remaining() / 2) throw BEReader::Short();
  rows.countsAt = reader.pos();
  rows.dataAt = rows.countsAt + 2 * h;
  const std::int64_t firstY = std::max<std::int64_t>(rows.originY, 0);
  const std::int64_t endY = std::min(rows.originY + h, canvasHeight);
  rows.firstTileRow = firstY >> kTileShift;
  const std::int64_t size = static_cast<std::int64_t>(bytes.size());
  std::int64_t offset = rows.dataAt;
  for (std::int64_t r = 0; r < h; ++r) {
    const std::int64_t y = rows.originY + r;
    if (y >= firstY && y < endY && (y == firstY || (y & (kTileSize - 1)) == 0)) {
      rows.tileRowOffsets.push_back(offset);
    }
    const std::int64_t count = readU16At(bytes, rows.countsAt + 2 * r);
    if (count > size - offset) {
      rows.rowsInFile = r;
      return r;
    }
    offset += count;
  }
  return h;
}

bool decodesChannel(Dialect dialect, std::int16_t id) {
  return id >= (dialect == Dialect::layered ? -2 : -1) && id <= 2;
}

// Notes the channel data of every record, record by record and each record's channels in
// order. A channel's data starts where the previous one's stored length ends, whatever its
// decoding will read.
void noteChannels(BEReader& reader, Dialect dialect, ParsedFile& file) {
  const ByteSlice whole = reader.whole();
  const std::span<const std::uint8_t> bytes = whole.bytes();
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    LayerRecord& record = file.records[i];
    for (std::size_t j = 0; j < record.chans.size(); ++j) {
      const LayerRecord::Channel& channel = record.chans[j];
      const std::int64_t start = reader.pos();
      const bool mask = channel.id == -2;
      const std::int64_t w = mask ? record.maskRect.w : record.width();
      const std::int64_t h = mask ? record.maskRect.h : record.height();
      const FilePlace place{static_cast<std::int64_t>(i), static_cast<std::int64_t>(j), -1};
      if (w > 0 && h > 0 && decodesChannel(dialect, channel.id) && channel.length >= 2) {
        ChannelRows rows;
        rows.id = channel.id;
        rows.order = place.channel;
        rows.width = w;
        rows.height = h;
        rows.originX = mask ? record.maskRect.x : record.left;
        rows.originY = mask ? record.maskRect.y : record.top;
        try {
          rows.compression = reader.u16();
          if (rows.compression > 1) throw PSDError::unsupported("ZIP-compressed layers");
          const std::int64_t cut = noteRows(reader, bytes, file.height, rows);
          record.planes[static_cast<std::size_t>(channel.id + 2)] = std::move(rows);
          if (cut < h) {
            file.channelError.offer({place.record, place.channel, cut},
                                    std::make_exception_ptr(BEReader::Short()));
            return;
          }
        } catch (const LumatelError&) {
          file.channelError.offer(place, std::current_exception());
          return;
        }
      }
      reader.setPos(start + channel.length);
    }
  }
}

}  // namespace

void throwDamaged(Dialect dialect, const std::string& detail) {
  if (dialect == Dialect::layered) throw PSDError::damaged(detail);
  throw OmbrelFileError::damaged(detail);
}

ParsedFile parseHeader(BEReader& reader, Dialect dialect) {
  ParsedFile file;
  file.dialect = dialect;
  readHeader(reader, dialect, file);
  readResources(reader, file);
  const std::int64_t length = reader.u32();
  file.mergedAt = reader.pos() + length;
  return file;
}

ParsedFile parse(BEReader& reader, Dialect dialect) {
  ParsedFile file = parseHeader(reader, dialect);
  const std::int64_t length = file.mergedAt - reader.pos();
  if (length <= 4) return file;
  if (reader.u32() == 0) return file;
  // Widened before the sign is dropped: -32768 has no 16-bit absolute value.
  const std::int64_t count = std::abs(std::int64_t{static_cast<std::int16_t>(reader.u16())});
  // A record takes at least 34 bytes, so a short file cannot reserve for 32,768 of them.
  constexpr std::int64_t kSmallestRecord = 34;
  file.records.reserve(
      static_cast<std::size_t>(std::min(count, reader.remaining() / kSmallestRecord)));
  for (std::int64_t i = 0; i < count; ++i) file.records.push_back(readRecord(reader, dialect));
  noteChannels(reader, dialect, file);
  return file;
}

std::vector<ChannelRows> locateMergedPicture(BEReader& reader, const ParsedFile& file,
                                             FirstError& error) {
  reader.setPos(file.mergedAt);
  const std::uint16_t compression = reader.u16();
  if (compression > 1) throw PSDError::unsupported("ZIP-compressed picture");
  const std::int64_t w = file.width;
  const std::int64_t h = file.height;
  const std::int64_t channels = file.channels;
  const auto after = static_cast<std::int64_t>(file.records.size());
  const ByteSlice whole = reader.whole();
  const std::span<const std::uint8_t> bytes = whole.bytes();
  std::vector<ChannelRows> planes;
  const auto plane = [&](std::int64_t k) {
    ChannelRows rows;
    rows.id = static_cast<std::int16_t>(k);
    rows.order = k;
    rows.compression = compression;
    rows.width = w;
    rows.height = h;
    rows.rowsInFile = h;
    return rows;
  };
  if (compression == 0) {
    // Raw planes follow one another; they must all be there, those not used included.
    if (channels > 0 && channels > reader.remaining() / (w * h)) throw BEReader::Short();
    for (std::int64_t k = 0; k < std::min<std::int64_t>(channels, 4); ++k) {
      ChannelRows rows = plane(k);
      rows.dataAt = reader.pos() + k * w * h;
      planes.push_back(std::move(rows));
    }
  } else if (channels > 0) {
    // Every channel's row counts first, then every channel's rows.
    if (channels > reader.remaining() / (2 * h)) throw BEReader::Short();
    const std::int64_t size = reader.size();
    const std::int64_t countsAt = reader.pos();
    std::int64_t offset = countsAt + 2 * h * channels;
    for (std::int64_t k = 0; k < channels; ++k) {
      ChannelRows rows = plane(k);
      rows.countsAt = countsAt + 2 * h * k;
      rows.dataAt = offset;
      for (std::int64_t r = 0; r < h; ++r) {
        if ((r & (kTileSize - 1)) == 0) rows.tileRowOffsets.push_back(offset);
        const std::int64_t count = readU16At(bytes, rows.countsAt + 2 * r);
        if (count > size - offset) {
          rows.rowsInFile = r;
          break;
        }
        offset += count;
      }
      const std::int64_t cut = rows.rowsInFile;
      if (k < 4) planes.push_back(std::move(rows));
      if (cut < h) {
        error.offer({after, k, cut}, std::make_exception_ptr(BEReader::Short()));
        break;
      }
    }
  }
  return planes;
}

}  // namespace lumatel::PSDFile
