// The application-wide appearance: the Fusion style through the kit's style, a dark palette
// made from the kit colours and the kit's face at 13 px, whatever the desktop's style, font or
// light/dark setting.
#pragma once

#include <QFont>
#include <QPalette>

#include "app/kit/QaroTheme.h"

namespace lumatel::Kit {

// The link colour of every theme: a fixed light blue that reads on all six dark backgrounds.
inline const QColor kLinkColor = QColor(0x8C, 0xC4, 0xFF);

// Every role of every colour group, so nothing falls through to the desktop's palette.
QPalette darkPalette(const QaKitTheme& theme);

// DejaVu Sans at 13 px.
QFont applicationFont();

// Sets the style, the palette of the current theme and the font on the application.
void applyAppearance();
// applyAppearance() unless it was last applied for the theme that is current now.
void ensureAppearance();

}  // namespace lumatel::Kit
