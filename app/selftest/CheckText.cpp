/*
 * Turns pixels, rectangles, name lists and doubles into the short texts that check names carry.
 * The functions share no state.
 */
#include "app/selftest/CheckText.h"

#include "app/kit/PrintfNumber.h"

namespace lumatel::LumatelSelfTest {

std::string pixelText(const RGBA8& pixel) {
  std::string text = "(";
  for (std::size_t c = 0; c < 4; ++c) {
    if (c > 0) text += ", ";
    // The byte is promoted to int here, so 55 is written as the digits "55" and not as a
    // character.
    text += std::to_string(pixel[c]);
  }
  text += ")";
  return text;
}

std::string boundsText(const std::optional<IRect>& rect) {
  return rect ? rect->description() : std::string("nil");
}

std::string quotedList(const std::vector<std::string>& names) {
  std::string text = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    // Names are copied as they are; a quote inside one is not escaped.
    text += "\"" + names[i] + "\"";
  }
  return text + "]";
}

std::string number(const char* format, double value) {
  return printfNumber(format, value).toStdString();
}

}  // namespace lumatel::LumatelSelfTest
