// The complete description of one brush: identity, name, menu group, behaviour and the 25
// parameters the stroke machine reads for every dab, with the tolerant stored form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/StableID.h"
#include "engine/paint/BrushKind.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

struct BrushSettings {
  Uuid id;
  std::string name;
  std::string category;  // the group under which brush menus list the brush
  BrushKind kind;
  // The ranges in the comments are the ones sanitize() enforces.
  double size = 20;          // 1 ... 1000: dab diameter in canvas pixels
  double opacity = 1;        // 0 ... 1: the stroke's coverage ceiling
  double flow = 1;           // 0.005 ... 1: each dab's contribution towards the ceiling
  double hardness = 0.9;     // 0 ... 1: 1 is a hard edge, 0 the softest falloff
  double spacing = 0.1;      // 0.02 ... 2: distance between dabs, as a fraction of the size
  double stabilizer = 0;     // 0 ... 100: smoothing of the input path; 0 is off
  double sizeJitter = 0;     // 0 ... 1
  double opacityJitter = 0;  // 0 ... 1
  double scatter = 0;        // 0 ... 2: random offset, as a fraction of the dab size
  double texture = 0;        // 0 ... 1: strength of the paper grain
  double textureScale = 1;   // 0.25 ... 4
  double roundness = 1;      // 0.05 ... 1: short axis over long axis of the dab ellipse
  double angle = 0;          // -180 ... 180 degrees
  double angleJitter = 0;    // 0 ... 1, as a fraction of plus or minus 180 degrees
  bool pressureSize = true;
  bool pressureOpacity = false;
  bool pressureFlow = false;
  double minSize = 0.2;  // 0 ... 1: fraction of the size at zero pressure
  bool airbrush = false;
  double airbrushRate = 20;  // 1 ... 120 dabs per second while the pointer rests
  bool spray = false;
  double sprayDensity = 30;   // 1 ... 400 particles per dab
  double particleSize = 1.5;  // 0.5 ... 20 pixels
  double strength = 0.5;      // 0 ... 1: of the smudge and blur behaviours
  bool isBuiltIn = false;

  // Every parameter at its default. Without an identifier the brush takes the stable one of
  // "category/name", so a stored copy of a built-in brush keeps the built-in's identifier.
  BrushSettings(std::string name, std::string category, BrushKind kind,
                const std::optional<Uuid>& id);

  static Uuid stableID(std::string_view text) { return ::lumatel::stableID(text); }

  // Clamps every numeric parameter into its range; NaN and infinities become the lower bound.
  void sanitize();

  // Every field in declaration order; a NaN makes settings unequal even to themselves.
  friend bool operator==(const BrushSettings&, const BrushSettings&) = default;

  // All 29 keys in declaration order, unsanitized. Throws JsonEncodeError for a number that
  // is not finite.
  Json toJson() const;
  // Tolerant: a missing, null or mistyped parameter keeps its default, an unknown kind is
  // paint, and the result is sanitized. Throws JsonDecodeError only when the value is not an
  // object, "name" or "category" is neither null nor a text, or "id" is neither null nor an
  // identifier.
  static BrushSettings fromJson(const Json& json);
};

}  // namespace lumatel
