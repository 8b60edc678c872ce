/*
 * Checks the palette types and the built-in table: names, sizes, order and identifiers, then
 * single entries, equality and hashing, JSON and error texts. Built-in palettes come from one
 * shared list whose identifiers are derived from their names, and the JSON tests send those same
 * palettes through toJson and fromJson. Decoding is strict about missing and mistyped keys, and
 * encoding refuses numbers that JSON can't express.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "engine/core/StableID.h"
#include "engine/io/PaletteLibrary.h"

namespace lumatel {
namespace {

using PaletteLibrary::builtIn;

TEST(PaletteTest, BuiltInPalettesInTableOrder) {
  struct Case {
    std::string name;
    std::size_t entries;
  };
  const Case cases[] = {
      {"Qaro Chrome & Candy", 16}, {"Basic", 12},       {"Grayscale", 16}, {"Skin Tones", 12},
      {"Desert & Canyon", 12},     {"Ocean & Sky", 12}, {"Pastels", 10},   {"Neon Nights", 9},
      {"Autumn Forest", 10}};
  const auto& palettes = builtIn();
  // Must stop the test on a mismatch, since the loop indexes cases with the position in palettes.
  ASSERT_EQ(palettes.size(), std::size(cases));
  std::size_t total = 0;
  for (std::size_t i = 0; i < palettes.size(); ++i) {
    const Palette& palette = palettes[i];
    EXPECT_EQ(palette.name, cases[i].name);
    EXPECT_EQ(palette.colors.size(), cases[i].entries) << palette.name;
    EXPECT_TRUE(palette.isBuiltIn) << palette.name;
    // Renaming a built-in palette changes its identifier, so anything that stored the old one no
    // longer finds it.
    EXPECT_EQ(palette.id, stableID("palette/" + palette.name)) << palette.name;
    for (const PaletteColor& entry : palette.colors) {
      EXPECT_EQ(entry.color.a, 1) << palette.name << " " << entry.name;
      EXPECT_FALSE(entry.name.empty()) << palette.name;
    }
    total += palette.colors.size();
  }
  EXPECT_EQ(total, 109u);
  EXPECT_EQ(&builtIn(), &palettes);  // built once
  // The same in every run: the identifier is a function of the name alone.
  EXPECT_EQ(palettes[1].id.string(), "9507AA45-5C1D-46EE-9F84-33A37B05CA7F");
}

TEST(PaletteTest, BuiltInEntries) {
  struct Case {
    std::size_t palette;
    std::size_t entry;  // from 1, as in the tables
    std::string hex;
    std::string name;
  };
  // The gray names cut the percentage down instead of rounding it. Entry 2 is 0x11 / 0xFF = 17 /
  // 255 = 6.67 %, named 6 %, and entry 5 is 68 / 255 = 26.67 %, named 26 %.
  const Case cases[] = {
      {0, 1, "#0B0C10", "Gloss Black"}, {0, 16, "#00B140", "Kandy Green"},
      {1, 7, "#00C000", "Green"},       {1, 10, "#8000FF", "Violet"},
      {1, 12, "#804000", "Brown"},      {2, 1, "#000000", "Gray 0%"},
      {2, 2, "#111111", "Gray 6%"},     {2, 3, "#222222", "Gray 13%"},
      {2, 5, "#444444", "Gray 26%"},    {2, 8, "#777777", "Gray 46%"},
      {2, 11, "#AAAAAA", "Gray 66%"},   {2, 14, "#DDDDDD", "Gray 86%"},
      {2, 16, "#FFFFFF", "Gray 100%"},  {7, 6, "#39FF14", "Neon Green"},
      {8, 10, "#E9E4D4", "Frost"},
  };
  for (const Case& c : cases) {
    // Entries count from 1 in the table above, hence the subtraction. Palettes count from 0.
    const PaletteColor& entry = builtIn()[c.palette].colors[c.entry - 1];
    EXPECT_EQ(entry.color.hex(), c.hex) << c.name;
    EXPECT_EQ(entry.name, c.name) << c.hex;
  }
  // hex() shows 8-bit steps only, so this compares the components behind the text.
  const OmbrelColor gray6 = builtIn()[2].colors[1].color;
  EXPECT_EQ(gray6, OmbrelColor(17 / 255.0, 17 / 255.0, 17 / 255.0, 1));
}

TEST(PaletteTest, PalDropsHexThatDoesNotParse) {
  const Palette palette =
      PaletteLibrary::pal("Mine", {{"#102030", "Ink"}, {"not a colour", "Lost"}, {"#FFF", "W"}});
  // The entry that fails to parse leaves no gap: "W" was third and is now at index 1.
  ASSERT_EQ(palette.colors.size(), 2u);
  EXPECT_EQ(palette.colors[1], PaletteColor(OmbrelColor::white, "W"));
  EXPECT_TRUE(palette.isBuiltIn);
  EXPECT_EQ(palette.id, stableID("palette/Mine"));
}

TEST(PaletteTest, EqualityAndHashing) {
  const PaletteColor ink(OmbrelColor(0.1, 0.2, 0.3, 1), "Ink");
  EXPECT_NE(ink, PaletteColor(ink.color, "Ink 2"));
  EXPECT_NE(ink, PaletteColor(OmbrelColor(0.1, 0.2, 0.3, 0.5), "Ink"));
  PaletteColor negativeZero(OmbrelColor::black, "");
  // -0.0 equals 0.0 but has other bits. A hash taken from the raw bits would give equal colours
  // different hashes and break lookups in unordered containers.
  negativeZero.color.r = -0.0;
  EXPECT_EQ(negativeZero, PaletteColor(OmbrelColor::black, ""));
  EXPECT_EQ(std::hash<PaletteColor>{}(negativeZero),
            std::hash<PaletteColor>{}(PaletteColor(OmbrelColor::black, "")));
  // Hashes may collide in general, but these two would always be equal if the name were left out
  // of the hash.
  EXPECT_NE(std::hash<PaletteColor>{}(ink), std::hash<PaletteColor>{}(PaletteColor(ink.color, "")));

  // Each comparison below changes one part only, so a part dropped from operator== is caught by
  // its own line: the identifier, the built-in flag, then the colours.
  const Palette a("P", {ink}, stableID("x"), false);
  EXPECT_EQ(a, Palette("P", {ink}, stableID("x"), false));
  EXPECT_NE(a, Palette("P", {ink}, stableID("y"), false));
  EXPECT_NE(a, Palette("P", {ink}, stableID("x"), true));
  EXPECT_NE(a, Palette("P", {ink, ink}, stableID("x"), false));
}

TEST(PaletteTest, JsonRoundTripAndStrictKeys) {
  const Palette palette("Sea \u00E9",
                        {{OmbrelColor(0, 0.5, 1, 0.25), "Deep"}, {OmbrelColor::white, ""}},
                        stableID("sea"), false);
  const Json json = palette.toJson();
  // The whole text is compared, which also fixes the key order, the ".0" on whole numbers and the
  // unescaped é.
  EXPECT_EQ(
      json.dump(),
      "{\"id\":\"" + palette.id.string() +
          "\",\"name\":\"Sea \u00E9\",\"colors\":[{\"color\":{\"r\":0.0,\"g\":0.5,\"b\":1.0,"
          "\"a\":0.25},\"name\":\"Deep\"},{\"color\":{\"r\":1.0,\"g\":1.0,\"b\":1.0,\"a\":1.0},"
          "\"name\":\"\"}],\"isBuiltIn\":false}");
  EXPECT_EQ(Palette::fromJson(parseJson(json.dump())), palette);
  for (const Palette& builtInPalette : builtIn()) {
    EXPECT_EQ(Palette::fromJson(builtInPalette.toJson()), builtInPalette) << builtInPalette.name;
  }

  struct Case {
    std::string name;
    // The lambdas capture nothing, so they convert to a plain function pointer.
    void (*damage)(Json&);
  };
  // Nothing is defaulted or converted: a missing isBuiltIn doesn't mean false, and neither does 0.
  const Case cases[] = {
      {"no isBuiltIn", [](Json& j) { j.erase("isBuiltIn"); }},
      {"no id", [](Json& j) { j.erase("id"); }},
      {"no name", [](Json& j) { j.erase("name"); }},
      {"no colors", [](Json& j) { j.erase("colors"); }},
      {"id not a UUID", [](Json& j) { j["id"] = "palette/Basic"; }},
      {"isBuiltIn a number", [](Json& j) { j["isBuiltIn"] = 0; }},
      {"entry without a name", [](Json& j) { j["colors"][0].erase("name"); }},
      {"entry without alpha", [](Json& j) { j["colors"][1]["color"].erase("a"); }},
      {"entry name a number", [](Json& j) { j["colors"][0]["name"] = 3; }},
  };
  for (const Case& c : cases) {
    // Damage goes to a fresh copy, so the cases don't add up.
    Json damaged = json;
    c.damage(damaged);
    EXPECT_THROW(Palette::fromJson(damaged), JsonDecodeError) << c.name;
  }
  Json extra = json;
  // An unknown key is not an error and has no effect on the result.
  extra["comment"] = "ignored";
  EXPECT_EQ(Palette::fromJson(extra), palette);

  Palette notFinite = palette;
  // JSON has no notation for infinity, so encoding throws.
  notFinite.colors[0].color.g = std::numeric_limits<double>::infinity();
  EXPECT_THROW(notFinite.toJson(), JsonEncodeError);
}

TEST(PaletteTest, ErrorDescriptions) {
  // detail() is the bare reason, while what() wraps it in a sentence and adds the full stop.
  const PaletteError error = PaletteError::unreadable("the file is cut short");
  EXPECT_STREQ(error.what(), "This palette file can't be read: the file is cut short.");
  EXPECT_EQ(error.detail(), "the file is cut short");
}

}  // namespace
}  // namespace lumatel
