#include "engine/core/GrainFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/SeededRandom.h"

namespace lumatel {
namespace {

// One colour byte moved by offset x alpha / 255 in single precision, held to 0 ... alpha and
// rounded half up.
std::uint8_t grainChannel(std::uint8_t c, float offset, float alpha) {
  float v = offset * alpha;
  v = v / 255.0f;
  v = v + static_cast<float>(c);
  v = std::max(std::min(v, alpha), 0.0f);
  return static_cast<std::uint8_t>(v + 0.5f);
}

}  // namespace

RGBABuffer addGrain(const RGBABuffer& buffer, double amount, double mono) {
  RGBABuffer out = buffer.copy();
  const std::uint64_t size =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(buffer.width()) * 31 + buffer.height());
  SeededRandom random(size ^ 0x5EED0000ull);
  float strength = static_cast<float>(amount / 100) * 255.0f;
  // Values from outside the slider's range must not turn into NaN offsets.
  if (std::isnan(strength)) strength = 0;
  strength =
      std::clamp(strength, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  const bool monochrome = mono >= 0.5;
  const std::size_t pixels = static_cast<std::size_t>(out.width()) * out.height();
  std::uint8_t* p = out.data();
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    if (p[3] == 0) continue;
    const auto draw = [&] { return (static_cast<float>(random.unit()) - 0.5f) * strength; };
    const float n = draw();
    float offsets[3] = {n, n, n};
    if (!monochrome) {
      for (float& offset : offsets) offset = draw();
    }
    const float alpha = p[3];
    for (int c = 0; c < 3; ++c) p[c] = grainChannel(p[c], offsets[c], alpha);
  }
  return out;
}

}  // namespace lumatel
