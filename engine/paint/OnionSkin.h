// Onion-skin settings of the painting document: how many neighbouring layers the display
// shows faded and tinted around the active one. Stored by field name, every key required.
#pragma once

#include "engine/core/OmbrelColor.h"
#include "platform/foundation/Json.h"

namespace lumatel {

struct OnionSkin {
  bool enabled = false;
  int before = 1;        // layers below the active one
  int after = 1;         // layers above it
  double opacity = 0.4;  // of the nearest onion layer; each further one times 0.6
  bool tint = true;
  OmbrelColor beforeColor{0.95, 0.2, 0.25, 1};
  OmbrelColor afterColor{0.15, 0.75, 0.35, 1};

  Json toJson() const;
  // Throws JsonDecodeError for a missing or mistyped key.
  static OnionSkin fromJson(const Json& json);

  friend bool operator==(const OnionSkin&, const OnionSkin&) = default;
};

}  // namespace lumatel
