/*
 * Compares text settings and converts them to JSON and back under the same thirteen keys.
 */
#include "engine/document/TextSpec.h"

#include <tuple>

#include "platform/foundation/UnicodeText.h"

namespace lumatel {

// An é stored as one code point equals an e followed by a combining accent, in the text and in the
// font name. The cheaper fields are compared first, so differing numbers skip the Unicode work.
bool operator==(const TextSpec& a, const TextSpec& b) {
  const auto numbers = [](const TextSpec& s) {
    // Listed by hand, so a field missing here would not count in comparisons. The tie holds
    // references into the two specs and copies nothing.
    return std::tie(s.size, s.bold, s.italic, s.color, s.align, s.tracking, s.lineSpacing, s.x, s.y,
                    s.boxWidth, s.rotation);
  };
  return numbers(a) == numbers(b) && canonicallyEquivalent(a.text, b.text) &&
         canonicallyEquivalent(a.fontFamily, b.fontFamily);
}

// Strings are written as they stand, without normalising, so two specs that compare equal can
// still give different JSON.
Json TextSpec::toJson() const {
  return Json{{"text", text},
              {"fontFamily", fontFamily},
              {"size", jsonNumber(size)},
              {"bold", bold},
              {"italic", italic},
              {"color", color.toJson()},
              {"align", encodeJson(align)},
              {"tracking", jsonNumber(tracking)},
              {"lineSpacing", jsonNumber(lineSpacing)},
              {"x", jsonNumber(x)},
              {"y", jsonNumber(y)},
              {"boxWidth", jsonNumber(boxWidth)},
              {"rotation", jsonNumber(rotation)}};
}

// The text goes through the constructor; the remaining fields replace their defaults, again with
// no fallback passed.
TextSpec TextSpec::fromJson(const Json& json) {
  TextSpec spec(strictGet<std::string>(json, "text"));
  spec.fontFamily = strictGet<std::string>(json, "fontFamily");
  spec.size = strictGet<double>(json, "size");
  spec.bold = strictGet<bool>(json, "bold");
  spec.italic = strictGet<bool>(json, "italic");
  spec.color = strictGet<RGBA>(json, "color");
  spec.align = strictGet<TextAlign>(json, "align");
  spec.tracking = strictGet<double>(json, "tracking");
  spec.lineSpacing = strictGet<double>(json, "lineSpacing");
  spec.x = strictGet<double>(json, "x");
  spec.y = strictGet<double>(json, "y");
  spec.boxWidth = strictGet<double>(json, "boxWidth");
  spec.rotation = strictGet<double>(json, "rotation");
  return spec;
}

}  // namespace lumatel
