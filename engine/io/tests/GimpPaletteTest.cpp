/*
 * Checks the writing and reading of GIMP palette text, alone and as a round trip. The writer puts
 * out four header lines and one line per colour, and cleans names so that they cannot break this
 * layout. The reader insists on the first line, skips what it does not recognise, and fails with a
 * PaletteError if no colour is left. Alpha is not stored, so colours come back opaque.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/PaletteLibrary.h"

namespace lumatel {
namespace {

using PaletteLibrary::gpl;
using PaletteLibrary::readGPL;

// The writer's complete header, used as an exact prefix. The "4 +" in the newline counts below
// stands for these lines.
const std::string kHeader =
    "GIMP Palette\nName: Basic\nColumns: 8\n"
    "# Made with Ombrel by Talvenor (QARO) - https://qaro.example\n";

std::string errorDetail(std::string_view text) {
  try {
    readGPL(text, "Fallback");
  } catch (const PaletteError& error) {
    return error.detail();
  }
  // A text that is accepted yields this marker, so the comparison in the caller fails and shows
  // what happened.
  return "(no error)";
}

TEST(GimpPaletteTest, WriterLayout) {
  const std::string text = gpl(PaletteLibrary::builtIn()[1]);
  ASSERT_TRUE(text.starts_with(kHeader));
  // Components are right-aligned to three characters and a tab comes before the name.
  EXPECT_TRUE(text.substr(kHeader.size()).starts_with("  0   0   0\tBlack\n255 255 255\tWhite\n"));
  EXPECT_TRUE(text.ends_with("128  64   0\tBrown\n"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 12);
  EXPECT_EQ(text.find('\r'), std::string::npos);

  // An empty name is written as the entry's hex text; 0.5 x 255 rounds up to 128.
  const Palette unnamed("", {{OmbrelColor(1, 0.5, 0, 1), ""}}, Uuid::random(), false);
  EXPECT_TRUE(
      gpl(unnamed).ends_with("\nName: \nColumns: 8\n# Made with Ombrel by Talvenor (QARO) - "
                             "https://qaro.example\n255 128   0\t#FF8000\n"));
  const Palette empty("Nothing", {}, Uuid::random(), false);
  const std::string headerOnly = gpl(empty);
  EXPECT_EQ(std::count(headerOnly.begin(), headerOnly.end(), '\n'), 4);
}

TEST(GimpPaletteTest, RoundTripNormalisesNames) {
  const Palette palette("  Sunset \u00E9 \U0001F305 ",
                        {{OmbrelColor(1, 0, 0, 1), "Red"},
                         {OmbrelColor(0.5, 0.25, 0.125, 0.3), "  Deep \t  Sea  "},
                         {OmbrelColor::fromBytes(1, 2, 3, 255), ""},
                         {OmbrelColor(0, 0, 1, 1), "\u8272 \u00FC\u0301"}},
                        Uuid::random(), false);
  // The writer rounds to bytes, so 0.5, 0.25 and 0.125 return as 128, 64 and 32 over 255, and the
  // alpha of 0.3 returns as 1. Names are trimmed and inner runs of white space become one space.
  // The unnamed colour comes back named "#010203", because the writer filled that in.
  const Palette back = readGPL(gpl(palette), "Fallback");
  EXPECT_EQ(back.name, "Sunset \u00E9 \U0001F305");
  EXPECT_NE(back.id, palette.id);
  EXPECT_FALSE(back.isBuiltIn);
  const std::vector<PaletteColor> expected = {
      {OmbrelColor(1, 0, 0, 1), "Red"},
      {OmbrelColor(128 / 255.0, 64 / 255.0, 32 / 255.0, 1), "Deep Sea"},
      {OmbrelColor::fromBytes(1, 2, 3, 255), "#010203"},
      {OmbrelColor(0, 0, 1, 1), "\u8272 \u00FC\u0301"}};
  EXPECT_EQ(back.colors, expected);
}

// A line break in a name would end its line: the text after it would become a colour line
// or a second "Name:" line of its own.
TEST(GimpPaletteTest, LineBreaksInNamesStayOnOneLine) {
  const Palette palette("Brand\nName: Hijacked",
                        {{OmbrelColor::black, "Top\n0 0 255 Injected"},
                         {OmbrelColor::white, "Cr\r\nLf\u2028Sep\u0085Next"}},
                        Uuid::random(), false);
  const std::string text = gpl(palette);
  // Four header lines and two colours: an unreplaced line feed would raise the count. The pair CR
  // LF turns into a single space, as the names read back show.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 2);
  const Palette back = readGPL(text, "Fallback");
  EXPECT_EQ(back.name, "Brand Name: Hijacked");
  ASSERT_EQ(back.colors.size(), 2u);
  EXPECT_EQ(back.colors[0], PaletteColor(OmbrelColor::black, "Top 0 0 255 Injected"));
  EXPECT_EQ(back.colors[1], PaletteColor(OmbrelColor::white, "Cr Lf Sep Next"));
}

TEST(GimpPaletteTest, ReaderToleratesOtherPrograms) {
  const Palette crlf = readGPL(
      " GIMP Palette extra\r\nName: Mixed\r\nColumns: 16\r\n# comment\r\n\t10\t20\t30\tTabbed\r\n",
      "Fallback");
  EXPECT_EQ(crlf.name, "Mixed");
  ASSERT_EQ(crlf.colors.size(), 1u);
  EXPECT_EQ(crlf.colors[0],
            PaletteColor(OmbrelColor(10 / 255.0, 20 / 255.0, 30 / 255.0, 1), "Tabbed"));

  // U+2028, U+2029 and U+0085 end lines just as a line feed does. The no-break space before "1"
  // and the ideographic space after "A" are trimmed from the ends of their line, and a Name line
  // still counts after the colours.
  const Palette separators =
      readGPL("GIMP Palette\u2028\u00A0 1 2 3 A\u3000\u20290 0 0\u0085Name: Late", "Fallback");
  EXPECT_EQ(separators.name, "Late");
  ASSERT_EQ(separators.colors.size(), 2u);
  EXPECT_EQ(separators.colors[0].name, "A");
  EXPECT_EQ(separators.colors[1].name, "");
}

TEST(GimpPaletteTest, ColourLines) {
  struct Case {
    std::string line;
    bool read;
    int r = 0, g = 0, b = 0;
    std::string name = "";
  };
  // A colour line needs three whole numbers from 0 to 255, each with at most one sign directly
  // before its digits; "-0" passes as 0. The twenty-digit number does not fit in 64 bits and must
  // make the line unreadable, not wrap round to some valid value.
  const Case cases[] = {
      {"10 20 30 Deep   Sea", true, 10, 20, 30, "Deep Sea"},
      {"10 20 30", true, 10, 20, 30, ""},
      {"+10 -0 30", true, 10, 0, 30, ""},
      {"0010 20 255 x", true, 10, 20, 255, "x"},
      {"10 20", false},
      {"10 20 300", false},
      {"10 2x 30", false},
      {"-1 20 30", false},
      {"++10 20 30", false},
      {"+-10 20 30", false},
      {"- 20 30 40", false},
      {"99999999999999999999 1 2", false},
      {"1.5 2 3", false},
      {"name: 1 2 3", false},
      {"1\u00A02 3 4", false},  // no-break space separates nothing inside a line
  };
  for (const Case& c : cases) {
    // The marker after the tested line proves that a bad line is skipped and reading goes on; it
    // also keeps the palette from being empty, which would throw.
    const std::string text = "GIMP Palette\n" + c.line + "\n0 0 0 Marker\n";
    const Palette palette = readGPL(text, "Fallback");
    ASSERT_EQ(palette.colors.size(), c.read ? 2u : 1u) << c.line;
    if (!c.read) continue;
    EXPECT_EQ(palette.colors[0],
              PaletteColor(OmbrelColor(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1), c.name))
        << c.line;
  }
}

// The fallback serves only a text with no Name line: an empty name is kept as empty. With several
// Name lines the last one wins, and the space after the colon is optional.
TEST(GimpPaletteTest, PaletteNames) {
  EXPECT_EQ(readGPL("GIMP Palette\n1 2 3\n", "Fallback").name, "Fallback");
  EXPECT_EQ(readGPL("GIMP Palette\nName:\n1 2 3\n", "Fallback").name, "");
  EXPECT_EQ(readGPL("GIMP Palette\nName: A\nName:\tB  \n1 2 3\n", "Fallback").name, "B");
  EXPECT_EQ(readGPL("GIMP Palette\nName:Tight\n1 2 3\n", "Fallback").name, "Tight");
}

TEST(GimpPaletteTest, Failures) {
  struct Case {
    std::string text;
    std::string detail;
  };
  // The first line is judged before anything else. It is case-sensitive, and neither an empty line
  // nor a byte order mark may come before it, although the leading space in the test above is
  // accepted.
  const Case cases[] = {
      {"GIMP Palette\n# only\n#comments\n\nColumns: 3\nName: X\n", "no colors found"},
      {"GIMP Palette", "no colors found"},
      {"GIMP palette\n1 2 3\n", "not a GIMP palette"},
      {"", "not a GIMP palette"},
      {"\n GIMP Palette\n1 2 3\n", "not a GIMP palette"},
      {"\uFEFFGIMP Palette\n1 2 3\n", "not a GIMP palette"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorDetail(c.text), c.detail) << c.text;
  EXPECT_STREQ(PaletteError::unreadable("no colors found").what(),
               "This palette file can't be read: no colors found.");
}

}  // namespace
}  // namespace lumatel
