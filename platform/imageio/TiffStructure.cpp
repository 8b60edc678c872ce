// The first directory of a TIFF stream (classic or BigTIFF): its resolution, whether every
// value it stores by offset (strips, tiles, colour profile) lies inside the file, and whether
// its strips or tiles are enough for the picture's declared size. EXIF blocks are TIFF
// streams too.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "platform/imageio/PictureStructure.h"

namespace lumatel::imageio {
namespace {

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kPhotometric = 262;
constexpr std::uint16_t kStripOffsets = 273;
constexpr std::uint16_t kSamplesPerPixel = 277;
constexpr std::uint16_t kRowsPerStrip = 278;
constexpr std::uint16_t kStripByteCounts = 279;
constexpr std::uint16_t kPlanarConfiguration = 284;
constexpr std::uint16_t kTileWidth = 322;
constexpr std::uint16_t kTileLength = 323;
constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kResolutionUnit = 296;
constexpr std::uint16_t kTileOffsets = 324;
constexpr std::uint16_t kTileByteCounts = 325;

constexpr std::uint64_t kNoCompression = 1, kLzw = 5, kJpeg = 7, kDeflate = 8,
                        kAdobeDeflate = 32946, kPackBits = 32773;
constexpr std::uint64_t kYCbCr = 6;

constexpr std::uint16_t kTypeShort = 3, kTypeLong = 4, kTypeRational = 5, kTypeLong8 = 16;

std::uint64_t typeSize(std::uint16_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
      return 8;
    default:
      return 0;
  }
}

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint64_t count = 0;
  std::uint64_t valueOffset = 0;  // where the values start in the stream
};

class Directory {
 public:
  // The first directory of the stream; nothing when its header or entries do not fit.
  static std::optional<Directory> first(const ByteView& stream) {
    const std::optional<std::uint8_t> order = stream.u8(0);
    if (!order || (*order != 'I' && *order != 'M')) return std::nullopt;
    const ByteView v = stream.withEndianness(*order == 'M');
    const std::optional<std::uint16_t> version = v.u16(2);
    Directory directory(v);
    std::optional<std::uint64_t> offset;
    if (version == 42) {
      offset = v.u32(4);
    } else if (version == 43 && v.u16(4) == 8 && v.u16(6) == 0) {
      directory.big_ = true;
      offset = v.u64(8);
    }
    if (!offset) return std::nullopt;
    const std::uint64_t countSize = directory.big_ ? 8 : 2;
    const std::uint64_t entrySize = directory.big_ ? 20 : 12;
    const std::optional<std::uint64_t> count =
        directory.big_ ? v.u64(*offset) : std::optional<std::uint64_t>(v.u16(*offset));
    if (!count || *count > v.size() / entrySize || !v.has(*offset + countSize, *count * entrySize))
      return std::nullopt;
    directory.entriesOffset_ = *offset + countSize;
    directory.count_ = *count;
    return directory;
  }

  std::uint64_t count() const { return count_; }
  std::uint16_t tagAt(std::uint64_t i) const { return *v_.u16(entryOffset(i)); }
  std::uint16_t typeAt(std::uint64_t i) const { return *v_.u16(entryOffset(i) + 2); }

  // Entry i, or nothing when its type is unknown or its values do not lie inside the stream.
  std::optional<Entry> entryAt(std::uint64_t i) const {
    const std::uint64_t at = entryOffset(i);
    Entry e{*v_.u16(at), *v_.u16(at + 2), big_ ? *v_.u64(at + 4) : *v_.u32(at + 4), 0};
    const std::uint64_t size = typeSize(e.type);
    const std::uint64_t inlineBytes = big_ ? 8 : 4;
    const std::uint64_t valueField = at + (big_ ? 12 : 8);
    if (size == 0 || e.count > v_.size() / size) return std::nullopt;
    if (e.count * size <= inlineBytes) {
      e.valueOffset = valueField;
    } else {
      const std::optional<std::uint64_t> pointer =
          big_ ? v_.u64(valueField) : std::optional<std::uint64_t>(v_.u32(valueField));
      if (!pointer || !v_.has(*pointer, e.count * size)) return std::nullopt;
      e.valueOffset = *pointer;
    }
    return e;
  }

