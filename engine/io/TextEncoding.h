// Conversions between bytes, UTF-8 text and UTF-16 code units that never fail: malformed
// input becomes U+FFFD, one per maximal ill-formed subsequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumatel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The bytes as well-formed UTF-8; a byte-order mark is kept.
std::string validUtf8(std::span<const std::uint8_t> bytes);
std::string validUtf8(std::string_view bytes);

// The code point at `index` of well-formed UTF-8 text; `index` moves past it.
char32_t nextCodePoint(std::string_view text, std::size_t& index);
void appendUtf8(std::string& text, char32_t codePoint);

// The UTF-16 code units of a text (malformed UTF-8 replaced first); characters outside the
// basic plane become surrogate pairs.
std::u16string utf16(std::string_view text);
// The text of UTF-16 code units; an unpaired surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view units);

}  // namespace lumatel
