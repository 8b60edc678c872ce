// The character classes of the palette text formats: white space (tab and the Unicode space
// separators) and line breaks, over well-formed UTF-8 text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumatel {

bool isPaletteWhitespace(char32_t c);
// U+000A to U+000D, U+0085, U+2028 and U+2029; each one ends a line by itself.
bool isLineBreak(char32_t c);

std::string_view trimPaletteWhitespace(std::string_view text);
// The lines between line breaks, so "a\r\nb" gives "a", "", "b".
std::vector<std::string_view> splitLines(std::string_view text);
// The text with every run of line breaks replaced by one space.
std::string joinLines(std::string_view text);

}  // namespace lumatel
