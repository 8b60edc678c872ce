// The kit's fonts: fixed families (installed by the project's scripts, so screenshots do not
// depend on the machine), sized in whole device pixels at the interface scale.
#pragma once

#include <QFont>

#include "app/kit/KitScale.h"

namespace lumatel {

inline constexpr const char* kKitSansFamily = "DejaVu Sans";
inline constexpr const char* kKitMonoFamily = "DejaVu Sans Mono";

enum class FontWeight { regular, medium, semibold, bold, heavy, black };

// The two designs the interface asks for: the rounded system face and the monospaced one.
enum class FontDesign { rounded, monospaced };

// The face of `design` at `size` points: pixel size round(round(size) x scale), never a point
// size (which would follow the screen's DPI). The families have two weights: regular and
// medium draw Book, semibold to black draw Bold. No hinting and no subpixel antialiasing, so
// a width at scale 2 is twice the width at scale 1.
QFont kitFont(FontDesign design, double size, FontWeight weight, double scale = Kit::scale());

// The rounded face at `size` points and `weight`.
QFont qaFont(double size, FontWeight weight = FontWeight::regular, double scale = Kit::scale());
// The monospaced face at `size` points, in its regular weight.
QFont qaMono(double size, double scale = Kit::scale());

// The room a one-line text takes in `font` (made at `scale`), in whole points: measured at the
// device size, brought back to points and rounded up there, so that at twice the scale the
// room is exactly twice as large.
QSizeF textPoints(const QFont& font, const QString& text, double scale);

// For a text let wrap at spaces: its widest word, and the height of its lines within `width`,
// in device pixels of `font`.
double widestWord(const QFont& font, const QString& text);
double wrappedHeight(const QFont& font, const QString& text, double width);

// The font with letter tracking of `points` between characters.
QFont tracked(QFont font, double points, double scale = Kit::scale());

}  // namespace lumatel
