/*
 * Compiles a spec in the constructor into channel tables, a gradient or scaled formula terms, then
 * runs colours through the kernel that withKernel picks from them. Single pixels take the scalar
 * path in adjustPixel; whole buffers take the vector loop of the same kind, split into row bands
 * that run concurrently. The compiled state stays fixed after construction. The one part made
 * later is the byte table for all alphas, which the first whole-buffer pass of a table kind builds
 * under a once-flag.
 */
#include "engine/core/AdjustmentProgram.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "engine/core/AdjustmentLoops.h"
#include "engine/core/ByteConversion.h"
#include "engine/core/CurveTable.h"
#include "engine/core/StableSort.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// The last table index, 1023, which holds the output for an input of 1.
constexpr int kLast = adjust::kTableSize - 1;

// A channel back to a byte inside its alpha: clamp01(c) x alpha x 255 + 0.5, truncated. With
// alpha at most 1 the value lies in 0.5 ... 255.5, so the truncation is the byte itself.
inline std::uint8_t toByte(float c, float alpha) {
  return static_cast<std::uint8_t>(static_cast<int>(adjust::clamp01(c) * alpha * 255 + 0.5f));
}

// One premultiplied pixel through a kernel: unpremultiplied (not clamped, so a colour byte
// above its alpha reads above 1), adjusted and premultiplied again; alpha stays.
template <class Kernel>
inline RGBA8 adjustPixel(const Kernel& kernel, RGBA8 pixel) {
  // Has to come before the divisions below, which would divide by a zero alpha.
  if (pixel[3] == 0) return pixel;
  const float alpha = static_cast<float>(pixel[3]) / 255;
  // With a kernel that changes nothing, colour 100 under alpha 200 reads as about 0.5 and goes
  // back as 0.5 x 200 + 0.5, truncated to 100.
  float r = static_cast<float>(pixel[0]) / 255 / alpha;
  float g = static_cast<float>(pixel[1]) / 255 / alpha;
  float b = static_cast<float>(pixel[2]) / 255 / alpha;
  kernel(r, g, b);
  // toByte clamps the colour to 1 before it multiplies by alpha, so no resulting colour byte
  // exceeds the alpha, however far the kernel overshoots.
  return {toByte(r, alpha), toByte(g, alpha), toByte(b, alpha), pixel[3]};
}

// The identity channel where a stored spec has none.
const LevelsChannel& levelsChannel(const std::vector<LevelsChannel>& levels, std::size_t i) {
  // Static, so that the returned reference stays valid after the call.
  static const LevelsChannel identity;
  return i < levels.size() ? levels[i] : identity;
}

// One channel's levels with the guards against an empty or reversed input range and a gamma
// near or below zero.
struct LevelsTerms {
  double inBlack;
  // At least 1e-6. With inWhite at or below inBlack the channel becomes a step: inputs up to
  // inBlack normalise to 0, and those 1e-6 or more above it to 1.
  double range;
  // The exponent used by output: gamma 2 gives 0.5, so a normalised 0.25 rises to 0.5.
  double invGamma;
  // Negative when outBlack lies above outWhite, which turns the ramp upside down.
  double span;
  double outBlack;

  explicit LevelsTerms(const LevelsChannel& c)
      : inBlack(c.inBlack),
        range(std::max(c.inWhite - c.inBlack, 1e-6)),
        invGamma(1 / std::max(c.gamma, 0.01)),
        span(c.outWhite - c.outBlack),
        outBlack(c.outBlack) {}

  // The clamp keeps the base of the power in output from going negative, where a fractional
  // exponent would give NaN.
  double normalised(double v) const { return clampUnit((v - inBlack) / range); }
  double output(double a) const { return std::pow(a, invGamma) * span + outBlack; }
};

std::vector<float> levelsTable(const LevelsTerms& channel, const LevelsTerms& master) {
  std::vector<float> table(adjust::kTableSize);
  for (int i = 0; i < adjust::kTableSize; ++i) {
    const double v = static_cast<double>(i) / kLast;
    // The channel's result goes on unclamped; the master's normalised() limits it, and the value
    // stored is clamped once more because the master's output range may reach outside 0...1.
    const double b = channel.output(channel.normalised(v));
    table[i] = static_cast<float>(clampUnit(master.output(master.normalised(b))));
  }
  return table;
}

