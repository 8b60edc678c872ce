// The small transparency checkerboard behind a layer thumbnail: light grey with darker cells of
// 5 points, the first dark cell of every odd row one cell in. The application's checkerboard
// size preference does not apply here.
#pragma once

#include <QRectF>

class QPainter;

namespace lumatel {

// Fills `area` (device pixels) with the board at `scale` device pixels per point. Draws
// nothing outside `area`; leaves the painter's state as it was.
void paintChecker(QPainter& painter, const QRectF& area, double scale);

}  // namespace lumatel
