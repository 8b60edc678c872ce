/*
 * Remembers which Look field to read, leaving the colour to draw time.
 */
#include "app/kit/LookText.h"

namespace lumatel {

LookText::LookText(const QString& text, const QFont& font, LookColor Look::*color, QWidget* parent)
    : PaintedText(text, text, font, {}, parent), color_(color) {}

}  // namespace lumatel
