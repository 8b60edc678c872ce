// A named list of colours (a palette) and its entries, with their stored JSON form.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/OmbrelColor.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

struct PaletteColor {
  OmbrelColor color;
  std::string name;  // may be empty

  PaletteColor(const OmbrelColor& color, std::string name) : color(color), name(std::move(name)) {}

  // Every key is required: "color" (r, g, b, a) and "name".
  Json toJson() const;
  static PaletteColor fromJson(const Json& json);

  friend bool operator==(const PaletteColor&, const PaletteColor&) = default;
};

struct Palette {
  Uuid id;
  std::string name;
  std::vector<PaletteColor> colors;  // in file or table order; duplicates allowed
  bool isBuiltIn = false;

  Palette(std::string name, std::vector<PaletteColor> colors, const Uuid& id, bool isBuiltIn)
      : id(id), name(std::move(name)), colors(std::move(colors)), isBuiltIn(isBuiltIn) {}

  // Every key is required: "id", "name", "colors", "isBuiltIn"; nothing is filled in.
  Json toJson() const;
  static Palette fromJson(const Json& json);

  friend bool operator==(const Palette&, const Palette&) = default;
};

}  // namespace lumatel

template <>
struct std::hash<lumatel::PaletteColor> {
  std::size_t operator()(const lumatel::PaletteColor& entry) const noexcept;
};
