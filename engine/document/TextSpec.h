// The settings of an editable text layer: the characters, the face and the text box.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/RGBA.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class TextAlign { left, center, right };

template <>
struct EnumNames<TextAlign> {
  static constexpr std::array<std::string_view, 3> names{"left", "center", "right"};
};

struct TextSpec {
  std::string text = "Lumatel";  // line breaks start new paragraphs
  std::string fontFamily = "Helvetica Neue";
  double size = 72;  // points; one point is one pixel
  bool bold = true;
  bool italic = false;
  RGBA color{1, 1, 1, 1};
  TextAlign align = TextAlign::left;
  double tracking = 0;     // extra points after every character
  double lineSpacing = 1;  // multiple of the natural line height
  double x = 40;
  double y = 40;
  double boxWidth = 0;  // 0 or less: no wrapping
  double rotation = 0;

  TextSpec() = default;
  explicit TextSpec(std::string characters) : text(std::move(characters)) {}

  // Texts compare as Unicode: canonically equivalent strings are equal.
  friend bool operator==(const TextSpec& a, const TextSpec& b);

  Json toJson() const;
  static TextSpec fromJson(const Json& json);
};

}  // namespace lumatel
