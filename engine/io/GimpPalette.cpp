// GIMP palette text: the writer and the tolerant reader.
#include <charconv>
#include <cstdio>
#include <optional>

#include "engine/io/PaletteLibrary.h"
#include "engine/io/PaletteText.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::PaletteLibrary {
namespace {

// gpl() writes this as the first line, and readGPL() requires the first line to start with it.
constexpr std::string_view kHeader = "GIMP Palette";
// The leading # makes readGPL() skip this line.
constexpr std::string_view kCredit = "# Made with Ombrel by Talvenor (QARO) - https://qaro.example";

// A name on one line: the format has no escape for a line break inside a name, and the text
// after one would be read as a line of its own.
std::string oneLine(const std::string& name) { return joinLines(validUtf8(name)); }

// A decimal integer: an optional sign and at least one ASCII digit, fitting 64 bits.
std::optional<std::int64_t> parseDecimal(std::string_view piece) {
  // std::from_chars takes a minus but no plus, so a plus is dropped first; the second check keeps
  // "+-5" from passing as -5.
  if (!piece.empty() && piece.front() == '+') {
    piece.remove_prefix(1);
    if (!piece.empty() && piece.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The whole piece has to be consumed: "12a" stops at the a and is refused, as is a number past
  // 64 bits.
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

// Splits at runs of spaces and tabs, takes three channels from 0 to 255 and joins the rest with
// single spaces as the name: "255 128 0 Warm   orange" gives red 1, green 128/255, blue 0 and
// "Warm orange". Anything else gives nothing, and readGPL() passes over the line.
std::optional<PaletteColor> colorLine(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The step past the end closes the last piece as a separator would.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ' || line[i] == '\t') {
      if (i > start) pieces.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  if (pieces.size() < 3) return std::nullopt;
  double channels[3];
  for (int k = 0; k < 3; ++k) {
    const auto value = parseDecimal(pieces[k]);
    if (!value || *value < 0 || *value > 255) return std::nullopt;
    channels[k] = static_cast<double>(*value) / 255;
  }
  std::string name;
  for (std::size_t k = 3; k < pieces.size(); ++k) {
    if (k > 3) name.push_back(' ');
    name.append(pieces[k]);
  }
  return PaletteColor(OmbrelColor(channels[0], channels[1], channels[2], 1), std::move(name));
}

}  // namespace

std::string gpl(const Palette& palette) {
  std::string out;
  out.append(kHeader).append("\nName: ").append(oneLine(palette.name));
  out.append("\nColumns: 8\n").append(kCredit).append("\n");
  for (const PaletteColor& entry : palette.colors) {
    char channels[16];
    // Three padded channels up to 255, two spaces and the tab make 12 characters, which fit with
    // the terminator.
    std::snprintf(channels, sizeof channels, "%3d %3d %3d\t", entry.color.r8(), entry.color.g8(),
                  entry.color.b8());
    out.append(channels);
    // An unnamed colour is written with its hex value, so reading the file back gives it that text
    // as its name.
    out.append(entry.name.empty() ? entry.color.hex() : oneLine(entry.name));
    out.push_back('\n');
  }
  return out;
}

Palette readGPL(std::string_view text, const std::string& fallbackName) {
  // The lines are views into this string, so it has to outlive them.
  const std::string valid = validUtf8(text);
  const std::vector<std::string_view> lines = splitLines(valid);
  if (!trimPaletteWhitespace(lines.front()).starts_with(kHeader)) {
    throw PaletteError::unreadable("not a GIMP palette");
  }
  std::string name = fallbackName;
  std::vector<PaletteColor> entries;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string_view line = trimPaletteWhitespace(lines[k]);
    if (line.empty() || line.starts_with("#") || line.starts_with("Columns:")) continue;
    if (line.starts_with("Name:")) {
      // A later Name line replaces an earlier one; without one the fallback stays.
      name = std::string(trimPaletteWhitespace(line.substr(5)));
    } else if (auto entry = colorLine(line)) {
      entries.push_back(std::move(*entry));
    }
  }
  // Lines that are no colour were dropped silently, so only a palette with none at all is refused.
  if (entries.empty()) throw PaletteError::unreadable("no colors found");
  return Palette(std::move(name), std::move(entries), Uuid::random(), false);
}

}  // namespace lumatel::PaletteLibrary
