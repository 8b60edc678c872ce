#include "app/kit/KitFonts.h"

#include <algorithm>
#include <cmath>

namespace lumatel {

QFont kitFont(FontDesign design, double size, FontWeight weight, double scale) {
  QFont font(design == FontDesign::monospaced ? kKitMonoFamily : kKitSansFamily);
  // Qt draws whole pixel sizes (12.5 comes out at 13), so the size is made whole first and the
  // scaled size stays an exact multiple of it.
  const double pixels = std::round(std::round(size) * scale);
  font.setPixelSize(std::max(1, static_cast<int>(pixels)));
  font.setWeight(weight >= FontWeight::semibold ? QFont::Bold : QFont::Normal);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  font.setKerning(true);
  // Every attribute counts as set, so a widget given this font inherits nothing (italics,
  // underline, stretch) from the application's font.
  font.setResolveMask(QFont::AllPropertiesResolved);
  return font;
}

QFont qaFont(double size, FontWeight weight, double scale) {
  return kitFont(FontDesign::rounded, size, weight, scale);
}

QFont qaMono(double size, double scale) {
  return kitFont(FontDesign::monospaced, size, FontWeight::regular, scale);
}

QFont tracked(QFont font, double points, double scale) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, points * scale);
  return font;
}

}  // namespace lumatel
