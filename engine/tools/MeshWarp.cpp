#include "engine/tools/MeshWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumatel::MeshWarp {
namespace {

double cross(PointF e1, PointF e2) { return e1.x * e2.y - e2.x * e1.y; }

PointF minus(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }

bool finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// One edge as the signed distance of a point from its line, positive inside, and how much of a
// pixel the inside covers as its centre's distance from the line changes.
struct Edge {
  double nx = 0, ny = 0, c = 0;
  double reach = 0.5;   // half the pixel's extent across the line: beyond it, all or nothing
  double linear = 0.5;  // within this the line crosses two opposite sides of the pixel
  double slope = 1;     // coverage per unit of distance there
  double corner = 0;    // 1 / (2 |nx| |ny|), for a line that cuts off one corner

  Edge() = default;
  Edge(double x, double y, double offset) : nx(x), ny(y), c(offset) {
    const double a = std::max(std::fabs(x), std::fabs(y));
    const double b = std::min(std::fabs(x), std::fabs(y));
    reach = (a + b) / 2;
    linear = (a - b) / 2;
    slope = 1 / a;
    corner = b > 1e-9 ? 1 / (2 * a * b) : 0;
  }
  double at(double x, double y) const { return nx * x + ny * y + c; }
  // The area of the pixel on the inside of the line, its centre at distance d.
  double coverage(double d) const {
    if (d >= reach) return 1;
    if (d <= -reach) return 0;
    if (std::fabs(d) <= linear) return 0.5 + d * slope;
    const double cut = reach - std::fabs(d);
    const double corners = cut * cut * corner;
    return d > 0 ? 1 - corners : corners;
  }
};

// The line through a and b as an edge whose inside holds `inner`; nothing when a and b meet.
std::optional<Edge> edgeThrough(PointF a, PointF b, PointF inner) {
  const PointF e = minus(b, a);
  const double length = std::hypot(e.x, e.y);
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  double nx = -e.y / length, ny = e.x / length;
  if (nx * (inner.x - a.x) + ny * (inner.y - a.y) < 0) {
    nx = -nx;
    ny = -ny;
  }
  return Edge(nx, ny, -(nx * a.x + ny * a.y));
}

// Four channels of one pixel as floats, and the arithmetic the sampling and blending need; one
// vector register where there is one, the same operations in the same order either way.
#if defined(__SSE2__)
struct Pixel4 {
  __m128 v;
  static Pixel4 load(const std::uint8_t* p) {
    std::int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
    return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, zero))};
  }
  static Pixel4 all(float x) { return {_mm_set1_ps(x)}; }
  friend Pixel4 operator+(Pixel4 a, Pixel4 b) { return {_mm_add_ps(a.v, b.v)}; }
  friend Pixel4 operator-(Pixel4 a, Pixel4 b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend Pixel4 operator*(Pixel4 a, Pixel4 b) { return {_mm_mul_ps(a.v, b.v)}; }
  float alpha() const { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3))); }
  // trunc(min(x, 255)) of each channel, stored as bytes (every channel is at least 0).
  void store(std::uint8_t* p) const {
    const __m128i words = _mm_cvttps_epi32(_mm_min_ps(v, _mm_set1_ps(255.0f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), words);
    const std::int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(p, &word, 4);
  }
};
#else
struct Pixel4 {
  float c[4];
  static Pixel4 load(const std::uint8_t* p) {
    return {{float(p[0]), float(p[1]), float(p[2]), float(p[3])}};
  }
  static Pixel4 all(float x) { return {{x, x, x, x}}; }
  friend Pixel4 operator+(Pixel4 a, Pixel4 b) {
    return {{a.c[0] + b.c[0], a.c[1] + b.c[1], a.c[2] + b.c[2], a.c[3] + b.c[3]}};
  }
  friend Pixel4 operator-(Pixel4 a, Pixel4 b) {
    return {{a.c[0] - b.c[0], a.c[1] - b.c[1], a.c[2] - b.c[2], a.c[3] - b.c[3]}};
  }
  friend Pixel4 operator*(Pixel4 a, Pixel4 b) {
    return {{a.c[0] * b.c[0], a.c[1] * b.c[1], a.c[2] * b.c[2], a.c[3] * b.c[3]}};
  }
  float alpha() const { return c[3]; }
  void store(std::uint8_t* p) const {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(std::min(c[k], 255.0f));
  }
};
#endif

// The picture's pixels, each edge pixel repeated beyond it: the picture's own outline is cut
// by coverage, as the clip is.
struct Texels {
  const std::uint8_t* data;
  int width, height;
  std::size_t stride;