// The channel curve first, the master curve on its result, picked by the nearest index.
std::vector<float> curvesTable(const std::vector<float>& channel,
                               const std::vector<float>& master) {
  std::vector<float> table(adjust::kTableSize);
  for (int j = 0; j < adjust::kTableSize; ++j) {
    // A channel value of 0.5 gives 511.5, which rounds to entry 512 of the master.
    const float scaled = std::round(channel[j] * static_cast<float>(kLast));
    // The range is tested before the cast, because converting an out-of-range float or NaN to int
    // is undefined. NaN fails the first comparison and picks entry 0.
    const int k = scaled > 0 ? (scaled < kLast ? static_cast<int>(scaled) : kLast) : 0;
    table[j] = master[k];
  }
  return table;
}

// Samples `entry` at the inputs i / 1023, for kinds where one curve serves all three channels.
template <class Entry>
std::vector<float> sharedTable(Entry entry) {
  std::vector<float> table(adjust::kTableSize);
  for (int i = 0; i < adjust::kTableSize; ++i) {
    table[i] = static_cast<float>(entry(static_cast<double>(i) / kLast));
  }
  return table;
}

// One exposure entry: the input is decoded from sRGB to linear light, scaled by factor, shifted by
// offset, raised to invGamma and encoded as sRGB again.
float exposureEntry(int i, double factor, double offset, double invGamma) {
  const float v = static_cast<float>(static_cast<double>(i) / kLast);
  const float linear = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  const double w = static_cast<double>(linear) * factor + offset;
  // A negative offset can take w below zero, where the power would give NaN, so w is held at 0
  // first.
  const float p = static_cast<float>(std::pow(std::max(w, 0.0), invGamma));
  const float out =
      p <= 0.0031308f ? p * 12.92f : 1.055f * std::pow(std::max(p, 0.0f), 0.41666666f) - 0.055f;
  return adjust::clamp01(out);
}

// A stored value where the formula reads one, 0 where a stored spec's array is short.
double entryOrZero(const std::vector<double>& values, std::size_t i) {
  return i < values.size() ? values[i] : 0.0;
}

// Brings a stored setting to the kernels' units: a hue of 180 over 360 is 0.5 turns, a saturation
// of 50 over 100 is 0.5.
float scaled(double value, double divisor) { return static_cast<float>(value / divisor); }

}  // namespace

// The compile functions read the copy in spec_, not the argument. A type that matched no case
// would leave formula_ at identity, so a new adjustment type needs a case here as well as in the
// function it is sent to.
AdjustmentProgram::AdjustmentProgram(const AdjustmentSpec& spec) : spec_(spec) {
  switch (spec_.type) {
    case AdjustmentType::levels:
    case AdjustmentType::curves:
    case AdjustmentType::posterize:
    case AdjustmentType::brightnessContrast:
    case AdjustmentType::exposure:
    case AdjustmentType::invert:
      compileTables();
      break;
    case AdjustmentType::gradientMap:
      compileGradient();
      break;
    case AdjustmentType::hueSaturation:
    case AdjustmentType::colorBalance:
    case AdjustmentType::vibrance:
    case AdjustmentType::blackWhite:
    case AdjustmentType::photoFilter:
    case AdjustmentType::threshold:
      compileFormula();
      break;
  }
}

