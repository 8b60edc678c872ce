/*
 * Checks the conversions between UTF-8 and UTF-16 and the repair of malformed text: validUtf8 is
 * compared with expected strings, and utf16 and fromUtf16 are run both ways. Bad input is replaced
 * by U+FFFD, never refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/TextEncoding.h"

namespace lumatel {
namespace {

TEST(TextEncodingTest, MalformedUtf8BecomesOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string text;
  };
  // E2 82 is a valid start, so the pair becomes one replacement; E0 cannot be followed by 80, so
  // each of those three bytes gets its own. Some literals are split because a hex escape would
  // swallow a following 'b' or 'c'.
  const Case cases[] = {
      {"well-formed text is kept", "a\u00E9\u20AC\U0001F3A8", "a\u00E9\u20AC\U0001F3A8"},
      {"a real replacement character is kept", "\uFFFD", "\uFFFD"},
      {"byte-order mark is kept", "\xEF\xBB\xBFGIMP", "\uFEFFGIMP"},
      {"lone continuation byte", "a\x80z", "a\uFFFDz"},
      {"lead byte at the end", "a\xE2", "a\uFFFD"},
      {"cut three-byte sequence is one replacement", "\xE2\x82z", "\uFFFDz"},
      {"overlong form", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
      {"surrogate code point", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte",
       "\xFF"
       "b",
       "\uFFFD"
       "b"},
      {"cut four-byte sequence before ASCII",
       "\xF0\x9F\x8E"
       "c",
       "\uFFFD"
       "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(validUtf8(c.bytes), c.text) << c.name;
}

TEST(TextEncodingTest, Utf16RoundTripsAndReplacesUnpairedSurrogates) {
  const std::string text = "R\u00E9d \u8272 \U0001F3A8";
  const std::u16string units = utf16(text);
  EXPECT_EQ(units, (std::u16string{u'R', 0x00E9, u'd', u' ', 0x8272, u' ', 0xD83C, 0xDFA8}));
  EXPECT_EQ(fromUtf16(units), text);
  EXPECT_EQ(fromUtf16(std::u16string{u'a', 0xD83C, u'b'}), "a\uFFFDb");
  // Both halves are present but in the wrong order, so they do not pair.
  EXPECT_EQ(fromUtf16(std::u16string{0xDFA8, 0xD83C}), "\uFFFD\uFFFD");
  EXPECT_EQ(utf16("\xFF"), std::u16string(1, 0xFFFD));
}

}  // namespace
}  // namespace lumatel