  static Pixel4 mix(const std::uint8_t* p, const std::uint8_t* q, int right, float wx, float wy) {
    const Pixel4 p0 = Pixel4::load(p), p1 = Pixel4::load(p + right);
    const Pixel4 q0 = Pixel4::load(q), q1 = Pixel4::load(q + right);
    const Pixel4 x = Pixel4::all(wx);
    const Pixel4 top = p0 + x * (p1 - p0);
    const Pixel4 bottom = q0 + x * (q1 - q0);
    return top + Pixel4::all(wy) * (bottom - top);
  }
  // The bilinear sample at (u, v), texel centres at whole numbers, with (u, v) inside
  // [0, width - 1) x [0, height - 1).
  Pixel4 inside(double u, double v) const {
    const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
    const std::uint8_t* p = data + static_cast<std::size_t>(y0) * stride + x0 * 4;
    return mix(p, p + stride, 4, static_cast<float>(u - x0), static_cast<float>(v - y0));
  }
  // The same anywhere, the edges repeated.
  Pixel4 clamped(double u, double v) const {
    u = std::clamp(u, 0.0, width - 1.0);
    v = std::clamp(v, 0.0, height - 1.0);
    const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
    const std::uint8_t* p = data + static_cast<std::size_t>(y0) * stride + x0 * 4;
    const std::uint8_t* q = y0 + 1 < height ? p + stride : p;
    return mix(p, q, x0 + 1 < width ? 4 : 0, static_cast<float>(u - x0),
               static_cast<float>(v - y0));
  }
  bool holds(double u, double v) const {
    // A margin for the steps added along a run, which may drift from the exact position.
    return u >= 0 && v >= 0 && u < width - 1 - 1e-6 && v < height - 1 - 1e-6;
  }
};

// Source-over of a sample, scaled by its coverage, with rounding: each byte becomes
// trunc(min(s c + d (1 - sa c / 255) + 0.5, 255)).
inline void over(std::uint8_t* px, const Pixel4& s, float coverage) {
  const float alpha = s.alpha() * coverage;
  if (!(alpha > 0)) return;
  const Pixel4 drawn = s * Pixel4::all(coverage);
  const Pixel4 kept = Pixel4::load(px) * Pixel4::all(1 - alpha * (1.0f / 255));
  (drawn + kept + Pixel4::all(0.5f)).store(px);
}

// The same for a wholly covered pixel: an opaque sample replaces what is there.
inline void overWhole(std::uint8_t* px, const Pixel4& s) {
  const float alpha = s.alpha();
  if (alpha >= 255) {
    (s + Pixel4::all(0.5f)).store(px);
  } else {
    over(px, s, 1);
  }
}

}  // namespace

Sampling Sampling::of(const RGBABuffer& picture, const RectF& srcRect) {
  const RectF r = srcRect.standardized();
  const double sx = picture.width() / r.size.width, sy = picture.height() / r.size.height;
  return {&picture, {sx, 0, 0, sy, -r.origin.x * sx - 0.5, -r.origin.y * sy - 0.5}};
}

std::optional<AffineTransform> triangleMap(const std::array<PointF, 3>& s,
                                           const std::array<PointF, 3>& d) {
  const PointF e1 = minus(s[1], s[0]), e2 = minus(s[2], s[0]);
  const double det = cross(e1, e2);
  if (!(std::fabs(det) >= 1e-9)) return std::nullopt;
  const PointF f1 = minus(d[1], d[0]), f2 = minus(d[2], d[0]);
  // [a c; b d] takes e1 to f1 and e2 to f2.
  const double a = (f1.x * e2.y - f2.x * e1.y) / det;
  const double c = (f2.x * e1.x - f1.x * e2.x) / det;
  const double b = (f1.y * e2.y - f2.y * e1.y) / det;
  const double dd = (f2.y * e1.x - f1.y * e2.x) / det;
  return AffineTransform{
      a, b, c, dd, d[0].x - a * s[0].x - c * s[0].y, d[0].y - b * s[0].x - dd * s[0].y};
}

