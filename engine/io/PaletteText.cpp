/*
 * Walks UTF-8 text one code point at a time to trim, split and join it. Each loop hands an index
 * to nextCodePoint, which moves it past the character, so a cut falls between characters and not
 * inside one. Trimming and splitting return views into the caller's text, which must outlive them;
 * joining builds a new string.
 */
#include "engine/io/PaletteText.h"

#include "engine/io/TextEncoding.h"

namespace lumatel {

bool isPaletteWhitespace(char32_t c) {
  return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isLineBreak(char32_t c) {
  return (c >= 0x0A && c <= 0x0D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

std::string_view trimPaletteWhitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!isPaletteWhitespace(nextCodePoint(text, next))) break;
    begin = next;
  }
  // The end is found going forwards, since UTF-8 is decoded from the front.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    // Here i already stands past the character, so for "a b  " end stops at 3. When all is white
    // space, end stays at begin and the result is empty.
    if (!isPaletteWhitespace(nextCodePoint(text, i))) end = i;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (isLineBreak(nextCodePoint(text, i))) {
      lines.push_back(text.substr(start, at - start));
      start = i;
    }
  }
  // What follows the last break is a line too: "a\n" gives "a" and "", and empty text gives one
  // empty line.
  lines.push_back(text.substr(start));
  return lines;
}

std::string joinLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inBreak = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = nextCodePoint(text, i);
    if (isLineBreak(c)) {
      if (!inBreak) out.push_back(' ');
      inBreak = true;
    } else {
      out.append(text.substr(at, i - at));
      inBreak = false;
    }
  }
  return out;
}

}  // namespace lumatel