  std::optional<Entry> entry(std::uint16_t tag) const {
    for (std::uint64_t i = 0; i < count_; ++i) {
      if (tagAt(i) == tag) return entryAt(i);
    }
    return std::nullopt;
  }

  // The first value of an integer entry, or `fallback` when the directory has none.
  std::optional<std::uint64_t> first(std::uint16_t tag, std::uint64_t fallback) const {
    for (std::uint64_t i = 0; i < count_; ++i) {
      if (tagAt(i) != tag) continue;
      const std::optional<Entry> e = entryAt(i);
      if (!e) return std::nullopt;
      return integer(*e, 0);
    }
    return fallback;
  }

  // Value i of an unsigned integer entry (SHORT, LONG or LONG8).
  std::optional<std::uint64_t> integer(const Entry& e, std::uint64_t i) const {
    if (i >= e.count) return std::nullopt;
    switch (e.type) {
      case kTypeShort:
        return v_.u16(e.valueOffset + i * 2);
      case kTypeLong:
        return v_.u32(e.valueOffset + i * 4);
      case kTypeLong8:
        return v_.u64(e.valueOffset + i * 8);
      default:
        return std::nullopt;
    }
  }

  std::optional<double> rational(const Entry& e) const {
    if (e.type != kTypeRational || e.count < 1) return std::nullopt;
    const std::uint32_t numerator = *v_.u32(e.valueOffset);
    const std::uint32_t denominator = *v_.u32(e.valueOffset + 4);
    if (denominator == 0) return std::nullopt;
    return static_cast<double>(numerator) / denominator;
  }

  const ByteView& bytes() const { return v_; }

 private:
  explicit Directory(ByteView v) : v_(v) {}
  std::uint64_t entryOffset(std::uint64_t i) const { return entriesOffset_ + i * (big_ ? 20 : 12); }
  ByteView v_;
  bool big_ = false;
  std::uint64_t entriesOffset_ = 0;
  std::uint64_t count_ = 0;
};

std::optional<double> resolutionOf(const Directory& directory) {
  const std::optional<Entry> x = directory.entry(kXResolution);
  if (!x) return std::nullopt;
  const std::optional<double> value = directory.rational(*x);
  if (!value) return std::nullopt;
  std::uint64_t unit = 2;  // inches unless the file says otherwise
  if (const std::optional<Entry> u = directory.entry(kResolutionUnit)) {
    unit = directory.integer(*u, 0).value_or(2);
  }
  if (unit == 2) return *value;
  if (unit == 3) return dpiFromMetric(*value, kCentimetresPerInch);
  return std::nullopt;  // no absolute unit: an aspect ratio only
}

// True when the values of every entry of a known type lie inside the stream: libtiff skips a
// tag whose values it cannot read and reads the picture without it (its colour profile, say).
bool valuesInside(const Directory& directory) {
  for (std::uint64_t i = 0; i < directory.count(); ++i) {
    if (typeSize(directory.typeAt(i)) != 0 && !directory.entryAt(i)) return false;
  }
  return true;
}

std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

// The fewest stored bytes that can decode to `plain` bytes (`pixels` pixels) with the
// compression, from the densest coding each codec has; one byte for codecs without a useful
// bound (fax, LZMA, Zstandard, …).
std::uint64_t fewestStoredBytes(std::uint64_t compression, std::uint64_t plain,
                                std::uint64_t pixels) {
  switch (compression) {
    case kNoCompression:
      return plain;
    case kPackBits:  // a run of 128 bytes in two
      return ceilDiv(plain, 64);
    case kLzw:  // codes of at least 9 bits, each for a string of at most 4096 bytes
      return ceilDiv(plain, 3641);
    case kDeflate:
    case kAdobeDeflate:  // 258 bytes for two bits
      return ceilDiv(plain, 1032);
    case kJpeg:  // a bit for each 8 × 8 block of the first component
      return ceilDiv(pixels, 64 * 8);
    default:
      return plain > 0 ? 1 : 0;
  }
}

