// The layer effects every layer carries: drop shadow, stroke, outer glow and colour overlay.
#pragma once

#include "engine/core/RGBA.h"
#include "platform/foundation/Json.h"

namespace lumatel {

struct EffectsSpec {
  bool shadowOn = false;
  RGBA shadowColor{0, 0, 0, 1};
  double shadowOpacity = 0.6;
  double shadowAngle = 135;  // degrees: where the light comes from
  double shadowDistance = 8;
  double shadowBlur = 8;
  bool strokeOn = false;
  RGBA strokeColor{0, 0, 0, 1};
  double strokeWidth = 3;
  bool glowOn = false;
  RGBA glowColor{1, 0.9, 0.5, 1};
  double glowOpacity = 0.75;
  double glowSize = 12;
  bool overlayOn = false;
  RGBA overlayColor{1, 0.2, 0.2, 1};
  double overlayOpacity = 1;

  // At least one effect is on.
  bool any() const { return shadowOn || strokeOn || glowOn || overlayOn; }
  // An effect is on that is drawn into a raster of its own (the overlay is applied per pixel).
  bool needsRaster() const { return shadowOn || strokeOn || glowOn; }

  friend bool operator==(const EffectsSpec&, const EffectsSpec&) = default;

  Json toJson() const;
  static EffectsSpec fromJson(const Json& json);
};

}  // namespace lumatel
