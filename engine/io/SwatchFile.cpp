// Photoshop colour swatch files: a version 1 section of colours and a version 2 section of
// the same colours with names.
#include <limits>
#include <optional>

#include "engine/io/BEReader.h"
#include "engine/io/BEWriter.h"
#include "engine/io/PaletteLibrary.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::PaletteLibrary {
namespace {

enum SwatchSpace : std::uint16_t { kRGB = 0, kHSB = 1, kCMYK = 2, kGrayscale = 8 };

constexpr std::int64_t kEntryBytesV1 = 10;
constexpr std::int64_t kEntryBytesV2 = 14;  // without its name

struct SwatchValues {
  std::uint16_t space, w, x, y, z;
};

SwatchValues readValues(BEReader& reader) {
  SwatchValues v;
  v.space = reader.u16();
  v.w = reader.u16();
  v.x = reader.u16();
  v.y = reader.u16();
  v.z = reader.u16();
  return v;
}

void writeValues(BEWriter& writer, const OmbrelColor& color) {
  writer.u16(kRGB);
  writer.u16(static_cast<std::uint16_t>(color.r8() * 257));
  writer.u16(static_cast<std::uint16_t>(color.g8() * 257));
  writer.u16(static_cast<std::uint16_t>(color.b8() * 257));
  writer.u16(0);
}

double fraction(std::uint16_t value) { return value / 65535.0; }

// The opaque colour of an entry, or nothing for a colour space that is not read.
std::optional<OmbrelColor> swatchColor(const SwatchValues& v) {
  switch (v.space) {
    case kRGB:
      return OmbrelColor(fraction(v.w), fraction(v.x), fraction(v.y), 1);
    case kHSB:
      return OmbrelColor::fromHSV(fraction(v.w), fraction(v.x), fraction(v.y), 1);
    case kCMYK: {
      // The format stores 65535 for no ink.
      const double c = 1 - fraction(v.w);
      const double m = 1 - fraction(v.x);
      const double ye = 1 - fraction(v.y);
      const double k = 1 - fraction(v.z);
      return OmbrelColor((1 - c) * (1 - k), (1 - m) * (1 - k), (1 - ye) * (1 - k), 1);
    }
    case kGrayscale: {
      const double level = v.w / 10000.0;
      return OmbrelColor(level, level, level, 1);
    }
    default:
      return std::nullopt;
  }
}

// Throws Short unless `count` records of at least `bytesEach` bytes can still follow, so
// that a damaged count never reserves memory the data cannot fill.
void requireRecords(const BEReader& reader, std::int64_t count, std::int64_t bytesEach) {
  if (count > reader.remaining() / bytesEach) throw BEReader::Short();
}

// A version 2 name: a 32-bit count of UTF-16 units, the terminator included.
std::string readName(BEReader& reader) {
  const std::uint32_t units = reader.u32();
  requireRecords(reader, units, 2);
  std::u16string name;
  name.reserve(units);
  for (std::uint32_t i = 0; i < units; ++i) {
    // Zero units (the terminator, and any stray one) are dropped.
    if (const char16_t unit = reader.u16()) name.push_back(unit);
  }
  return fromUtf16(name);
}

// The entries of one section after its version: a count, then five values per entry and,
// in the named section, a name. Entries of colour spaces that are not read are skipped.
std::vector<PaletteColor> readSection(BEReader& reader, bool named) {
  const std::uint16_t count = reader.u16();
  requireRecords(reader, count, named ? kEntryBytesV2 : kEntryBytesV1);
  std::vector<PaletteColor> entries;
  entries.reserve(count);
  for (int k = 0; k < count; ++k) {
    const SwatchValues values = readValues(reader);
    std::string name = named ? readName(reader) : std::string();
    if (const auto color = swatchColor(values)) entries.emplace_back(*color, std::move(name));
  }
  return entries;
}

}  // namespace

std::vector<std::uint8_t> aco(const Palette& palette) {
  const std::size_t count = palette.colors.size();
  if (count > std::numeric_limits<std::uint16_t>::max()) {
    throw PaletteWriteError(
        "A Photoshop swatch file holds at most 65,535 colors; this palette has " +
        std::to_string(count) + ".");
  }
  BEWriter writer;
  writer.u16(1);
  writer.u16(static_cast<std::uint16_t>(count));
  for (const PaletteColor& entry : palette.colors) writeValues(writer, entry.color);
  writer.u16(2);
  writer.u16(static_cast<std::uint16_t>(count));
  for (const PaletteColor& entry : palette.colors) {
    writeValues(writer, entry.color);
    const std::u16string name = utf16(entry.name.empty() ? entry.color.hex() : entry.name);
    if (name.size() >= std::numeric_limits<std::uint32_t>::max()) {
      throw PaletteWriteError("A color name is too long for a Photoshop swatch file.");
    }
    writer.u32(static_cast<std::uint32_t>(name.size() + 1));
    for (char16_t unit : name) writer.u16(unit);
    writer.u16(0);
  }
  return std::move(writer).data();
}

Palette readACO(std::span<const std::uint8_t> data, const std::string& fallbackName) {
  std::vector<PaletteColor> entries;
  try {
    BEReader reader(data);
    if (reader.u16() != 1) throw PaletteError::unreadable("not a Photoshop swatch file");
    entries = readSection(reader, false);
    // Fewer than four trailing bytes, or a section of another version, are ignored.
    if (reader.remaining() >= 4 && reader.u16() == 2) {
      std::vector<PaletteColor> named = readSection(reader, true);
      if (!named.empty()) entries = std::move(named);
    }
  } catch (const BEReader::Short&) {
    throw PaletteError::unreadable("the file is cut short");
  }
  if (entries.empty()) throw PaletteError::unreadable("no colors found");
  return Palette(fallbackName, std::move(entries), Uuid::random(), false);
}

}  // namespace lumatel::PaletteLibrary
