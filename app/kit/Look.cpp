/*
 * Derives the chrome's colours and gradients from a theme. Look::of takes some fields directly and
 * mixes the others towards white, black or another theme colour; the gradient methods then combine
 * those fields with varying opacity. Values stay unclamped doubles until color() turns them into a
 * QColor, which qtStops and over do for whole gradients.
 */
#include "app/kit/Look.h"

#include <algorithm>

#include "app/kit/QaroThemes.h"

namespace lumatel {
namespace {

const RGB kWhite{1, 1, 1};
const RGB kBlack{0, 0, 0};

// Moves each channel from a towards b by t: 0.2 mixed with black at 0.45 becomes 0.11.
RGB mix(const RGB& a, const RGB& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The fields taken straight from the theme are capped at 1 (and only there): a channel that
// an extra theme gives above 1 shows as 1, and nothing below 0 is limited.
LookColor capped(const RGB& c) {
  return {std::min(c.r, 1.0), std::min(c.g, 1.0), std::min(c.b, 1.0), 1};
}

}  // namespace

QColor LookColor::color() const {
  return QColor::fromRgbF(
      static_cast<float>(clampedChannel(r)), static_cast<float>(clampedChannel(g)),
      static_cast<float>(clampedChannel(b)), static_cast<float>(clampedChannel(opacity)));
}

// Four colours land at 0, 1/3, 2/3 and 1. At least two are needed, since the positions are divided
// by the count less one.
LookGradient LookGradient::evenlySpaced(std::initializer_list<LookColor> colors) {
  LookGradient gradient;
  const double last = static_cast<double>(colors.size()) - 1;
  double i = 0;
  for (const LookColor& color : colors) gradient.stops.emplace_back(i++ / last, color);
  return gradient;
}

QGradientStops LookGradient::qtStops() const {
  QGradientStops result;
  for (const auto& [at, color] : stops) result.append({at, color.color()});
  return result;
}

QLinearGradient LookGradient::over(const QRectF& rect) const {
  QLinearGradient gradient(QPointF(rect.center().x(), rect.top()),
                           QPointF(rect.center().x(), rect.bottom()));
  gradient.setStops(qtStops());
  return gradient;
}

Look Look::of(const QaroTheme& t) {
  return {
      .bg = capped(t.bg),
      .deep = LookColor::of(mix(t.bg, kBlack, 0.45)),
      .panel = capped(t.panelBottom),
      .raised = capped(t.panelTop),
      .metalHi = LookColor::of(mix(t.dim, kWhite, 0.75)),
      .metalMid = LookColor::of(mix(t.panelTop, t.dim, 0.55)),
      .metalLo = LookColor::of(mix(t.panelBottom, kBlack, 0.35)),
      .accent = capped(t.accent),
      .text = capped(t.text),
      .dim = capped(t.dim),
      .well = LookColor::of(mix(t.bg, kBlack, 0.6)),
  };
}

Look Look::current() { return of(QaroThemes::current()); }

// The factors lower opacity, not brightness, so what lies behind shows through a little. The close
// stops at 0.5 and 0.53 make a sharp dark line across the middle.
LookGradient Look::chrome() const {
  return {{{0, metalHi},
           {0.2, metalHi * 0.85},
           {0.5, metalMid},
           {0.53, metalLo},
           {0.82, metalMid},
           {1, metalHi * 0.9}}};
}

LookGradient Look::chromeSoft() const {
  return {{{0, metalHi * 0.95}, {0.55, metalMid * 0.95}, {0.92, metalLo}, {1, metalMid}}};
}

LookGradient Look::anodized() const {
  return LookGradient::evenlySpaced({raised, panel, panel * 0.96, deep});
}

LookGradient Look::rim() const {
  return LookGradient::evenlySpaced({metalHi * 0.9, metalMid * 0.55, metalLo, metalMid * 0.75});
}

LookColor Look::controlOutline() const {
  constexpr double kLeastContrast = 3;
  const auto rgb = [](const LookColor& c) { return RGB{c.r, c.g, c.b}; };
  // The smallest ratio against the three backgrounds, as an outline must stand out from whichever
  // is behind it. Opacity is ignored.
  const auto leastContrast = [&](const LookColor& outline) {
    double least = 21;
    for (const LookColor* behind : {&bg, &raised, &panel}) {
      least = std::min(least, RGB::contrast(rgb(outline), rgb(*behind)));
    }
    return least;
  };
  // A theme a host registers may have any colours: white or black then, whichever does best.
  const LookColor candidates[] = {dim, text, LookColor::of(kWhite), LookColor::of(kBlack)};
  const LookColor* best = &candidates[0];
  // Order matters: the first candidate reaching 3 wins even if a later one contrasts more. If the
  // ratios are 2.5, 2.0, 2.8 and 1.9, none does, and white is returned as the best.
  for (const LookColor& candidate : candidates) {
    if (leastContrast(candidate) >= kLeastContrast) return candidate;
    if (leastContrast(candidate) > leastContrast(*best)) best = &candidate;
  }
  return *best;
}

LookGradient Look::accentGlow() const { return {{{0, accent}, {1, accent * 0.62}}}; }

}  // namespace lumatel
