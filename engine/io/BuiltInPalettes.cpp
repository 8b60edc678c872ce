// The nine palettes that ship with the engine.
#include <cmath>
#include <cstdio>

#include "engine/core/StableID.h"
#include "engine/io/PaletteLibrary.h"

namespace lumatel::PaletteLibrary {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Sixteen greys from black to white, named by their lightness in whole percent (truncated).
Entries grayscale() {
  // The greys are written as hex text, like the fixed palettes, so that pal() can take both
  // through the same parsing.
  Entries entries;
  for (int i = 0; i < 16; ++i) {
    // Dividing by 15 rather than 16 makes the last of the sixteen steps exactly 1.0, so the ramp
    // ends in pure white.
    const double v = i / 15.0;
    // One step is 255 / 15 = 17, so i = 1 gives 17 (#111111) and i = 15 gives 255 (#FFFFFF).
    // Rounding keeps a product that falls just short of a whole number from losing one.
    const int byte = static_cast<int>(std::round(v * 255));
    // Exactly enough for the hash sign, six digits and the terminating zero; byte stays within 0
    // to 255, so no channel needs a third digit.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", byte, byte, byte);
    // The cast drops the fraction: i = 1 is 6.67 percent and becomes "Gray 6%", i = 8 is 53.33 and
    // becomes "Gray 53%". Steps of more than six percent keep the sixteen names distinct.
    entries.emplace_back(hex, "Gray " + std::to_string(static_cast<int>(v * 100)) + "%");
  }
  return entries;
}

// The order here is the order in which builtIn() hands the palettes out. Their names must differ
// from one another, since pal() derives the identifier from the name alone. The same colour may
// appear in several palettes under different names, as #FFFFFF does as "Mirror White", "White" and
// "Cloud".
std::vector<Palette> makeBuiltIn() {
  return {
      pal("Qaro Chrome & Candy", {{"#0B0C10", "Gloss Black"},
                                  {"#3A3F47", "Gunmetal"},
                                  {"#8C939D", "Brushed Steel"},
                                  {"#D9DDE3", "Chrome Highlight"},
                                  {"#FFFFFF", "Mirror White"},
                                  {"#B3001B", "Candy Apple Red"},
                                  {"#E2231A", "Fire Red"},
                                  {"#FF6A13", "Tangerine Flake"},
                                  {"#FFB000", "Gold Leaf"},
                                  {"#C9A227", "Chrome Gold"},
                                  {"#00A3E0", "Electric Blue"},
                                  {"#0047AB", "Cobalt"},
                                  {"#14213D", "Midnight Navy"},
                                  {"#6A0DAD", "Deep Purple Pearl"},
                                  {"#FF1F8F", "Hot Pink Candy"},
                                  {"#00B140", "Kandy Green"}}),
      pal("Basic", {{"#000000", "Black"},
                    {"#FFFFFF", "White"},
                    {"#808080", "Gray"},
                    {"#FF0000", "Red"},
                    {"#FF8000", "Orange"},
                    {"#FFFF00", "Yellow"},
                    {"#00C000", "Green"},
                    {"#00FFFF", "Cyan"},
                    {"#0000FF", "Blue"},
                    {"#8000FF", "Violet"},
                    {"#FF00FF", "Magenta"},
                    {"#804000", "Brown"}}),
      pal("Grayscale", grayscale()),
      pal("Skin Tones", {{"#FFE0C9", "Porcelain"},
                         {"#F9D3B4", "Ivory"},
                         {"#F1C27D", "Sand"},
                         {"#E0AC69", "Honey"},
                         {"#C68642", "Caramel"},
                         {"#A86B3C", "Bronze"},
                         {"#8D5524", "Chestnut"},
                         {"#6B3E1F", "Espresso"},
                         {"#4A2912", "Deep Umber"},
                         {"#E8A598", "Blush Shadow"},
                         {"#B5654F", "Warm Shadow"},
                         {"#5C3A2E", "Cool Shadow"}}),
      pal("Desert & Canyon", {{"#F2D7A6", "Dune"},
                              {"#E3B778", "Sandstone"},
                              {"#C97C3D", "Mesa Orange"},
                              {"#A0522D", "Red Rock"},
                              {"#7B3F20", "Canyon Shadow"},
                              {"#5E6B3A", "Juniper"},
                              {"#8A9A5B", "Sage"},
                              {"#B7C9A8", "Pale Sage"},
                              {"#6E8CA0", "Distant Ridge"},
                              {"#9EC1D9", "High Desert Sky"},
                              {"#F4A259", "Sunset Glow"},
                              {"#3D2C29", "Basalt"}}),
      pal("Ocean & Sky", {{"#03045E", "Abyss"},
                          {"#023E8A", "Deep Water"},
                          {"#0077B6", "Ocean"},
                          {"#0096C7", "Lagoon"},
                          {"#48CAE4", "Shallows"},
                          {"#90E0EF", "Surf"},
                          {"#CAF0F8", "Foam"},
                          {"#FFFFFF", "Cloud"},
                          {"#87CEEB", "Sky"},
                          {"#4682B4", "Steel Sky"},
                          {"#F7CAC9", "Dawn Pink"},
                          {"#FCE38A", "Sunlight"}}),
      pal("Pastels", {{"#FFD1DC", "Pink"},
                      {"#FFDAB9", "Peach"},
                      {"#FFFACD", "Lemon"},
                      {"#E0FFD1", "Mint"},
                      {"#C1F0F6", "Aqua"},
                      {"#C9D7FF", "Periwinkle"},
                      {"#E6D1FF", "Lilac"},
                      {"#F5E6CC", "Cream"},
                      {"#D7F2E3", "Seafoam"},
                      {"#FCE1E4", "Rose Water"}}),
      pal("Neon Nights", {{"#0D0221", "Night"},
                          {"#261447", "Indigo Haze"},
                          {"#FF2A6D", "Neon Pink"},
                          {"#FF6B00", "Neon Orange"},
                          {"#FFE600", "Neon Yellow"},
                          {"#39FF14", "Neon Green"},
                          {"#05D9E8", "Neon Cyan"},
                          {"#7B2CBF", "Ultraviolet"},
                          {"#D1F7FF", "Glow White"}}),
      pal("Autumn Forest", {{"#2D3A1F", "Pine Shadow"},
                            {"#4F6D2F", "Moss"},
                            {"#8DA34A", "Fern"},
                            {"#D9A441", "Aspen Gold"},
                            {"#E07A1F", "Pumpkin"},
                            {"#B23A16", "Maple"},
                            {"#7A2E12", "Rust"},
                            {"#5B3A29", "Bark"},
                            {"#C2B280", "Dry Grass"},
                            {"#E9E4D4", "Frost"}}),
  };
}

}  // namespace

// Turns pairs of hex text and name into a palette, keeping their order. The identifier is made
// from "palette/" and the name, so changing colours leaves it as it is, while renaming a palette
// gives it another identifier and anything stored under the old one no longer matches.
Palette pal(const std::string& name,
            const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<PaletteColor> colors;
  colors.reserve(entries.size());
  for (const auto& [hex, entryName] : entries) {
    // An entry whose text does not parse is left out without an error, so a mistyped colour shows
    // only as a palette that is one entry short.
    if (const auto color = OmbrelColor::fromHex(hex)) colors.emplace_back(*color, entryName);
  }
  // The colours are moved, as the local list is not needed again; an empty list still gives a
  // palette with its name and identifier.
  return Palette(name, std::move(colors), stableID("palette/" + name), true);
}

// The palettes are built on the first call, and later calls return the same vector, so references
// to it stay valid until the program ends.
const std::vector<Palette>& builtIn() {
  // Initialisation of a local static is thread-safe, so simultaneous first calls build the list
  // once. Waiting for the first call also avoids depending on the order in which globals of other
  // source files are set up.
  static const std::vector<Palette> palettes = makeBuiltIn();
  return palettes;
}

}  // namespace lumatel::PaletteLibrary
