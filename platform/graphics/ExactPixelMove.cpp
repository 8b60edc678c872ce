#include "platform/graphics/ExactPixelMove.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumatel {
namespace {

// The values of u in [0, count) for which 0 <= k u + offset < limit, k being -1, 0 or 1.
struct Span {
  int first, end;
};

Span within(int k, long long offset, int limit, int count) {
  long long first = 0, end = count;
  if (k == 0) {
    if (offset < 0 || offset >= limit) return {0, 0};
  } else if (k > 0) {
    first = std::max(first, -offset);
    end = std::min(end, limit - offset);
  } else {
    first = std::max(first, offset - limit + 1);
    end = std::min(end, offset + 1);
  }
  if (end < first) end = first;
  return {static_cast<int>(first), static_cast<int>(end)};
}

Span intersect(Span a, Span b) {
  const int first = std::max(a.first, b.first);
  return {first, std::max(first, std::min(a.end, b.end))};
}

}  // namespace

std::optional<AffineTransform> exactPixelMove(const AffineTransform& m) {
  // Rotations by multiples of 90 degrees leave rounding dust in the sines and cosines, so
  // entries within 1e-9 of a whole number count as that number.
  const auto snap = [](double v, double& out) {
    const double r = std::round(v);
    if (!(std::fabs(v - r) <= 1e-9) || std::fabs(r) > 1e9) return false;
    out = r;
    return true;
  };
  AffineTransform s;
  if (!snap(m.a, s.a) || !snap(m.b, s.b) || !snap(m.c, s.c) || !snap(m.d, s.d) ||
      !snap(m.tx, s.tx) || !snap(m.ty, s.ty)) {
    return std::nullopt;
  }
  const auto unit = [](double v) { return v == 1 || v == -1; };
  const bool axisAligned = unit(s.a) && unit(s.d) && s.b == 0 && s.c == 0;
  const bool quarterTurn = unit(s.b) && unit(s.c) && s.a == 0 && s.d == 0;
  if (!axisAligned && !quarterTurn) return std::nullopt;
  return s;
}

bool compositeExactly(const QImage& source, const AffineTransform& m, QImage& target) {
  const bool gray = target.format() == QImage::Format_Grayscale8;
  QImage pixels;
  if (gray) {
    if (source.format() != QImage::Format_Grayscale8 &&
        source.format() != QImage::Format_Grayscale16) {
      return false;
    }
    pixels = source.convertToFormat(QImage::Format_Grayscale8);
  } else {
    pixels = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  }
  const int bytesPerPixel = gray ? 1 : 4;
  const int a = static_cast<int>(m.a), b = static_cast<int>(m.b);
  const int c = static_cast<int>(m.c), d = static_cast<int>(m.d);
  // Image pixel (u, v) has its centre at (u + 0.5, v + 0.5) and lands on the memory pixel whose
  // square holds the mapped centre: (a u + c v + x0, b u + d v + y0). Exactly one of a and c is
  // not 0, so the half steps add up to plus or minus one half, whose floor is 0 or -1.
  const long long x0 = static_cast<long long>(m.tx) + (a + c < 0 ? -1 : 0);
  const long long y0 = static_cast<long long>(m.ty) + (b + d < 0 ? -1 : 0);
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(a) * bytesPerPixel +
                              static_cast<std::ptrdiff_t>(b) * target.bytesPerLine();
  for (int v = 0; v < pixels.height(); ++v) {
    const long long rowX = c * static_cast<long long>(v) + x0;
    const long long rowY = d * static_cast<long long>(v) + y0;
    const Span span = intersect(within(a, rowX, target.width(), pixels.width()),
                                within(b, rowY, target.height(), pixels.width()));
    if (span.first >= span.end) continue;
    const uchar* s =
        pixels.constScanLine(v) + static_cast<std::ptrdiff_t>(span.first) * bytesPerPixel;
    const long long x = a * static_cast<long long>(span.first) + rowX;
    const long long y = b * static_cast<long long>(span.first) + rowY;
    uchar* first = target.scanLine(static_cast<int>(y)) + x * bytesPerPixel;
    const int count = span.end - span.first;
    if (gray) {
      // A grey image has no alpha: source over is a copy.
      for (int i = 0; i < count; ++i) first[i * step] = s[i];
      continue;
    }
    for (int i = 0; i < count; ++i, s += 4) {
      uchar* out = first + i * step;
      const int keep = 255 - s[3];
      if (keep == 0) {
        std::memcpy(out, s, 4);
      } else if (keep < 255) {
        for (int k = 0; k < 4; ++k) out[k] = static_cast<uchar>(s[k] + (out[k] * keep + 127) / 255);
      }
    }
  }
  return true;
}

}  // namespace lumatel