std::array<PointF, 3> grown(const std::array<PointF, 3>& t, double by) {
  const PointF c{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
  std::array<PointF, 3> out;
  for (int k = 0; k < 3; ++k) {
    const PointF d = minus(t[k], c);
    const double length = std::max(std::hypot(d.x, d.y), 0.001);
    out[k] = {t[k].x + by * d.x / length, t[k].y + by * d.y / length};
  }
  return out;
}

std::vector<Triangle> triangles(const RectF& srcRect, const Lattice& lattice) {
  std::vector<Triangle> out;
  if (lattice.size() < 2) return out;
  const std::size_t n = lattice.size() - 1;
  const RectF r = srcRect.standardized();
  const double minX = r.origin.x, minY = r.origin.y, w = r.size.width, h = r.size.height;
  const auto sourceAt = [&](std::size_t a, std::size_t b) {
    return PointF{minX + w * static_cast<double>(a) / static_cast<double>(n),
                  minY + h * static_cast<double>(b) / static_cast<double>(n)};
  };
  const auto add = [&](const std::array<PointF, 3>& source, const std::array<PointF, 3>& target) {
    for (const PointF q : target) {
      if (!finite(q)) return;
    }
    const std::optional<AffineTransform> map = triangleMap(source, target);
    if (!map) return;
    const std::array<PointF, 3> clip = grown(target, kClipGrowth);
    const double x0 = std::min({clip[0].x, clip[1].x, clip[2].x});
    const double y0 = std::min({clip[0].y, clip[1].y, clip[2].y});
    const double x1 = std::max({clip[0].x, clip[1].x, clip[2].x});
    const double y1 = std::max({clip[0].y, clip[1].y, clip[2].y});
    out.push_back({*map, clip, RectF(x0, y0, x1 - x0, y1 - y0)});
  };
  for (std::size_t j = 0; j < n; ++j) {
    const std::vector<PointF>& top = lattice[j];
    const std::vector<PointF>& bottom = lattice[j + 1];
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 1 >= top.size() || i + 1 >= bottom.size()) break;
      const PointF s00 = sourceAt(i, j), s10 = sourceAt(i + 1, j);
      const PointF s11 = sourceAt(i + 1, j + 1), s01 = sourceAt(i, j + 1);
      add({s00, s10, s11}, {top[i], top[i + 1], bottom[i + 1]});
      add({s00, s11, s01}, {top[i], bottom[i + 1], bottom[i]});
    }
  }
  return out;
}

void draw(const RGBABuffer& picture, const RectF& srcRect, const Lattice& lattice,
          const Surface& surface) {
  for (const Triangle& triangle : triangles(srcRect, lattice)) {
    drawTriangle(picture, srcRect, triangle, surface);
  }
}

void drawTriangle(const RGBABuffer& picture, const RectF& srcRect, const Triangle& triangle,
                  const Surface& surface) {
  drawThrough(Sampling::of(picture, srcRect), srcRect, triangle.map, &triangle.clip, surface);
}