// Builds the float tables first and then derives the opaque byte tables from them, so the order of
// the two halves matters.
void AdjustmentProgram::compileTables() {
  perChannel_ = true;
  formula_ = Formula::tables;
  const AdjustmentSpec& s = spec_;
  switch (s.type) {
    case AdjustmentType::levels: {
      // Entry 0 of the list is the master and entries 1 to 3 are red, green and blue; curves below
      // use the same order.
      const LevelsTerms master(levelsChannel(s.levels, 0));
      lutR_ = levelsTable(LevelsTerms(levelsChannel(s.levels, 1)), master);
      lutG_ = levelsTable(LevelsTerms(levelsChannel(s.levels, 2)), master);
      lutB_ = levelsTable(LevelsTerms(levelsChannel(s.levels, 3)), master);
      break;
    }
    case AdjustmentType::curves: {
      const auto curve = [&](std::size_t i) {
        return curveTable(i < s.curves.size() ? s.curves[i] : std::vector<CurvePoint>{},
                          adjust::kTableSize);
      };
      const std::vector<float> master = curve(0);
      lutR_ = curvesTable(curve(1), master);
      lutG_ = curvesTable(curve(2), master);
      lutB_ = curvesTable(curve(3), master);
      break;
    }
    case AdjustmentType::posterize: {
      // At least two levels, so that steps is never 0 in the division below. With 4 levels steps
      // is 3, and an input of 0.4 gives round(1.2) / 3, about 0.333.
      const std::int64_t count = std::clamp<std::int64_t>(s.posterizeLevels, 2, 255);
      const double steps = static_cast<double>(count - 1);
      lutR_ = sharedTable([&](double v) { return clampUnit(std::round(v * steps) / steps); });
      break;
    }
    case AdjustmentType::brightnessContrast: {
      // Contrast turns the line about the midpoint 0.5. At +100 the gain is 2.5, so 0.6 becomes
      // 0.1 x 2.5 + 0.5 = 0.75; at -100 the gain is 0 and each input gives 0.5 plus the lift.
      const double gain = 1 + s.contrast / 100 * (s.contrast > 0 ? 1.5 : 1.0);
      const double lift = s.brightness / 255;
      lutR_ = sharedTable([&](double v) { return clampUnit((v - 0.5) * gain + 0.5 + lift); });
      break;
    }
    case AdjustmentType::exposure: {
      // One unit of exposure doubles linear light: 1 gives a factor of 2, -1 a factor of 0.5.
      const double factor = std::pow(2.0, s.exposure);
      const double invGamma = 1 / std::max(s.gammaCorrection, 0.01);
      lutR_.resize(adjust::kTableSize);
      for (int i = 0; i < adjust::kTableSize; ++i) {
        lutR_[i] = exposureEntry(i, factor, s.offset, invGamma);
      }
      break;
    }
    case AdjustmentType::invert:
      lutR_ = sharedTable([](double v) { return 1 - v; });
      break;
    default:
      break;
  }
  // An empty table here means that the kind filled lutR_ alone, and the other channels take a copy
  // of it.
  if (lutG_.empty()) lutG_ = lutR_;
  if (lutB_.empty()) lutB_ = lutR_;

  // The byte table pointer is null because opaqueBytes_ is what this kernel is about to fill. All
  // three float tables must be complete by now.
  const adjust::TableKernel kernel{lutR_.data(), lutG_.data(), lutB_.data(), nullptr};
  for (int v = 0; v < 256; ++v) {
    const auto byte = static_cast<std::uint8_t>(v);
    // Going through adjustPixel gives the same rounding as apply8. The other two channels can stay
    // 0, since each table reads its own channel.
    opaqueBytes_[0][v] = adjustPixel(kernel, {byte, 0, 0, 255})[0];
    opaqueBytes_[1][v] = adjustPixel(kernel, {0, byte, 0, 255})[1];
    opaqueBytes_[2][v] = adjustPixel(kernel, {0, 0, byte, 255})[2];
  }
}