// True when the strips or tiles of the directory are enough for its declared size: as many as
// the size needs, each inside the stream and long enough for its share of the picture.
bool blocksCover(const Directory& directory) {
  constexpr std::uint64_t kWholePicture = 0xFFFFFFFF;  // the default rows per strip
  const std::optional<std::uint64_t> width = directory.first(kImageWidth, 0);
  const std::optional<std::uint64_t> height = directory.first(kImageLength, 0);
  const std::optional<std::uint64_t> bits = directory.first(kBitsPerSample, 1);
  const std::optional<std::uint64_t> samples = directory.first(kSamplesPerPixel, 1);
  const std::optional<std::uint64_t> planar = directory.first(kPlanarConfiguration, 1);
  const std::optional<std::uint64_t> compression = directory.first(kCompression, kNoCompression);
  const std::optional<std::uint64_t> photometric = directory.first(kPhotometric, 0);
  if (!width || !height || !bits || !samples || !planar || !compression || !photometric) {
    return false;
  }
  constexpr std::uint64_t kLargestSide = std::uint64_t{1} << 32;
  if (*width == 0 || *height == 0 || *width > kLargestSide || *height > kLargestSide ||
      *bits == 0 || *bits > 64 || *samples == 0 || *samples > 0xFFFF) {
    return false;
  }
  const bool separatePlanes = *planar == 2;
  const std::uint64_t planes = separatePlanes ? *samples : 1;
  const std::uint64_t samplesPerPixel = separatePlanes ? 1 : *samples;

  const bool tiled = directory.entry(kTileWidth).has_value();
  std::uint64_t blockWidth = *width, blockRows = 0, across = 1;
  if (tiled) {
    const std::optional<std::uint64_t> tileWidth = directory.first(kTileWidth, 0);
    const std::optional<std::uint64_t> tileLength = directory.first(kTileLength, 0);
    if (!tileWidth || !tileLength || *tileWidth == 0 || *tileLength == 0) return false;
    blockWidth = std::min(*tileWidth, kLargestSide);
    blockRows = std::min(*tileLength, kLargestSide);
    across = ceilDiv(*width, blockWidth);
  } else {
    const std::optional<std::uint64_t> rowsPerStrip = directory.first(kRowsPerStrip, kWholePicture);
    if (!rowsPerStrip || *rowsPerStrip == 0) return false;
    blockRows = std::min(*rowsPerStrip, *height);
  }
  const std::uint64_t down = ceilDiv(*height, blockRows);
  std::uint64_t blocksPerPlane = 0, blocks = 0;
  if (__builtin_mul_overflow(across, down, &blocksPerPlane) ||
      __builtin_mul_overflow(blocksPerPlane, planes, &blocks)) {
    return false;
  }

  const std::optional<Entry> offsets = directory.entry(tiled ? kTileOffsets : kStripOffsets);
  const std::optional<Entry> counts = directory.entry(tiled ? kTileByteCounts : kStripByteCounts);
  if (!offsets || !counts || offsets->count != counts->count || offsets->count < blocks) {
    return false;
  }
  // Below 2^32 × 2^16 × 2^6 bits: no overflow.
  const std::uint64_t rowBytes = ceilDiv(blockWidth * samplesPerPixel * *bits, 8);
  // Uncompressed YCbCr may store its colour at a third of the samples or less.
  const bool subsampled = *photometric == kYCbCr && *compression != kJpeg;
  for (std::uint64_t i = 0; i < blocks; ++i) {
    const std::optional<std::uint64_t> offset = directory.integer(*offsets, i);
    const std::optional<std::uint64_t> count = directory.integer(*counts, i);
    if (!offset || !count || !directory.bytes().has(*offset, *count)) return false;
    // Strips run down each plane; the last one of a plane may be shorter.
    const std::uint64_t rows =
        tiled ? blockRows : std::min(blockRows, *height - (i % down) * blockRows);
    std::uint64_t plain = 0, pixels = 0;
    if (__builtin_mul_overflow(rows, rowBytes, &plain) ||
        __builtin_mul_overflow(rows, blockWidth, &pixels)) {
      return false;
    }
    if (subsampled) plain /= 3;
    // libtiff reads a single uncompressed strip whose count is too small (as old writers
    // stored it) as far as the picture needs: the file must hold that much.
    const std::uint64_t stored =
        *compression == kNoCompression && blocks == 1 ? directory.bytes().size() - *offset : *count;
    if (stored < fewestStoredBytes(*compression, plain, pixels)) return false;
  }
  return true;
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  putU16(out, static_cast<std::uint16_t>(value));
  putU16(out, static_cast<std::uint16_t>(value >> 16));
}

