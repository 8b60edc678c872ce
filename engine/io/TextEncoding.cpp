/*
 * Repairs and converts text between UTF-8 and UTF-16. A strict decoder reads one sequence at a
 * time and moves the caller's index past it; byte input is repaired by copying what it accepts and
 * writing U+FFFD for the rest. Conversion to UTF-16 repairs its input first and then decodes it
 * again, while the way back pairs surrogates itself and shares only the UTF-8 encoder.
 */
#include "engine/io/TextEncoding.h"

namespace lumatel {
namespace {

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes one character at `i` into `c`. A malformed sequence answers false with U+FFFD and
// consumes its maximal valid prefix (at least one byte), as the Unicode standard recommends.
bool decodeOne(const std::uint8_t* s, std::size_t n, std::size_t& i, char32_t& c) {
  const std::uint8_t lead = s[i];
  c = kReplacementCharacter;
  if (lead < 0x80) {
    ++i;
    c = lead;
    return true;
  }
  int length = 0;
  std::uint8_t low = 0x80;  // allowed range of the second byte
  std::uint8_t high = 0xBF;
  char32_t value = 0;
  // C0 and C1 could only begin overlong forms of ASCII, so they fall to the last branch with stray
  // continuation bytes and F5 to FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // A smaller second byte would be an overlong form: E0 80 80 would spell U+0000 in three bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    ++i;
    return false;
  }
  std::size_t k = 1;
  for (; k < static_cast<std::size_t>(length); ++k) {
    if (i + k >= n) break;
    const std::uint8_t byte = s[i + k];
    // The byte that breaks the sequence is not consumed, so E2 82 41 gives one U+FFFD and then
    // "A".
    if (k == 1 ? (byte < low || byte > high) : !isContinuation(byte)) break;
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    value = value << 6 | (byte & 0x3F);
  }
  i += k;
  if (k < static_cast<std::size_t>(length)) return false;
  c = value;
  return true;
}

std::string validUtf8(const std::uint8_t* s, std::size_t n) {
  std::string out;
  // Only a starting size: one bad byte grows to the three bytes of U+FFFD.
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    const std::size_t start = i;
    char32_t c;
    if (decodeOne(s, n, i, c)) {
      out.append(reinterpret_cast<const char*>(s + start), i - start);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::string validUtf8(std::span<const std::uint8_t> bytes) {
  return validUtf8(bytes.data(), bytes.size());
}

std::string validUtf8(std::string_view bytes) {
  return validUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

char32_t nextCodePoint(std::string_view text, std::size_t& index) {
  char32_t c;
  // The result can be ignored because a malformed sequence still sets U+FFFD and advances. The
  // index must be below the text's size, as the lead byte is read unchecked.
  decodeOne(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), index, c);
  return c;
}

// The value is not checked, so callers pass neither surrogates nor anything above U+10FFFF.
void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    text.push_back(static_cast<char>(0xC0 | c >> 6));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | c >> 12));
    text.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | c >> 18));
    text.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::u16string utf16(std::string_view text) {
  const std::string valid = validUtf8(text);
  std::u16string units;
  units.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const char32_t c = nextCodePoint(valid, i);
    if (c < 0x10000) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

std::string fromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Only this unit is consumed; the one after it is judged on its own.
      appendUtf8(out, kReplacementCharacter);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace lumatel
