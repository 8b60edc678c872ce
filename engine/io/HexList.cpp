// Plain lists of hex colours: every token between separators that parses as a colour.
#include "engine/io/PaletteLibrary.h"
#include "engine/io/PaletteText.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::PaletteLibrary {
namespace {

bool isSeparator(char c) {
  return c == '\n' || c == '\r' || c == ',' || c == ';' || c == ' ' || c == '\t';
}

}  // namespace

Palette readHexList(std::string_view text, const std::string& fallbackName) {
  const std::string valid = validUtf8(text);
  std::vector<PaletteColor> entries;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= valid.size(); ++i) {
    // The step past the last byte closes the final token, which may have no separator after it.
    // Separators are ASCII, so a cut never falls inside a multi-byte UTF-8 character.
    if (i < valid.size() && !isSeparator(valid[i])) continue;
    const std::string_view token =
        trimPaletteWhitespace(std::string_view(valid).substr(start, i - start));
    start = i + 1;
    // Neighbouring separators, such as a comma and a space, leave an empty token between them.
    if (token.empty()) continue;
    // A token that is no colour is skipped, so words among the colours do no harm.
    if (const auto color = OmbrelColor::fromHex(token)) entries.emplace_back(*color, "");
  }
  if (entries.empty()) throw PaletteError::unreadable("no #RRGGBB colors found");
  return Palette(fallbackName, std::move(entries), Uuid::random(), false);
}

}  // namespace lumatel::PaletteLibrary