// A resolution as a reduced fraction with a denominator of at most 1000.
std::pair<std::uint32_t, std::uint32_t> rationalOf(double dpi) {
  constexpr double kLargest = 4'000'000;  // keeps the numerator inside 32 bits
  const double clamped = std::isfinite(dpi) ? std::clamp(dpi, 0.0, kLargest) : 0.0;
  std::uint64_t numerator = static_cast<std::uint64_t>(std::llround(clamped * 1000));
  std::uint64_t denominator = 1000;
  const std::uint64_t divisor = std::gcd(numerator, denominator);
  numerator /= divisor;
  denominator /= divisor;
  return {static_cast<std::uint32_t>(numerator), static_cast<std::uint32_t>(denominator)};
}

}  // namespace

std::optional<double> tiffResolution(ByteView tiff) {
  const std::optional<Directory> directory = Directory::first(tiff);
  if (!directory) return std::nullopt;
  return resolutionOf(*directory);
}

PictureStructure inspectTiff(ByteView bytes) {
  PictureStructure result;
  const std::optional<Directory> directory = Directory::first(bytes);
  if (!directory) return result;
  const std::optional<Entry> width = directory->entry(kImageWidth);
  const std::optional<Entry> height = directory->entry(kImageLength);
  if (width && height) {
    const std::uint64_t w = directory->integer(*width, 0).value_or(0);
    const std::uint64_t h = directory->integer(*height, 0).value_or(0);
    constexpr std::uint64_t kLargest = INT64_MAX;
    result.size = DeclaredSize{static_cast<std::int64_t>(std::min(w, kLargest)),
                               static_cast<std::int64_t>(std::min(h, kLargest))};
  }
  result.complete = valuesInside(*directory) && blocksCover(*directory);
  result.dpi = resolutionOf(*directory);
  return result;
}

std::vector<std::uint8_t> resolutionExif(double dpiX, double dpiY) {
  constexpr std::uint16_t kEntries = 3;
  constexpr std::uint32_t kDirectory = 8;
  constexpr std::uint32_t kValues = kDirectory + 2 + kEntries * 12 + 4;
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0};
  putU32(out, kDirectory);
  putU16(out, kEntries);
  const auto rationalEntry = [&](std::uint16_t tag, std::uint32_t valueOffset) {
    putU16(out, tag);
    putU16(out, kTypeRational);
    putU32(out, 1);
    putU32(out, valueOffset);
  };
  rationalEntry(kXResolution, kValues);
  rationalEntry(kYResolution, kValues + 8);
  putU16(out, kResolutionUnit);
  putU16(out, kTypeShort);
  putU32(out, 1);
  putU32(out, 2);  // inches, in the first two bytes of the value field
  putU32(out, 0);  // no further directory
  for (const double dpi : {dpiX, dpiY}) {
    const auto [numerator, denominator] = rationalOf(dpi);
    putU32(out, numerator);
    putU32(out, denominator);
  }
  return out;
}

}  // namespace lumatel::imageio
