#include "app/kit/KitFonts.h"

#include <QFontMetricsF>
#include <QStringList>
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

double widestWord(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  double widest = 0;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    widest = std::max(widest, metrics.horizontalAdvance(word));
  }
  return widest;
}

double wrappedHeight(const QFont& font, const QString& text, double width) {
  const QFontMetricsF metrics(font);
  // Qt's line breaking counts the last glyph's overhang, so a line that fits by its advance
  // could be broken; such a text is drawn on one line.
  if (metrics.horizontalAdvance(text) <= width + 0.01) return metrics.height();
  return metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text)
      .height();
}

QFont tracked(QFont font, double points, double scale) {
  font.setLetterSpacing(QFont::AbsoluteSpacing, points * scale);
  return font;
}

}  // namespace lumatel