void drawThrough(const Sampling& sampling, const RectF& srcRect, const AffineTransform& map,
                 const std::array<PointF, 3>* clip, const Surface& surface) {
  const RGBABuffer& picture = *sampling.pixels;
  const RectF r = srcRect.standardized();
  if (!(r.size.width > 0) || !(r.size.height > 0) || picture.width() < 1) return;
  const AffineTransform toMemory = map.concatenating(surface.toMemory);
  const std::array<PointF, 4> outline{
      toMemory.apply({r.minX(), r.minY()}), toMemory.apply({r.maxX(), r.minY()}),
      toMemory.apply({r.maxX(), r.maxY()}), toMemory.apply({r.minX(), r.maxY()})};
  // The clip's corners in memory points, or the outline's where there is no clip.
  std::array<PointF, 4> p;
  const int corners = clip ? 3 : 4;
  for (int k = 0; k < corners; ++k) {
    p[k] = clip ? surface.toMemory.apply((*clip)[k]) : outline[k];
    if (!finite(p[k]) || p[k].x < -kFarthestTarget || p[k].y < -kFarthestTarget ||
        p[k].x > surface.width + kFarthestTarget || p[k].y > surface.height + kFarthestTarget) {
      return;
    }
  }
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int k = 1; k < corners; ++k) {
    minX = std::min(minX, p[k].x);
    maxX = std::max(maxX, p[k].x);
    minY = std::min(minY, p[k].y);
    maxY = std::max(maxY, p[k].y);
  }
  const int x0 = static_cast<int>(std::max(0.0, std::floor(minX)));
  const int x1 = static_cast<int>(std::min<double>(surface.width, std::ceil(maxX)));
  const int y0 = static_cast<int>(std::max(0.0, std::floor(minY)));
  const int y1 = static_cast<int>(std::min<double>(surface.height, std::ceil(maxY)));
  if (x1 <= x0 || y1 <= y0) return;

  // The clip's three edges, then those of the picture's own outline that come near the clip.
  Edge edges[7];
  int count = 0;
  if (clip) {
    if (!(std::fabs(cross(minus(p[1], p[0]), minus(p[2], p[0]))) > 1e-12)) return;
    const PointF centroid{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3};
    for (int k = 0; k < 3; ++k) {
      const std::optional<Edge> edge = edgeThrough(p[k], p[(k + 1) % 3], centroid);
      if (!edge) return;
      edges[count++] = *edge;
    }
  }
  const PointF middle = toMemory.apply({r.minX() + r.width() / 2, r.minY() + r.height() / 2});
  for (int k = 0; k < 4; ++k) {
    const std::optional<Edge> edge = edgeThrough(outline[k], outline[(k + 1) % 4], middle);
    if (!edge) return;
    bool near = !clip;
    for (int c = 0; c < corners && !near; ++c) near = edge->at(p[c].x, p[c].y) < edge->reach;
    if (near) edges[count++] = *edge;
  }

  // Memory points back to picture pixels (texel centres at whole numbers).
  const double det = toMemory.determinant();
  if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return;
  const AffineTransform toPicture = toMemory.inverted().concatenating(sampling.fromSource);
  const Texels texels{picture.data(), picture.width(), picture.height(),
                      static_cast<std::size_t>(picture.width()) * 4};

  for (int y = y0; y < y1; ++y) {
    const double cy = y + 0.5;
    // The run of the row the clip reaches (some coverage) and, inside it, the run it covers
    // whole: each edge bounds x on one side.
    double lo = x0, hi = x1, fullLo = x0, fullHi = x1;
    bool empty = false, partial = false;
    for (int k = 0; k < count; ++k) {
      const Edge& edge = edges[k];
      const double rest = edge.ny * cy + edge.c;  // distance at x + 0.5 = nx (x + 0.5) + rest
      if (edge.nx > 1e-12) {
        lo = std::max(lo, std::floor((-edge.reach - rest) / edge.nx - 0.5));
        fullLo = std::max(fullLo, std::ceil((edge.reach - rest) / edge.nx - 0.5));
      } else if (edge.nx < -1e-12) {
        hi = std::min(hi, std::ceil((-edge.reach - rest) / edge.nx - 0.5) + 1);
        fullHi = std::min(fullHi, std::floor((edge.reach - rest) / edge.nx - 0.5) + 1);
      } else {
        empty = empty || rest <= -edge.reach;
        partial = partial || rest < edge.reach;
      }
    }
    if (empty || !(lo < hi)) continue;
    const int xs = static_cast<int>(lo), xe = static_cast<int>(hi);
    const int fs = partial ? xe : static_cast<int>(std::clamp(fullLo, lo, hi));
    const int fe = partial ? xe : std::max(fs, static_cast<int>(std::clamp(fullHi, lo, hi)));
    std::uint8_t* out = surface.data + static_cast<std::size_t>(y) * surface.bytesPerRow;
    const auto pictureAt = [&](int x) {
      return PointF{toPicture.a * (x + 0.5) + toPicture.c * cy + toPicture.tx,
                    toPicture.b * (x + 0.5) + toPicture.d * cy + toPicture.ty};
    };
    // Pixels on the clip's border, coverage by coverage.
    const auto border = [&](int from, int to) {
      if (from >= to) return;
      double d[7];
      for (int k = 0; k < count; ++k) d[k] = edges[k].at(from + 0.5, cy);
      PointF q = pictureAt(from);
      for (int x = from; x < to; ++x) {
        double coverage = 1;
        for (int k = 0; k < count; ++k) coverage *= edges[k].coverage(d[k]);
        if (coverage > 0) {
          over(out + static_cast<std::size_t>(x) * 4, texels.clamped(q.x, q.y),
               static_cast<float>(coverage));
        }
        for (int k = 0; k < count; ++k) d[k] += edges[k].nx;
        q.x += toPicture.a;
        q.y += toPicture.b;
      }
    };
    border(xs, fs);
    if (fs < fe) {
      // Wholly covered: only the sampling is left, without bounds where the run stays inside.
      PointF q = pictureAt(fs);
      const PointF last = pictureAt(fe - 1);
      std::uint8_t* px = out + static_cast<std::size_t>(fs) * 4;
      if (texels.holds(q.x, q.y) && texels.holds(last.x, last.y)) {
        for (int x = fs; x < fe; ++x, px += 4) {
          overWhole(px, texels.inside(q.x, q.y));
          q.x += toPicture.a;
          q.y += toPicture.b;
        }
      } else {
        for (int x = fs; x < fe; ++x, px += 4) {
          overWhole(px, texels.clamped(q.x, q.y));
          q.x += toPicture.a;
          q.y += toPicture.b;
        }
      }
    }
    border(fe, xe);
  }
}

}  // namespace lumatel::MeshWarp