void AdjustmentProgram::compileGradient() {
  formula_ = Formula::gradientMap;
  // A copy, so that sorting leaves the stops in spec() in their stored order.
  std::vector<GradientStop> stops = spec_.stops;
  // Also guarantees that front() and back() below have an element to refer to.
  if (stops.empty()) stops = {{0, RGBA::black}, {1, RGBA::white}};
  // Stops at the same position must keep their stored order, because it decides a hard edge:
  // entries up to that position blend towards the first of them, entries beyond it start from the
  // last. The references below are taken after the sort for the same reason that they name the
  // ends.
  stableSortByNumber(stops, [](const GradientStop& stop) { return stop.position; });
  const GradientStop& first = stops.front();
  const GradientStop& last = stops.back();
  const auto colour = [](const RGBA& c) {
    return RGBf{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
  };

  gradient_.resize(adjust::kGradientSize);
  for (int i = 0; i < adjust::kGradientSize; ++i) {
    // Reversing flips the position looked up and not the stops, so entry 0 then reads t = 1.
    const double t =
        spec_.reverse ? 1 - static_cast<double>(i) / 255 : static_cast<double>(i) / 255;
    // Entries before the first stop or after the last one hold that stop's colour.
    if (t <= first.position) {
      gradient_[i] = colour(first.color);
      continue;
    }
    if (t >= last.position) {
      gradient_[i] = colour(last.color);
      continue;
    }
    // Positions that are not numbers can leave no stop at or beyond t; the last colour holds.
    std::size_t upper = 1;
    while (upper < stops.size() && !(stops[upper].position >= t)) ++upper;
    if (upper == stops.size()) {
      gradient_[i] = colour(last.color);
      continue;
    }
    const GradientStop& lo = stops[upper - 1];
    const GradientStop& hi = stops[upper];
    // Entry 102 (t = 0.4) between stops at 0.2 and 0.6 gives f = 0.5, halfway between their
    // colours. The floor of 1e-9 bounds the divisor when two stops nearly coincide.
    const double f = (t - lo.position) / std::max(hi.position - lo.position, 1e-9);
    gradient_[i] = {static_cast<float>(lo.color.r + f * (hi.color.r - lo.color.r)),
                    static_cast<float>(lo.color.g + f * (hi.color.g - lo.color.g)),
                    static_cast<float>(lo.color.b + f * (hi.color.b - lo.color.b))};
  }
}

// Chooses the formula and fills the terms of that one kernel; the terms of the other kinds stay at
// their zero-initialised state and are not handed out by withKernel.
void AdjustmentProgram::compileFormula() {
  const AdjustmentSpec& s = spec_;
  switch (s.type) {
    case AdjustmentType::hueSaturation:
      // Colorizing is a kernel of its own, with its own hue and saturation settings; only the
      // lightness is shared by both branches.
      if (s.colorize) {
        formula_ = Formula::colorize;
        colorize_ = {scaled(s.colorizeHue, 360), scaled(s.colorizeSaturation, 100),
                     scaled(s.lightness, 100)};
      } else {
        formula_ = Formula::hueSaturation;
        hueSaturation_ = {scaled(s.hue, 360), scaled(s.saturation, 100), scaled(s.lightness, 100)};
      }
      break;
    case AdjustmentType::colorBalance:
      formula_ = Formula::colorBalance;
      for (std::size_t row = 0; row < 3; ++row) {
        for (std::size_t k = 0; k < 3; ++k) {
          // The values are kept as stored, without scaling; a missing row or value becomes 0.
          colorBalance_.balance[row][k] =
              row < s.balance.size() ? entryOrZero(s.balance[row], k) : 0.0;
        }
      }
      colorBalance_.preserveLuminosity = s.preserveLuminosity;
      for (std::size_t k = 0; k < 3; ++k) {
        // Marks each column that has a nonzero value in at least one of the three rows.
        colorBalance_.summed[k] = colorBalance_.balance[0][k] != 0.0 ||
                                  colorBalance_.balance[1][k] != 0.0 ||
                                  colorBalance_.balance[2][k] != 0.0;
      }
      break;
    case AdjustmentType::vibrance:
      formula_ = Formula::vibrance;
      // The saturation becomes a factor: -100 gives 0, 0 gives 1 and 50 gives 1.5.
      vibrance_ = {scaled(s.vibrance, 100), 1 + scaled(s.vibranceSaturation, 100)};
      break;
    case AdjustmentType::blackWhite:
      formula_ = Formula::blackWhite;
      for (std::size_t k = 0; k < 6; ++k) {
        blackWhite_.weights[k] = scaled(entryOrZero(s.bw, k), 100);
      }
      blackWhite_.tint = s.bwTint;
      blackWhite_.tintHueTurns = scaled(s.bwTintHue, 360);
      blackWhite_.tintSaturation = scaled(s.bwTintSaturation, 100);
      break;
    case AdjustmentType::photoFilter:
      formula_ = Formula::photoFilter;
      // Only the density is clamped; the filter colour is narrowed to float as stored.
      photoFilter_ = {static_cast<float>(clampUnit(s.density)), static_cast<float>(s.filterColor.r),
                      static_cast<float>(s.filterColor.g), static_cast<float>(s.filterColor.b),
                      s.preserveLuminosity};
      break;
    case AdjustmentType::threshold:
      formula_ = Formula::threshold;
      threshold_ = {static_cast<float>(s.thresholdLevel)};
      break;
    default:
      break;
  }
}

void AdjustmentProgram::apply(float& r, float& g, float& b) const {
  withKernel([&](const auto& kernel) { kernel(r, g, b); });
}

// The kind is chosen anew on each call, so code with many pixels is better off looping inside
// withKernel or using the buffer overload.
RGBA8 AdjustmentProgram::apply8(RGBA8 pixel) const {
  return withKernel([&](const auto& kernel) { return adjustPixel(kernel, pixel); });
}

namespace {

// Row bands of about 64K pixels, enough work per task to hide the scheduling.
template <class RowBody>
void forEachRow(int width, int height, const RowBody& body) {
  // A width of 1000 gives 65 rows per band, and a height of 200 then makes 4 bands, the last with
  // 5 rows. Wider than 65536, each row is its own band; a height of 0 makes no bands.
  const int rowsPerBand = std::max(1, (1 << 16) / std::max(width, 1));
  const int bands = (height + rowsPerBand - 1) / rowsPerBand;
  // Bands may run at the same time, so `body` must write nothing but its own row. The captures are
  // references to this frame, which relies on concurrentPerform returning after the last band has
  // ended.
  concurrentPerform(static_cast<std::size_t>(bands), [&](std::size_t band) {
    const int first = static_cast<int>(band) * rowsPerBand;
    const int end = std::min(height, first + rowsPerBand);
    for (int y = first; y < end; ++y) body(y);
  });
}

}  // namespace

// Threads that arrive together wait for a single build. If an allocation throws, the flag stays
// unset and the next call tries again.
const adjust::PixelBytes& AdjustmentProgram::pixelBytes() const {
  std::call_once(pixelBytesMade_, [&] {
    // Pixel (v, v, v, a) at a x 256 + v through the program's own loop gives every entry.
    constexpr int kPairs = 256 * 256;
    std::vector<std::uint8_t> pairs(kPairs * 4), adjusted(kPairs * 4);
    for (int i = 0; i < kPairs; ++i) {
      // The low byte of i is the colour and the high byte the alpha: alpha 128 with colour 64 sits
      // at 128 x 256 + 64 = 32832. Colours above their alpha are covered too.
      const auto v = static_cast<std::uint8_t>(i & 0xFF);
      pairs[i * 4] = pairs[i * 4 + 1] = pairs[i * 4 + 2] = v;
      pairs[i * 4 + 3] = static_cast<std::uint8_t>(i >> 8);
    }
    // Only the float tables and the opaque bytes are passed, since the table for all alphas is
    // what this pass produces.
    const adjust::TableTerms terms{lutR_.data(), lutG_.data(), lutB_.data(), &opaqueBytes_};
    adjust::pixelLoops().tables(terms, pairs.data(), adjusted.data(), kPairs);
    auto bytes = std::make_unique<adjust::PixelBytes>();
    for (int i = 0; i < kPairs; ++i) {
      for (int c = 0; c < 3; ++c) bytes->channels[c][i] = adjusted[i * 4 + c];
    }
    pixelBytes_ = std::move(bytes);
  });
  return *pixelBytes_;
}

void AdjustmentProgram::apply(const RGBABuffer& source, RGBABuffer& destination) const {
  // Checked before any row is written, as the loops below use the source's size for both buffers.
  if (source.width() != destination.width() || source.height() != destination.height()) {
    throw PixelSizeError("An adjustment of a " + std::to_string(source.width()) + " × " +
                         std::to_string(source.height()) + " picture cannot be written into a " +
                         std::to_string(destination.width()) + " × " +
                         std::to_string(destination.height()) + " one.");
  }
  const int width = source.width();
  withKernel([&](const auto& kernel) {
    // The kind's loop for this processor, chosen once for the whole buffer.
    const auto loop = adjust::pixelLoops().of(kernel);
    // A copy that can be changed, because the table kind still needs its `bytes` pointer set.
    auto terms = kernel;
    if constexpr (std::is_same_v<decltype(terms), adjust::TableKernel>) {
      // Fetched before the bands start, so the workers find the table complete.
      terms.bytes = &pixelBytes();
    }
    forEachRow(width, source.height(),
               [&](int y) { loop(terms, source.row(y), destination.row(y), width); });
  });
}

}  // namespace lumatel
