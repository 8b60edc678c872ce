// The engine's palette library: the built-in palettes and the palette files it exchanges
// with other programs (GIMP palettes, Photoshop swatch files, plain lists of hex colours).
// Everything works on values; the caller reads and writes the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/Palette.h"
#include "engine/io/PaletteError.h"

namespace lumatel::PaletteLibrary {

// The nine built-in palettes in their fixed order, built once on first use.
const std::vector<Palette>& builtIn();

// A built-in palette from (hex text, entry name) pairs; a pair whose hex does not parse is
// dropped. Its id is the stable identifier of "palette/" followed by the name.
Palette pal(const std::string& name,
            const std::vector<std::pair<std::string, std::string>>& entries);

// The GIMP palette text of a palette (UTF-8, every line ending in a line feed). Line breaks
// inside the palette's or an entry's name are written as spaces, so that each stays on its
// own line.
std::string gpl(const Palette& palette);
// Throws PaletteError. The palette is named by its "Name:" line, else `fallbackName`.
Palette readGPL(std::string_view text, const std::string& fallbackName);

// A Photoshop swatch file with a version 1 and a version 2 (named) section. Throws
// PaletteWriteError for more than 65,535 entries, which the format cannot count.
std::vector<std::uint8_t> aco(const Palette& palette);
// Throws PaletteError; the format stores no palette name, so it is `fallbackName`.
Palette readACO(std::span<const std::uint8_t> data, const std::string& fallbackName);

// Every token between separators that is a hex colour, in order. Throws PaletteError.
Palette readHexList(std::string_view text, const std::string& fallbackName);

// Chooses the reader by the extension of `fileName` (only a name: no file is opened) and,
// for text, by its first characters; the name without its extension is the fallback name.
Palette read(std::span<const std::uint8_t> data, std::string_view fileName);

}  // namespace lumatel::PaletteLibrary
