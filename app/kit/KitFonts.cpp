#include "app/kit/KitFonts.h"

#include <QFontMetricsF>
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

QSizeF textPoints(const QFont& font, const QString& text, double scale) {
  const QFontMetricsF metrics(font);
  // A hair below a whole point counts as that point: measuring rounds in the last bits.
  const auto up = [scale](double pixels) { return std::ceil(pixels / scale - 1e-6); };
  return {up(metrics.horizontalAdvance(text)), up(metrics.height())};
}

QFont tracked(QFont font, double points, double scale) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, points * scale);
  return font;
}

}  // namespace lumatel
