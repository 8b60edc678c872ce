// The compiled form of one adjustment: per-channel tables of 1024 entries read with linear
// interpolation, a 256-entry gradient, or the kind's per-pixel formula with its parameters
// scaled once. A program never changes after construction, so any number of threads may
// evaluate one at the same time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/AdjustmentKernels.h"
#include "engine/core/AdjustmentSpec.h"
#include "engine/core/PixelLimits.h"
#include "engine/core/RGBA8.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel {

class AdjustmentProgram {
 public:
  // Cannot fail: degenerate parameters are guarded where they are used, and arrays shorter
  // than the formulas read count as neutral (missing levels and curves channels are the
  // identity, missing colour-balance values and black & white weights are 0).
  explicit AdjustmentProgram(const AdjustmentSpec& spec);

  AdjustmentProgram(const AdjustmentProgram&) = delete;
  AdjustmentProgram& operator=(const AdjustmentProgram&) = delete;

  const AdjustmentSpec& spec() const { return spec_; }
  // The table size, always 1024: entry i holds the output for the input i / 1023.
  int n() const { return adjust::kTableSize; }
  // The channel tables; empty unless perChannel().
  const std::vector<float>& lutR() const { return lutR_; }
  const std::vector<float>& lutG() const { return lutG_; }
  const std::vector<float>& lutB() const { return lutB_; }
  // True when the three tables carry the whole adjustment.
  bool perChannel() const { return perChannel_; }
  // The 256 colours of a gradient map (entry i for luminance i / 255); empty for other kinds.
  const std::vector<RGBf>& gradient() const { return gradient_; }

  // Adjusts one straight colour in place (normally 0...1; results of hue/saturation, a tinted
  // black & white and gradient maps are not clamped).
  void apply(float& r, float& g, float& b) const;
  // Adjusts one premultiplied pixel; alpha is kept and a transparent pixel comes back as it is.
  RGBA8 apply8(RGBA8 pixel) const;
  // Every pixel of the source adjusted into the destination, which may be the source itself;
  // row-parallel. Throws PixelSizeError when the two sizes differ.
  void apply(const RGBABuffer& source, RGBABuffer& destination) const;
  void apply(RGBABuffer& buffer) const { apply(buffer, buffer); }

  static RGBf hslToRgb(float h, float s, float l) { return adjust::hslToRgb(h, s, l); }
  static float hueToChannel(float p, float q, float t) { return adjust::hueToChannel(p, q, t); }

  // Calls body(kernel) once with this program's per-pixel function, a value of one of the
  // adjust::...Kernel types with `void operator()(float& r, float& g, float& b) const`, so a
  // caller's pixel loop is compiled once per kind with the kind chosen outside it.
  template <class Body>
  decltype(auto) withKernel(Body&& body) const;

 private:
  AdjustmentSpec spec_;
  std::vector<float> lutR_;
  std::vector<float> lutG_;
  std::vector<float> lutB_;
  bool perChannel_ = false;
  std::vector<RGBf> gradient_;

  // Which kernel serves these settings, chosen once.
  enum class Formula : std::uint8_t {
    identity,
    tables,
    hueSaturation,
    colorize,
    colorBalance,
    vibrance,
    blackWhite,
    photoFilter,
    gradientMap,
    threshold,
  };
  Formula formula_ = Formula::identity;
  adjust::HueSaturationKernel hueSaturation_{};
  adjust::ColorizeKernel colorize_{};
  adjust::ColorBalanceKernel colorBalance_{};
  adjust::VibranceKernel vibrance_{};
  adjust::BlackWhiteKernel blackWhite_{};
  adjust::PhotoFilterKernel photoFilter_{};
  adjust::ThresholdKernel threshold_{};

  // Opaque pixels of the table kinds map byte to byte; these are apply8's results for
  // alpha 255, so the whole-buffer loop reads one byte per channel.
  adjust::OpaqueBytes opaqueBytes_{};
  // The same for every alpha (192 KiB), made on the first whole-buffer pass of a table kind.
  mutable std::once_flag pixelBytesMade_;
  mutable std::unique_ptr<adjust::PixelBytes> pixelBytes_;
  const adjust::PixelBytes& pixelBytes() const;

  void compileTables();
  void compileGradient();
  void compileFormula();
};

template <class Body>
decltype(auto) AdjustmentProgram::withKernel(Body&& body) const {
  switch (formula_) {
    case Formula::tables:
      return body(adjust::TableKernel{lutR_.data(), lutG_.data(), lutB_.data(), &opaqueBytes_});
    case Formula::hueSaturation:
      return body(hueSaturation_);
    case Formula::colorize:
      return body(colorize_);
    case Formula::colorBalance:
      return body(colorBalance_);
    case Formula::vibrance:
      return body(vibrance_);
    case Formula::blackWhite:
      return body(blackWhite_);
    case Formula::photoFilter:
      return body(photoFilter_);
    case Formula::gradientMap:
      return body(adjust::GradientMapKernel{gradient_.data()});
    case Formula::threshold:
      return body(threshold_);
    case Formula::identity:
      break;
  }
  return body(adjust::IdentityKernel{});
}

}  // namespace lumatel
