/*
 * Converts palettes and their entries to JSON and back under matching keys, and hashes an entry
 * from its colour and name, the two fields its equality compares.
 */
#include "engine/io/Palette.h"

namespace lumatel {

Json PaletteColor::toJson() const { return Json{{"color", color.toJson()}, {"name", name}}; }

PaletteColor PaletteColor::fromJson(const Json& json) {
  return PaletteColor(strictGet<OmbrelColor>(json, "color"), strictGet<std::string>(json, "name"));
}

Json Palette::toJson() const {
  return Json{{"id", encodeJson(id)},
              {"name", name},
              {"colors", encodeJson(colors)},
              {"isBuiltIn", isBuiltIn}};
}

// Arguments follow the constructor's order, id third, not the order of the written keys; C++
// leaves open which lookup runs first.
Palette Palette::fromJson(const Json& json) {
  return Palette(strictGet<std::string>(json, "name"),
                 strictGet<std::vector<PaletteColor>>(json, "colors"), strictGet<Uuid>(json, "id"),
                 strictGet<bool>(json, "isBuiltIn"));
}

}  // namespace lumatel

std::size_t std::hash<lumatel::PaletteColor>::operator()(
    const lumatel::PaletteColor& entry) const noexcept {
  const std::size_t components =
      lumatel::hashComponents(entry.color.r, entry.color.g, entry.color.b, entry.color.a);
  // The product wraps; the multiplier is odd, so different xor results stay different.
  return (components ^ std::hash<std::string>{}(entry.name)) * 0x100000001B3ull;
}
