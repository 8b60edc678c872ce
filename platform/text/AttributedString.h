// Text with the attributes the text layer sets over all of it: font, colour, extra spacing
// after every character, alignment and line-height multiple.
#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/text/Font.h"

namespace lumatel {

enum class TextAlignment { left, center, right };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::left;
  // Scales each line's natural height (ascent, descent and leading); the extra space goes above
  // the glyphs. Bounded to 0.01 ... 100 where it is used (not a number gives 1).
  double lineHeightMultiple = 1;

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct AttributedString {
  // UTF-8; invalid sequences read as replacement characters. LF, CR and CRLF end paragraphs.
  std::string string;
  Font font;
  Color foregroundColor;  // sRGB with straight alpha, components bounded to 0 ... 1 when drawn
  // Points added after every character; bounded to -10,000 ... 10,000 where it is used, a value
  // that is not finite counts as 0.
  double kern = 0;
  ParagraphStyle paragraphStyle;

  friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

}  // namespace lumatel
