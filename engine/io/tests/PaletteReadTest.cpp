/*
 * Exercises palette reading on byte vectors built in memory: the hex-list reader called directly,
 * and PaletteLibrary::read, which picks a reader from the file name and the content. A table
 * drives that choice, each row holding either the palette name to expect or the error detail to
 * expect. errorDetail turns a thrown PaletteError into a string, so refusals compare like ordinary
 * values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/PaletteLibrary.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes utf8(std::string_view text) { return Bytes(text.begin(), text.end()); }

// An unexpected success yields "(no error)", which matches no expected detail and so shows up in
// the failure message. Exceptions of other types pass through and fail the test.
std::string errorDetail(const Bytes& data, std::string_view fileName) {
  try {
    PaletteLibrary::read(data, fileName);
  } catch (const PaletteError& error) {
    return error.detail();
  }
  return "(no error)";
}

TEST(PaletteReadTest, HexList) {
  const Palette palette =
      PaletteLibrary::readHexList("#f00, 00ff00;  #00F\n#FFAA00CC", "Brand colours");
  EXPECT_EQ(palette.name, "Brand colours");
  EXPECT_FALSE(palette.isBuiltIn);
  // Three digits are doubled, so #f00 is FF0000. A fourth pair is alpha: 0xCC / 255 = 204 / 255 =
  // 0.8.
  const std::vector<PaletteColor> expected = {{OmbrelColor(1, 0, 0, 1), ""},
                                              {OmbrelColor(0, 1, 0, 1), ""},
                                              {OmbrelColor(0, 0, 1, 1), ""},
                                              {OmbrelColor(1, 0xAA / 255.0, 0, 0.8), ""}};
  EXPECT_EQ(palette.colors, expected);

  // No comment syntax: words made of hex digits are colours; anything else is skipped.
  const Palette words = PaletteLibrary::readHexList(
      "bad decade #12345 nothing\r\n\t\u00A0#abcdef\u00A0,,;#GGGGGG", "W");
  // "bad" doubles to BBAADD and "decade" is six digits as it stands. Five digits, "nothing" and
  // GGGGGG give no entry, and no-break spaces separate words like ordinary ones.
  ASSERT_EQ(words.colors.size(), 3u);
  EXPECT_EQ(words.colors[0].color.hex(), "#BBAADD");
  EXPECT_EQ(words.colors[1].color.hex(), "#DECADE");
  EXPECT_EQ(words.colors[2].color.hex(), "#ABCDEF");

  try {
    PaletteLibrary::readHexList("red green, blue", "X");
    ADD_FAILURE() << "no error";
  } catch (const PaletteError& error) {
    EXPECT_STREQ(error.what(), "This palette file can't be read: no #RRGGBB colors found.");
  }
}

TEST(PaletteReadTest, ChoosesTheReaderByExtensionAndContent) {
  const Palette black("Inside", {{OmbrelColor::black, "Black"}}, Uuid::random(), false);
  const Bytes gimp = utf8("GIMP Palette\n  0   0   0\tBlack\n");  // no "Name:" line
  const Bytes swatch = PaletteLibrary::aco(black);
  Bytes spacedGimp = gimp;
  spacedGimp.insert(spacedGimp.begin(), ' ');
  Bytes bomGimp = gimp;
  bomGimp.insert(bomGimp.begin(), {0xEF, 0xBB, 0xBF});

  struct Case {
    std::string fileName;
    Bytes data;
    std::string name;    // of the palette read, or
    std::string detail;  // the error's detail
  };
  // The extension matches in either case and beats the content, so a GIMP file called .aco fails.
  // Elsewhere a GIMP signature at the very first byte is recognised, and the rest is read as a hex
  // list.
  const Case cases[] = {
      {"Brand.GPL", gimp, "Brand", ""},
      {"Named.gpl", utf8(PaletteLibrary::gpl(black)), "Inside", ""},
      {"Brand.txt", gimp, "Brand", ""},
      {"Brand", gimp, "Brand", ""},
      {"Brand.txt", spacedGimp, "", "no #RRGGBB colors found"},
      {"Brand.gpl", spacedGimp, "Brand", ""},
      {"Brand.gpl", bomGimp, "", "not a GIMP palette"},
      {"Brand.txt", bomGimp, "", "no #RRGGBB colors found"},
      {"Swatches.aco", swatch, "Swatches", ""},
      {"a.b.ACO", swatch, "a.b", ""},
      {"Swatches.bin", swatch, "", "no #RRGGBB colors found"},
      {"Swatches.aco", gimp, "", "not a Photoshop swatch file"},
      {"Colours.hex", utf8("#102030 #405060"), "Colours", ""},
      {"Sunset", utf8("#102030"), "Sunset", ""},
      {".aco", utf8("#102030"), ".aco", ""},            // a hidden file has no extension
      {"Trailing.", utf8("#102030"), "Trailing.", ""},  // nor has a name ending in a full stop
      {"folder.aco/list", utf8("#102030"), "folder.aco/list", ""},
      {"folder/Sea.aco", swatch, "folder/Sea", ""},
  };
  for (const Case& c : cases) {
    if (c.detail.empty()) {
      EXPECT_EQ(PaletteLibrary::read(c.data, c.fileName).name, c.name) << c.fileName;
    } else {
      EXPECT_EQ(errorDetail(c.data, c.fileName), c.detail) << c.fileName;
    }
  }
}

TEST(PaletteReadTest, MalformedUtf8IsReplaced) {
  const Bytes data = {'G',  'I', 'M', 'P', ' ', 'P', 'a', 'l', 'e',  't', 't', 'e',
                      '\n', '1', ' ', '2', ' ', '3', ' ', 'R', 0xFF, 'd', '\n'};
  // 0xFF can't occur in UTF-8, so that one byte becomes U+FFFD and the entry survives.
  const Palette palette = PaletteLibrary::read(data, "x.gpl");
  ASSERT_EQ(palette.colors.size(), 1u);
  EXPECT_EQ(palette.colors[0].name, "R\uFFFDd");
}

}  // namespace
}  // namespace lumatel
