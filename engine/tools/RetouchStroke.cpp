#include "engine/tools/RetouchStroke.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ByteConversion.h"
#include "engine/core/FloatToByte.h"
#include "engine/tools/RetouchBlurredTiles.h"

namespace lumatel {

namespace {

// No dab is wider than this radius: far beyond any canvas, and small enough that the square a
// dab covers stays exact in doubles.
constexpr double kMaxRadius = 1e9;

bool isSourceKind(RetouchKind kind) {
  return kind == RetouchKind::clone || kind == RetouchKind::heal || kind == RetouchKind::spotHeal;
}

// The larger of the two, and `floor` for NaN (std::max keeps a NaN first argument).
double atLeast(double value, double floor) { return value > floor ? value : floor; }

struct Pixel {
  float r, g, b, a;
};

Pixel pixelAt(const std::uint8_t* p) {
  return {static_cast<float>(p[0]) / 255.0f, static_cast<float>(p[1]) / 255.0f,
          static_cast<float>(p[2]) / 255.0f, static_cast<float>(p[3]) / 255.0f};
}

Pixel pixelOf(const RGBA8& bytes) { return pixelAt(bytes.data()); }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Bytes of a premultiplied value, each colour lowered to the alpha.
void writePixel(std::uint8_t* p, const Pixel& n) {
  const std::uint8_t a = floatToByte(n.a);
  p[0] = std::min(floatToByte(n.r), a);
  p[1] = std::min(floatToByte(n.g), a);
  p[2] = std::min(floatToByte(n.b), a);
  p[3] = a;
}

float luminance(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }

float toneWeight(ToneRange range, float l) {
  switch (range) {
    case ToneRange::shadows:
      return (1.0f - l) * (1.0f - l);
    case ToneRange::midtones:
      return 1.0f - 0.85f * 2.0f * std::fabs(l - 0.5f);
    case ToneRange::highlights:
      return l * l;
  }
  return 0.0f;
}

}  // namespace

RetouchStroke::RetouchStroke(const TileSet& target, const RetouchSettings& settings,
                             SelectionPtr selection, std::optional<TileSet> source,
                             RetouchOffset offset)
    : settings_(settings),
      width_(target.grid().width()),
      height_(target.grid().height()),
      original_(target),
      result_(target),
      selection_(std::move(selection)),
      source_(source ? std::move(*source) : target),
      offset_(offset),
      coverage_(static_cast<std::size_t>(target.grid().count())) {
  target.freeze();
  radius_ = std::min(atLeast(settings.size * 0.5, 1.0), kMaxRadius);
  step_ = atLeast(settings.size * settings.spacing, 1.0);
  hardness_ = clampUnit(settings.hardness);
  strength_ = clampUnit(settings.strength);
  if (settings.kind == RetouchKind::blur || settings.kind == RetouchKind::sharpen) {
    const double factor = settings.kind == RetouchKind::blur ? 0.12 : 0.04;
    blurred_ =
        std::make_unique<RetouchBlurredTiles>(original_, atLeast(settings.size * factor, 1.0));
  }
}

RetouchStroke::~RetouchStroke() = default;

void RetouchStroke::add(PointF point) {
  if (ended_ || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
  points_.push_back(point);
  if (!last_) {
    last_ = point;
    dab(point);
    return;
  }
  const PointF from = *last_;
  last_ = point;
  walk(from, point, std::hypot(point.x - from.x, point.y - from.y), step_);
}

// Dabs every `step` along the segment, the first `step - carry` after its start. Only the part
// of the segment where a dab can reach the canvas is walked: the rest is crossed by arithmetic,
// so a point far off the canvas costs no more than one on it.
void RetouchStroke::walk(PointF from, PointF to, double d, double step) {
  if (!std::isfinite(d)) {  // both ends finite but more than the largest double apart
    carry_ = 0;
    return;
  }
  const double margin = radius_ + 3;
  const double x0 = -margin, y0 = -margin, x1 = width_ + margin, y1 = height_ + margin;
  const auto near = [&](PointF p) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; };
  double t = step - carry_;
  if (near(from) && near(to)) {
    while (d >= t) {
      dab({from.x + (to.x - from.x) * t / d, from.y + (to.y - from.y) * t / d});
      t += step;
    }
    carry_ = d - (t - step);
    return;
  }

  // The part of the segment inside the grown canvas, as fractions u0...u1 of it, and the edge
  // that decided each: there the point's coordinate is the edge itself, which keeps the entry
  // exact even when the other end is astronomically far.
  enum class Edge { none, x, y };
  double u0 = 0, u1 = 1;
  double edge0 = 0, edge1 = 0;
  Edge by0 = Edge::none, by1 = Edge::none;
  const auto clip = [&](double p, double q, Edge edge, double at) {  // keeps u * p <= q
    if (p == 0) return q >= 0;
    const double u = q / p;
    if (p < 0 && u > u0) {
      u0 = u, by0 = edge, edge0 = at;
    } else if (p > 0 && u < u1) {
      u1 = u, by1 = edge, edge1 = at;
    }
    return u0 <= u1;
  };
  const double dx = to.x - from.x, dy = to.y - from.y;
  if (clip(-dx, from.x - x0, Edge::x, x0) && clip(dx, x1 - from.x, Edge::x, x1) &&
      clip(-dy, from.y - y0, Edge::y, y0) && clip(dy, y1 - from.y, Edge::y, y1)) {
    const auto pointAt = [&](double u, Edge edge, double at) {
      if (edge == Edge::none) return u == 0 ? from : to;
      const PointF p = edge == Edge::x ? PointF{at, from.y + dy * ((at - from.x) / dx)}
                                       : PointF{from.x + dx * ((at - from.y) / dy), at};
      return PointF{std::clamp(p.x, x0, x1), std::clamp(p.y, y0, y1)};
    };
    const PointF enter = pointAt(0, by0, edge0), exit = pointAt(1, by1, edge1);
    // Distance from the entry to the first dab at or after it.
    double first = t - std::hypot(enter.x - from.x, enter.y - from.y);
    if (first < 0) {
      const double past = std::fmod(-first, step);
      first = past == 0 ? 0 : step - past;
    }
    const double span = std::hypot(exit.x - enter.x, exit.y - enter.y);
    for (double s = first; s <= span; s += step) {
      if (span == 0) {
        dab(enter);
        break;
      }
      dab({enter.x + (exit.x - enter.x) * s / span, enter.y + (exit.y - enter.y) * s / span});
    }
  }
  carry_ = d >= t ? std::fmod(d - t, step) : carry_ + d;
}

IRect RetouchStroke::end() {
  if (!ended_) {
    ended_ = true;
    if (settings_.kind == RetouchKind::heal || settings_.kind == RetouchKind::spotHeal) {
      healCorrection();
    }
  }
  return dirty_;
}

void RetouchStroke::dab(PointF p) {
  const double r = radius_;
  const double x0 = std::floor(p.x - r - 1), y0 = std::floor(p.y - r - 1);
  const double side = std::ceil(2 * r + 3);
  const double left = std::max(x0, 0.0), top = std::max(y0, 0.0);
  const double right = std::min(x0 + side, static_cast<double>(width_));
  const double bottom = std::min(y0 + side, static_cast<double>(height_));
  if (!(right > left && bottom > top)) return;
  const IRect square{static_cast<std::int64_t>(left), static_cast<std::int64_t>(top),
                     static_cast<std::int64_t>(right - left),
                     static_cast<std::int64_t>(bottom - top)};
  switch (settings_.kind) {
    case RetouchKind::clone:
    case RetouchKind::heal:
    case RetouchKind::spotHeal:
      dabTiles<RetouchKind::clone>(p, square);
      break;
    case RetouchKind::dodge:
      dabTiles<RetouchKind::dodge>(p, square);
      break;
    case RetouchKind::burn:
      dabTiles<RetouchKind::burn>(p, square);
      break;
    case RetouchKind::sponge:
      dabTiles<RetouchKind::sponge>(p, square);
      break;
    case RetouchKind::blur:
      dabTiles<RetouchKind::blur>(p, square);
      break;
    case RetouchKind::sharpen:
      dabTiles<RetouchKind::sharpen>(p, square);
      break;
  }
  dirty_ = dirty_.unionWith(square);
}

// The dab's weights over the square, tile by tile; each pixel whose coverage grows is recomputed
// from its value at the start of the stroke by the kind's rule. The source kinds share the clone
// rule while the stroke runs.
template <RetouchKind kind>
void RetouchStroke::dabTiles(PointF p, const IRect& square) {
  constexpr bool tone =
      kind == RetouchKind::dodge || kind == RetouchKind::burn || kind == RetouchKind::sponge;
  constexpr bool filter = kind == RetouchKind::blur || kind == RetouchKind::sharpen;
  const double r = radius_;
  const double ri = hardness_ * r;
  const double f = std::max(r - ri, 0.001);
  const double amount = isSourceKind(kind) ? 1.0 : strength_;
  const float sponge = settings_.saturate ? -1.2f : 1.0f;
  const ToneRange range = settings_.range;
  // A source offset beyond the canvas reads the clamped edge, as any larger one would.
  const std::int64_t dx = std::clamp<std::int64_t>(offset_.dx, -width_, width_);
  const std::int64_t dy = std::clamp<std::int64_t>(offset_.dy, -height_, height_);
  if constexpr (filter) blurred_->prepare(square);
  const TileGrid& grid = original_.grid();

  grid.forEachTile(square, [&](int index) {
    std::unique_ptr<Coverage>& slot = coverage_[static_cast<std::size_t>(index)];
    if (!slot) slot = std::make_unique<Coverage>();
    float* coverage = slot->values;
    const Tile* from = original_.tile(index).get();
    const Tile* soft = filter ? &blurred_->tile(index) : nullptr;
    Tile* to = nullptr;  // made writable at the first write, so untouched tiles stay shared
    const IRect tileRect = grid.rect(index);
    const IRect part = tileRect.intersection(square);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      const int ty = static_cast<int>(y - tileRect.y);
      const double cy = static_cast<double>(y) + 0.5 - p.y;
      if (cy * cy >= r * r + r) continue;
      // The row's pixels that can lie within the radius, a pixel more on either side; each is
      // still tested below.
      const double half = std::sqrt(std::max(r * r - cy * cy, 0.0)) + 1;
      const std::int64_t xFrom =
          std::max(part.x, static_cast<std::int64_t>(std::floor(p.x - half)));
      const std::int64_t xTo =
          std::min(part.maxX(), static_cast<std::int64_t>(std::ceil(p.x + half)));
      for (std::int64_t x = xFrom; x < xTo; ++x) {
        const int tx = static_cast<int>(x - tileRect.x);
        const double cx = static_cast<double>(x) + 0.5 - p.x;
        const double dist = std::sqrt(cx * cx + cy * cy);
        if (dist >= r) continue;
        double w = 1.0;
        if (dist > ri) {
          const double t = (dist - ri) / f;
          w = 1 - t * t * (3 - 2 * t);
        }
        w = w * amount;
        if (selection_) w = w * selection_->value(x, y) / 255;
        const float c = static_cast<float>(w);
        float& stored = coverage[ty * kTileSize + tx];
        if (!(c > stored)) continue;
        stored = c;

        const std::size_t at = (static_cast<std::size_t>(ty) * kTileSize + tx) * 4;
        const Pixel o = from ? pixelAt(from->pixels() + at) : Pixel{0, 0, 0, 0};
        Pixel n = o;
        if constexpr (kind == RetouchKind::clone) {
          const Pixel s = pixelOf(source_.pixel(std::clamp<std::int64_t>(x + dx, 0, width_ - 1),
                                                std::clamp<std::int64_t>(y + dy, 0, height_ - 1)));
          n = {o.r + c * (s.r - o.r), o.g + c * (s.g - o.g), o.b + c * (s.b - o.b),
               o.a + c * (s.a - o.a)};
        } else if constexpr (tone) {
          if (o.a <= 0) continue;
          const float kr = o.r / o.a, kg = o.g / o.a, kb = o.b / o.a;
          const float l = luminance(kr, kg, kb);
          const float m = toneWeight(range, l) * c;
          const auto rule = [&](float k) {
            if constexpr (kind == RetouchKind::dodge) {
              return clamp01(k + (1 - k) * 0.6f * m) * o.a;
            } else if constexpr (kind == RetouchKind::burn) {
              return clamp01(k * (1 - 0.6f * m)) * o.a;
            } else {
              const float g = sponge * c;
              return clamp01(l + (k - l) * (1 - g)) * o.a;
            }
          };
          n = {rule(kr), rule(kg), rule(kb), o.a};
        } else {
          const Pixel b = pixelAt(soft->pixels() + at);
          if constexpr (kind == RetouchKind::blur) {
            n = {o.r + c * (b.r - o.r), o.g + c * (b.g - o.g), o.b + c * (b.b - o.b),
                 o.a + c * (b.a - o.a)};
          } else {
            const auto sharpened = [&](float ov, float bv) {
              return std::clamp(ov + 1.6f * c * (ov - bv), 0.0f, o.a);
            };
            n = {sharpened(o.r, b.r), sharpened(o.g, b.g), sharpened(o.b, b.b), o.a};
          }
        }
        if (!to) to = &result_.writable(index);
        writePixel(to->pixels() + at, n);
      }
    }
  });
}

}  // namespace lumatel
