// The right-hand texts of the status bar, built from plain numbers: digits without grouping,
// "×" and "·" between them, resolution and zoom truncated toward zero. A resolution or zoom
// that is not finite or does not fit an int shows "–" in place of its number.
#pragma once

#include <QString>
#include <cstdint>

namespace lumatel {

// "4032 × 3024 px · 72 dpi".
QString sizeText(std::int64_t width, std::int64_t height, double dpi);
// "66%" for a zoom factor of 0.667.
QString zoomText(double zoom);
// "Selection 640 × 480".
QString selectionText(std::int64_t width, std::int64_t height);

}  // namespace lumatel
