// A font of the text layer: one real face of a family at a size, found by family name and the
// wanted traits. Fonts are plain values; measuring and drawing make their own platform fonts
// from them, so a font may be used on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumatel {

// How a face leans: its own design (italic) or a slanted upright (oblique).
enum class FontSlant { upright, italic, oblique };

struct Font {
  std::string family;     // the family drawn: the one asked for, or the system's match for it
  std::string styleName;  // the face's own name, such as "Bold" or "Oblique"
  double size = 12;       // in points; one point is one pixel wherever text is drawn
  int weight = 400;       // 100 (thin) ... 900 (black); 700 is bold
  FontSlant slant = FontSlant::upright;

  bool isBold() const { return weight >= 700; }
  bool isItalic() const { return slant != FontSlant::upright; }

  // The face of the family that has exactly the wanted traits (bold and italic, each wanted or
  // not), or the family's plain face when it has no such face, so that no face is ever
  // synthesised by slanting or thickening another. A family the system lacks is replaced by the
  // system's match for it, and the rule applies to that family. The size is bounded to
  // 0.5 ... 10,000 points (not a number gives 0.5).
  static Font named(std::string_view family, double size, bool bold, bool italic);

  friend bool operator==(const Font&, const Font&) = default;
};

// The families the system has, sorted, for a font menu.
std::vector<std::string> fontFamilies();

}  // namespace lumatel
