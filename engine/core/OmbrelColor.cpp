/*
 * Converts a colour between its unit-range doubles and bytes, hexadecimal text, hue form, JSON and
 * a hash. Text takes one path: blanks are trimmed, one '#' is dropped, the short form is doubled,
 * and the digits are parsed as a single integer that is cut into bytes. Colours built through the
 * four-argument constructor come out clamped, whereas reading JSON sets the fields directly, so
 * code that receives stored colours cannot count on 0...1.
 */
#include "engine/core/OmbrelColor.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/Json.h"

namespace lumatel {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length in bytes of a white-space or line-break character at the start (or, with
// `fromEnd`, the end) of the text, or 0. Covers ASCII white space and the Unicode spaces and
// line separators.
std::size_t blankLength(std::string_view text, bool fromEnd) {
  if (text.empty()) return 0;
  static constexpr std::string_view kMultiByteBlanks[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
      "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
      "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  const char edge = fromEnd ? text.back() : text.front();
  if (edge == ' ' || (edge >= '\t' && edge <= '\r')) return 1;
  for (std::string_view blank : kMultiByteBlanks) {
    // Compares whole UTF-8 sequences, so trimming removes two or three bytes at once and never
    // leaves half a character behind.
    if (fromEnd ? text.ends_with(blank) : text.starts_with(blank)) return blank.size();
  }
  return 0;
}

std::string_view trimBlanks(std::string_view text) {
  while (std::size_t n = blankLength(text, false)) text.remove_prefix(n);
  while (std::size_t n = blankLength(text, true)) text.remove_suffix(n);
  return text;
}

// The whole text as one unsigned number in base 16, as the standard integer parse reads it:
// an optional sign, then at least one digit, nothing else; a minus sign only for zero.
std::optional<std::uint64_t> parseHexNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Sixteen digits of 4 bits fill the 64-bit value exactly, so the shift below cannot push out a
  // set bit.
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  if (negative && value != 0) return std::nullopt;
  return value;
}

}  // namespace

OmbrelColor OmbrelColor::fromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                   std::uint8_t alpha) {
  return OmbrelColor(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

std::optional<OmbrelColor> OmbrelColor::fromHex(std::string_view text) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Any character beyond ASCII can never be a digit or sign, so such texts fail here.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  std::string digits(text);
  // Each digit of the short form is doubled: "f80" becomes "ff8800". The list is built from the
  // old characters before the assignment replaces them.
  if (digits.size() == 3)
    digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  const auto value = parseHexNumber(digits);
  if (!value) return std::nullopt;
  // Red sits in the highest byte. With eight digits alpha is the lowest: "336699CC" gives 51, 102,
  // 153 and alpha 204, which is 0.8.
  const auto channel = [&](int shift) { return static_cast<std::uint8_t>(*value >> shift & 0xFF); };
  if (digits.size() == 6) return fromBytes(channel(16), channel(8), channel(0), 255);
  return fromBytes(channel(24), channel(16), channel(8), channel(0));
}

OmbrelColor OmbrelColor::fromHSV(double h, double s, double v, double alpha) {
  // An infinite or NaN hue would leave h6 as NaN, and converting that to int is undefined.
  if (!std::isfinite(h)) h = 0;
  // Subtracting the floor wraps negative hues too: -0.25 becomes 0.75. The turn is then split into
  // six sectors, with i the sector and f the position inside it. For h = 0.5 and s = v = 1, h6 is
  // 3, so i = 3, f = 0, p = 0 and q = 1, giving (0, 1, 1), cyan.
  const double h6 = (h - std::floor(h)) * 6;
  // A tiny negative hue can round up to a full turn, making h6 exactly 6; the remainder brings it
  // back to sector 0.
  const int i = static_cast<int>(h6) % 6;
  const double f = h6 - std::floor(h6);
  const double p = (1 - s) * v;
  const double q = (1 - f * s) * v;
  const double t = (1 - (1 - f) * s) * v;
  switch (i) {
    case 0:
      return OmbrelColor(v, t, p, alpha);
    case 1:
      return OmbrelColor(q, v, p, alpha);
    case 2:
      return OmbrelColor(p, v, t, alpha);
    case 3:
      return OmbrelColor(p, q, v, alpha);
    case 4:
      return OmbrelColor(t, p, v, alpha);
    default:
      return OmbrelColor(v, p, q, alpha);
  }
}

std::string OmbrelColor::hex() const {
  // Exactly '#', six digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", r8(), g8(), b8());
  return text;
}

Hsb OmbrelColor::hsb() const {
  const double maxRG = r > g ? r : g;
  const double max = maxRG > b ? maxRG : b;
  const double minGR = g < r ? g : r;
  const double min = minGR < b ? minGR : b;
  const double d = max - min;
  double h = 0;
  // Greys have no spread between components, so they skip the division and report hue 0 and
  // saturation 0.
  if (d > 0) {
    if (max == r) {
      h = std::fmod((g - b) / d, 6.0);
    } else if (max == g) {
      h = (b - r) / d + 2;
    } else {
      h = (r - g) / d + 4;
    }
    h /= 6;
    // Only the red branch can go negative, when blue exceeds green: (1, 0, 0.5) gives -0.5, then
    // -0.083, and finally about 0.917.
    if (h < 0) h += 1;
  }
  // Black has a maximum of 0 and gets saturation 0 instead of a division by zero.
  return {h, max != 0 ? d / max : 0, max};
}

Json OmbrelColor::toJson() const {
  return Json{
      {"r", jsonNumber(r)}, {"g", jsonNumber(g)}, {"b", jsonNumber(b)}, {"a", jsonNumber(a)}};
}

OmbrelColor OmbrelColor::fromJson(const Json& json) {
  // Starts from the default colour and assigns fields one by one, because the four-argument
  // constructor would clamp them.
  OmbrelColor color;
  color.r = strictGet<double>(json, "r");
  color.g = strictGet<double>(json, "g");
  color.b = strictGet<double>(json, "b");
  color.a = strictGet<double>(json, "a");
  return color;
}

std::size_t hashComponents(double r, double g, double b, double a) {
  std::size_t h = 0xCBF29CE484222325ull;
  for (double component : {r, g, b, a}) {
    // Negative zero equals zero under operator==, so both must hash alike or equal colours would
    // land apart in hash tables. Multiplying after each xor makes the order of components count.
    h = (h ^ std::hash<double>{}(component == 0 ? 0.0 : component)) * 0x100000001B3ull;
  }
  return h;
}

}  // namespace lumatel
