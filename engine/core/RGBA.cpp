#include "engine/core/RGBA.h"

#include "platform/foundation/Json.h"

namespace lumatel {

// The two colour records share one stored form; OmbrelColor's fields carry it unclamped.
Json RGBA::toJson() const {
  OmbrelColor stored;
  stored.r = r;
  stored.g = g;
  stored.b = b;
  stored.a = a;
  return stored.toJson();
}

RGBA RGBA::fromJson(const Json& json) { return RGBA(OmbrelColor::fromJson(json)); }

}  // namespace lumatel
