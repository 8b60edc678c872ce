#include "app/window/StatusTexts.h"

#include <climits>
#include <cmath>

namespace lumatel {
namespace {

// The value truncated toward zero, or "–" when that is no int: converting such a double to an
// integer is undefined.
QString truncated(double value) {
  if (!std::isfinite(value)) return QStringLiteral("\u2013");
  const double whole = std::trunc(value);
  if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX)) {
    return QStringLiteral("\u2013");
  }
  return QString::number(static_cast<int>(whole));
}

QString times(std::int64_t width, std::int64_t height) {
  return QString::number(width) + QStringLiteral(" \u00D7 ") + QString::number(height);
}

}  // namespace

QString sizeText(std::int64_t width, std::int64_t height, double dpi) {
  return times(width, height) + QStringLiteral(" px \u00B7 ") + truncated(dpi) +
         QStringLiteral(" dpi");
}

QString zoomText(double zoom) { return truncated(zoom * 100) + QLatin1Char('%'); }

QString selectionText(std::int64_t width, std::int64_t height) {
  return QStringLiteral("Selection ") + times(width, height);
}

}  // namespace lumatel
