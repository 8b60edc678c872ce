/*
 * Checks the swatch file writer aco and the reader readACO, both against each other and against
 * bytes put together by hand. Exact layouts and round trips start from a Palette, while odd,
 * damaged or unusual input comes from swatchFile or directly from BEWriter. The cases build on one
 * rule: a file opens with a version 1 section of bare colours, and a following version 2 section
 * repeats the entries with names and takes over when it yields any. Failures are compared by their
 * text through errorDetail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/BEWriter.h"
#include "engine/io/PaletteLibrary.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using PaletteLibrary::aco;
using PaletteLibrary::readACO;

// The colour space code and its four 16-bit values, in file order. The name is a view and is
// written only in a version 2 section, so its characters must outlive the swatch; the tests use
// literals or a local array.
struct Swatch {
  std::uint16_t space, w, x, y, z;
  std::u16string_view name = {};
};

// A swatch file made by hand: the version 1 section, then optionally a version 2 section.
Bytes swatchFile(const std::vector<Swatch>& first, const std::vector<Swatch>* second = nullptr) {
  BEWriter writer;
  writer.u16(1);
  writer.u16(static_cast<std::uint16_t>(first.size()));
  const auto values = [&](const Swatch& s) {
    for (std::uint16_t v : {s.space, s.w, s.x, s.y, s.z}) writer.u16(v);
  };
  for (const Swatch& s : first) values(s);
  if (second) {
    writer.u16(2);
    writer.u16(static_cast<std::uint16_t>(second->size()));
    for (const Swatch& s : *second) {
      values(s);
      // The length counts the closing zero as well, so the name "n" is written as length 2, then
      // 'n', then 0.
      writer.u32(static_cast<std::uint32_t>(s.name.size() + 1));
      for (char16_t unit : s.name) writer.u16(unit);
      writer.u16(0);
    }
  }
  return std::move(writer).data();
}

// Returns the detail of the PaletteError that reading raises, or a marker text no case expects, so
// that an unexpected success shows up as a plain mismatch. Exceptions of other types pass through
// and fail the test.
std::string errorDetail(const Bytes& data) {
  try {
    readACO(data, "Fallback");
  } catch (const PaletteError& error) {
    return error.detail();
  }
  return "(no error)";
}

// Takes plain ints so that callers can pass literals; each must lie in 0 to 255, since the casts
// keep only the low byte. The result is opaque.
OmbrelColor bytes(int r, int g, int b) {
  return OmbrelColor::fromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                static_cast<std::uint8_t>(b), 255);
}

TEST(SwatchFileTest, WriterLayout) {
  // A channel's byte is doubled into 16 bits: 128 / 255 gives 0x80 and is stored as 0x8080, and
  // 0.5 also rounds to 0x80. The alpha of 0.5 leaves no trace in the file, and the empty name is
  // replaced by the colour's hex text.
  const Palette palette(
      "Two", {{OmbrelColor(128 / 255.0, 0, 1, 0.5), "A"}, {OmbrelColor(1, 0.5, 0, 1), ""}},
      Uuid::random(), false);
  const Bytes file = aco(palette);
  const Bytes expected = {
      0, 1,   0,    2,                                   // version 1, two entries
      0, 0,   0x80, 0x80, 0,    0,    0xFF, 0xFF, 0, 0,  // RGB 80 00 FF
      0, 0,   0xFF, 0xFF, 0x80, 0x80, 0,    0,    0, 0,  // RGB FF 80 00
      0, 2,   0,    2,                                   // version 2, two entries
      0, 0,   0x80, 0x80, 0,    0,    0xFF, 0xFF, 0, 0,   0, 0,   0, 2,   0, 'A', 0, 0,  // "A"
      0, 0,   0xFF, 0xFF, 0x80, 0x80, 0,    0,    0, 0,   0, 0,   0, 8,  // "#FF8000"
      0, '#', 0,    'F',  0,    'F',  0,    '8',  0, '0', 0, '0', 0, '0', 0, 0};
  EXPECT_EQ(file, expected);
  // A named entry takes 10 bytes of colour, 4 of length and 2 for each unit: "A" with its zero is
  // 2 units, "#FF8000" with its zero is 8. The whole file is 76 bytes.
  EXPECT_EQ(file.size(), 4 + 20 + 4 + (14 + 2 * 2) + (14 + 2 * 8u));
}

// The colours are made from bytes because those survive 16 bits exactly: v * 257 / 65535 equals v
// / 255. The names cover a surrogate pair and a line break.
TEST(SwatchFileTest, RoundTripKeepsNames) {
  const Palette palette("Not stored",
                        {{bytes(1, 2, 3), "Plain"},
                         {bytes(255, 255, 255), "\u00C9cru \u8272 \U0001F3A8"},
                         {bytes(0, 128, 255), "Two\nlines"},
                         {bytes(9, 9, 9), ""}},
                        Uuid::random(), false);
  const Palette back = readACO(aco(palette), "Fallback");
  // The format has no place for the palette's own name or id, so the name comes from the caller
  // and the id is a new one.
  EXPECT_EQ(back.name, "Fallback");
  EXPECT_FALSE(back.isBuiltIn);
  EXPECT_NE(back.id, palette.id);
  std::vector<PaletteColor> expected = palette.colors;
  // The empty name went out as hex text, so it comes back as that text and not as empty.
  expected[3].name = "#090909";
  EXPECT_EQ(back.colors, expected);
}

TEST(SwatchFileTest, VersionOneOnlyAndStrayTails) {
  const std::vector<Swatch> first = {{0, 0xFFFF, 0, 0, 0}, {0, 0, 0x8080, 0, 0}};
  const std::vector<PaletteColor> expected = {{OmbrelColor(1, 0, 0, 1), ""},
                                              {OmbrelColor(0, 0x8080 / 65535.0, 0, 1), ""}};
  struct Case {
    std::string name;
    Bytes tail;
  };
  // After a whole version 1 section, a tail too short for a version and a count, or one with a
  // version other than 2, is ignored rather than refused.
  const Case cases[] = {{"no tail", {}},
                        {"two stray bytes", {0, 2}},
                        {"three stray bytes", {0, 2, 0}},
                        {"four bytes of another version", {0, 3, 0, 1}}};
  for (const Case& c : cases) {
    Bytes file = swatchFile(first);
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(readACO(file, "F").colors, expected) << c.name;
  }

  // A version 2 section with nothing readable leaves the version 1 entries.
  const std::vector<Swatch> lab = {{7, 1, 2, 3, 0, u"Lab one"}, {7, 1, 2, 3, 0, u"Lab two"}};
  EXPECT_EQ(readACO(swatchFile(first, &lab), "F").colors, expected);
  const std::vector<Swatch> none;
  EXPECT_EQ(readACO(swatchFile(first, &none), "F").colors, expected);
}

TEST(SwatchFileTest, ColourSpaces) {
  struct Case {
    std::string name;
    Swatch swatch;
    std::optional<OmbrelColor> color;  // nothing: skipped
  };
  // Hue runs over 0 to 65535, so 43690 is two thirds of a turn, which is blue. CMYK values are
  // inverted, 0xFFFF meaning no ink. Grey runs to 10000: 5000 gives 0.5, and 12000 is held at 1.
  // Values a space doesn't use, such as 1234 for RGB, have no effect.
  const Case cases[] = {
      {"RGB", {0, 0xFFFF, 0x8080, 0, 1234}, OmbrelColor(1, 0x8080 / 65535.0, 0, 1)},
      {"HSB red", {1, 0, 0xFFFF, 0xFFFF, 0}, OmbrelColor(1, 0, 0, 1)},
      {"HSB full turn is red", {1, 0xFFFF, 0xFFFF, 0xFFFF, 0}, OmbrelColor(1, 0, 0, 1)},
      {"HSB half-saturated blue",
       {1, 43690, 0x8000, 0xFFFF, 0},
       OmbrelColor::fromHSV(43690 / 65535.0, 0x8000 / 65535.0, 1, 1)},
      {"CMYK without ink is white", {2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, OmbrelColor(1, 1, 1, 1)},
      {"CMYK full black is black", {2, 0xFFFF, 0xFFFF, 0xFFFF, 0}, OmbrelColor(0, 0, 0, 1)},
      {"CMYK full cyan", {2, 0, 0xFFFF, 0xFFFF, 0xFFFF}, OmbrelColor(0, 1, 1, 1)},
      {"grey mid", {8, 5000, 1, 2, 3}, OmbrelColor(0.5, 0.5, 0.5, 1)},
      {"grey beyond white", {8, 12000, 0, 0, 0}, OmbrelColor(1, 1, 1, 1)},
      {"Pantone", {3, 1, 1, 1, 1}, std::nullopt},
      {"Lab", {7, 1, 1, 1, 1}, std::nullopt},
      {"space 9", {9, 1, 1, 1, 1}, std::nullopt},
      {"space 65535", {0xFFFF, 1, 1, 1, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The swatch under test sits between two plain ones, so a skip drops only itself.
    const Swatch black{0, 0, 0, 0, 0};
    const std::vector<Swatch> first = {black, c.swatch, black};
    const Palette palette = readACO(swatchFile(first), "F");
    // This must stop the test on a wrong count, because the entry at index 1 is read next.
    ASSERT_EQ(palette.colors.size(), c.color ? 3u : 2u) << c.name;
    if (c.color) {
      EXPECT_EQ(palette.colors[1].color, *c.color) << c.name;
    }

    // With a version 2 section the name shows which entry survived. If the middle swatch is
    // skipped, index 1 is the last black one, named "n"; reading it correctly also proves that the
    // skipped swatch's name was stepped over.
    std::vector<Swatch> named = first;
    for (Swatch& s : named) s.name = u"n";
    named[1].name = u"middle";
    const Palette second = readACO(swatchFile(first, &named), "F");
    ASSERT_EQ(second.colors.size(), c.color ? 3u : 2u) << c.name;
    EXPECT_EQ(second.colors[1].name, c.color ? "middle" : "n") << c.name;
  }
}

TEST(SwatchFileTest, NamesDropZeroUnitsAndReplaceUnpairedSurrogates) {
  const std::vector<Swatch> first = {{0, 0, 0, 0, 0}};
  const char16_t units[] = {u'a', 0, u'b', 0xD800, u'!'};
  // The explicit length of 5 keeps the units after the embedded zero; built from the pointer
  // alone, the view would end after 'a'.
  const std::vector<Swatch> withZero = {{0, 0, 0, 0, 0, std::u16string_view(units, 5)}};
  EXPECT_EQ(readACO(swatchFile(first, &withZero), "F").colors[0].name, "ab\uFFFD!");

  // A length of 0 reads no units at all, not even a terminator.
  BEWriter writer;
  // One black entry in version 1, then one red entry in version 2, so a red result proves that the
  // second section was used. The data ends right after the zero length.
  for (std::uint16_t v : {1, 1, 0, 0, 0, 0, 0, 2, 1, 0, 0xFFFF, 0, 0, 0}) writer.u16(v);
  writer.u32(0);
  const Palette unnamed = readACO(std::move(writer).data(), "F");
  EXPECT_EQ(unnamed.colors, (std::vector<PaletteColor>{{OmbrelColor(1, 0, 0, 1), ""}}));
}

TEST(SwatchFileTest, CutShortAtEveryLength) {
  const Palette palette("P", {{bytes(10, 20, 30), "Ink"}, {bytes(200, 100, 0), "\u00C9t\u00E9"}},
                        Uuid::random(), false);
  const Bytes file = aco(palette);
  const std::size_t versionOneEnd = 4 + 2 * 10;
  // The file is 72 bytes long: 24 for version 1, 4 for the next header and 22 for each named
  // entry. Lengths 24 to 27 still read; from 28 on the header promises two entries that are not
  // all there.
  for (std::size_t length = 0; length < file.size(); ++length) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    if (length < versionOneEnd || length >= versionOneEnd + 4) {
      EXPECT_EQ(errorDetail(prefix), "the file is cut short") << length;
    } else {
      // The first section is whole and fewer than four bytes follow: they are ignored.
      const Palette read = readACO(prefix, "F");
      ASSERT_EQ(read.colors.size(), 2u) << length;
      EXPECT_EQ(read.colors[1], PaletteColor(bytes(200, 100, 0), "")) << length;
    }
  }
  EXPECT_EQ(readACO(file, "F").colors, palette.colors);
}

TEST(SwatchFileTest, CountsAndLengthsAreCheckedAgainstTheData) {
  struct Case {
    std::string name;
    Bytes file;
    std::string detail;
  };
  // A complete version 1 section does not rescue the file once a version 2 header claims more
  // entries than follow.
  Bytes claimsNamed = swatchFile({{0, 0, 0, 0, 0}});
  claimsNamed.insert(claimsNamed.end(), {0, 2, 0xFF, 0xFF, 0, 0});
  BEWriter hugeName;
  for (std::uint16_t v : {1, 1, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0}) hugeName.u16(v);
  // At two bytes a unit this length comes to 8,589,934,590 bytes, more than 32 bits can hold,
  // while a single unit follows.
  hugeName.u32(0xFFFFFFFF);
  hugeName.u16('a');
  const Case cases[] = {
      {"empty", {}, "the file is cut short"},
      {"one byte", {0}, "the file is cut short"},
      {"version 2 first", {0, 2, 0, 0}, "not a Photoshop swatch file"},
      {"version 0", {0, 0, 0, 0}, "not a Photoshop swatch file"},
      {"65,535 entries claimed by 6 bytes", {0, 1, 0xFF, 0xFF, 0, 0}, "the file is cut short"},
      {"65,535 named entries claimed by 2 bytes", claimsNamed, "the file is cut short"},
      {"a name of 4 billion units", std::move(hugeName).data(), "the file is cut short"},
      {"no entries", {0, 1, 0, 0}, "no colors found"},
      {"only skipped spaces", swatchFile({{3, 0, 0, 0, 0}, {12, 0, 0, 0, 0}}), "no colors found"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorDetail(c.file), c.detail) << c.name;
}

TEST(SwatchFileTest, WriterRefusesWhatTheFormatCannotCount) {
  // The count field has 16 bits: 65535 is the largest that fits, and 65536 would wrap to 0.
  const Palette huge("Huge", std::vector<PaletteColor>(65536, {OmbrelColor::black, "k"}),
                     Uuid::random(), false);
  EXPECT_THROW(aco(huge), PaletteWriteError);
  const Palette largest("Largest", std::vector<PaletteColor>(65535, {OmbrelColor::black, ""}),
                        Uuid::random(), false);
  EXPECT_EQ(readACO(aco(largest), "F").colors.size(), 65535u);
}

}  // namespace
}  // namespace lumatel
