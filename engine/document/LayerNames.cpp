/*
 * Builds names from content alone, as pure functions of their arguments; nothing here checks a
 * name against those already in a tree.
 */
#include "engine/document/LayerNames.h"

#include "platform/foundation/UnicodeText.h"

namespace lumatel {
namespace {

constexpr std::size_t kTextNameLength = 24;

}  // namespace

std::optional<std::string> textLayerName(std::string_view text) {
  // A CRLF pair is one user-perceived character, so it also becomes one space.
  const std::string opening = firstGraphemes(text, kTextNameLength);
  std::string name;
  name.reserve(opening.size());
  // "a\r\nb" becomes "a b": the \r writes the space and the skip passes over the \n. "\n\r" is two
  // breaks and gives two spaces.
  for (std::size_t i = 0; i < opening.size(); ++i) {
    const char c = opening[i];
    if (c == '\r' || c == '\n') {
      name += ' ';
      if (c == '\r' && i + 1 < opening.size() && opening[i + 1] == '\n') ++i;
    } else {
      name += c;
    }
  }
  // An empty text ends here too, since the search finds nothing in an empty string.
  if (name.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  return name;
}

std::string_view fillLayerBase(FillKind kind) {
  switch (kind) {
    case FillKind::solid:
      return "Color Fill";
    case FillKind::pattern:
      return "Pattern Fill";
    case FillKind::linearGradient:
    case FillKind::radialGradient:
      break;
  }
  // Both gradient kinds break out of the switch to share this name.
  return "Gradient Fill";
}

std::string shapeLayerBase(ShapeKind kind) {
  std::string base(rawValue(kind));
  // The identifiers are ASCII lower camel case.
  if (!base.empty() && base[0] >= 'a' && base[0] <= 'z')
    base[0] = static_cast<char>(base[0] - 'a' + 'A');
  return base;
}

}  // namespace lumatel
