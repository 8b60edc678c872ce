// A colour of three 32-bit floats, not multiplied by alpha: what the blend formulas mix and
// what the adjustment tables hold.
#pragma once

namespace lumatel {

struct RGBf {
  float r = 0;
  float g = 0;
  float b = 0;

  friend bool operator==(const RGBf&, const RGBf&) = default;
};

}  // namespace lumatel
