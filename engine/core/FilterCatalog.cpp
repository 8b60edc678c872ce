/*
 * Holds the filter definitions and turns one of them, with a set of parameter values, into a
 * filtered picture. A run starts in tryApply: the grain entry goes straight to addGrain, while the
 * others make an FxFilter by ciName, feed it the picture and the inputs from filterInputs, and
 * render the output cropped to the buffer's size. Both paths read parameters through value, so an
 * id absent from the map falls back to its default. The catalog is built on first use and then
 * shared by later calls.
 */
#include "engine/core/FilterCatalog.h"

#include <numbers>
#include <utility>

#include "engine/core/GrainFilter.h"
#include "engine/core/LumatelCI.h"

namespace lumatel {
namespace {

using Kind = FilterParam::Kind;

// Ids of scalar, toggle and angle parameters are handed to an FxFilter as its input keys, so they
// must be spelled as that filter expects; cx and cy are folded into inputCenter instead. The grain
// entry's amount and mono are read by name in tryApply, so renaming them here means renaming them
// there.
std::vector<FilterDef> buildCatalog() {
  using C = FilterCategory;
  const FilterParam centerX("cx", "Center X (%)", 0, 100, 50, Kind::centerX);
  const FilterParam centerY("cy", "Center Y (%)", 0, 100, 50, Kind::centerY);
  const auto radius = [](double min, double max, double def) {
    return FilterParam("inputRadius", "Radius (px)", min, max, def, Kind::scalar);
  };
  return {
      {"gaussian",
       "Gaussian Blur",
       C::blur,
       "CIGaussianBlur",
       {radius(0, 200, 8)},
       true,
       "Soft, even blur in every direction."},
      {"box",
       "Box Blur",
       C::blur,
       "CIBoxBlur",
       {radius(1, 100, 10)},
       true,
       "Quick square averaging blur."},
      {"disc",
       "Lens (Disc) Blur",
       C::blur,
       "CIDiscBlur",
       {radius(1, 100, 8)},
       true,
       "Out-of-focus lens look with round highlights."},
      {"motion",
       "Motion Blur",
       C::blur,
       "CIMotionBlur",
       {{"inputRadius", "Distance (px)", 1, 200, 20, Kind::scalar},
        {"inputAngle", "Angle (°)", -180, 180, 0, Kind::angle}},
       true,
       "Streaks in one direction, like a fast pan."},
      {"zoom",
       "Radial Zoom Blur",
       C::blur,
       "CIZoomBlur",
       {{"inputAmount", "Amount", 0, 100, 20, Kind::scalar}, centerX, centerY},
       true,
       "Zooms out from a center point."},
      {"median",
       "Median",
       C::noise,
       "CIMedianFilter",
       {},
       true,
       "Removes single-pixel specks and dust while keeping edges."},
      {"reduceNoise",
       "Reduce Noise",
       C::noise,
       "CINoiseReduction",
       {{"inputNoiseLevel", "Strength", 0, 0.1, 0.03, Kind::scalar},
        {"inputSharpness", "Keep detail", 0, 2, 0.4, Kind::scalar}},
       true,
       "Smooths grain and color noise, keeping edges crisp."},
      {"addNoise",
       "Add Noise / Film Grain",
       C::noise,
       std::string(FilterCatalog::kGrainFilterName),
       {{"amount", "Amount (%)", 0, 100, 12, Kind::scalar},
        {"mono", "Monochromatic", 0, 1, 1, Kind::toggle}},
       false,
       "Adds even grain, e.g. to match a film look or hide banding."},
      {"unsharp",
       "Unsharp Mask",
       C::sharpen,
       "CIUnsharpMask",
       {radius(0.1, 50, 2.5), {"inputIntensity", "Amount", 0, 5, 0.8, Kind::scalar}},
       true,
       "Classic sharpening: raises contrast along edges."},
      {"sharpenDetail",
       "Sharpen Detail",
       C::sharpen,
       "CISharpenLuminance",
       {{"inputSharpness", "Amount", 0, 2, 0.6, Kind::scalar}, radius(0.5, 20, 1.7)},
       true,
       "Sharpens brightness only, so colors don't fringe."},
      {"twirl",
       "Twirl",
       C::distort,
       "CITwirlDistortion",
       {centerX,
        centerY,
        radius(10, 2000, 300),
        {"inputAngle", "Angle (°)", -720, 720, 180, Kind::angle}},
       true,
       "Spins the picture around a point."},
      {"bump",
       "Pinch / Bulge",
       C::distort,
       "CIBumpDistortion",
       {centerX,
        centerY,
        radius(10, 2000, 300),
        {"inputScale", "Amount (− pinch, + bulge)", -1, 1, 0.5, Kind::scalar}},
       true,
       "Pushes the middle outward (bulge) or inward (pinch)."},
      {"vortex",
       "Vortex",
       C::distort,
       "CIVortexDistortion",
       {centerX,
        centerY,
        radius(10, 2000, 300),
        {"inputAngle", "Turns (°)", -3600, 3600, 360, Kind::angle}},
       true,
       "A strong whirlpool spin."},
      {"splash",
       "Circle Splash",
       C::distort,
       "CICircleSplashDistortion",
       {centerX, centerY, radius(10, 2000, 150)},
       true,
       "Streaks the outside of a circle outward."},
      {"pixelate",
       "Pixelate",
       C::stylize,
       "CIPixellate",
       {{"inputScale", "Block size (px)", 1, 200, 12, Kind::scalar}},
       true,
       "Big square pixels (also hides faces or plates)."},
      {"hexagon",
       "Hexagon Pixelate",
       C::stylize,
       "CIHexagonalPixellate",
       {{"inputScale", "Cell size (px)", 1, 200, 14, Kind::scalar}},
       true,
       "Honeycomb mosaic."},
      {"crystallize",
       "Crystallize",
       C::stylize,
       "CICrystallize",
       {{"inputRadius", "Cell size (px)", 1, 200, 16, Kind::scalar}},
       true,
       "Stained-glass polygons."},
      {"pointillize",
       "Pointillize",
       C::stylize,
       "CIPointillize",
       {{"inputRadius", "Dot size (px)", 1, 100, 8, Kind::scalar}},
       true,
       "Painted dots."},
      {"edges",
       "Find Edges",
       C::stylize,
       "CIEdges",
       {{"inputIntensity", "Intensity", 0, 20, 4, Kind::scalar}},
       true,
       "Glowing outlines on black."},
      {"edgeWork",
       "Ink Sketch",
       C::stylize,
       "CIEdgeWork",
       {{"inputRadius", "Line width (px)", 0.5, 20, 3, Kind::scalar}},
       true,
       "Black-and-white woodcut / ink drawing."},
      {"comic",
       "Comic",
       C::stylize,
       "CIComicEffect",
       {},
       true,
       "Bold outlines and halftone shading."},
      {"bloom",
       "Bloom (Soft Glow)",
       C::stylize,
       "CIBloom",
       {radius(0, 100, 10), {"inputIntensity", "Intensity", 0, 2, 0.6, Kind::scalar}},
       true,
       "Dreamy glow from the bright areas."},
      {"vignette",
       "Vignette",
       C::stylize,
       "CIVignette",
       {{"inputIntensity", "Intensity", -1, 2, 0.8, Kind::scalar},
        {"inputRadius", "Size", 0, 2, 1, Kind::scalar}},
       false,
       "Darkens (or lightens, below 0) the corners."},
  };
}

// The pixel and cell filters lay their pattern from the picture's corner, not its centre.
bool takesCellOrigin(std::string_view ciName) {
  return ciName == "CIPixellate" || ciName == "CIHexagonalPixellate" || ciName == "CICrystallize" ||
         ciName == "CIPointillize";
}

}  // namespace

FilterValues FilterDef::defaults() const {
  FilterValues values;
  // emplace keeps the first value should an id repeat, matching value(), which also takes the
  // first parameter with the id.
  for (const FilterParam& param : params) values.emplace(param.id, param.def);
  return values;
}

namespace FilterCatalog {

const std::vector<FilterDef>& all() {
  // A function-local static is initialized once even under concurrent first calls, and the const
  // vector never reallocates, so the pointers named() returns stay valid.
  static const std::vector<FilterDef> catalog = buildCatalog();
  return catalog;
}

const FilterDef* named(std::string_view id) {
  for (const FilterDef& def : all()) {
    if (def.id == id) return &def;
  }
  return nullptr;
}

double value(const FilterDef& def, const FilterValues& values, std::string_view key) {
  // The map compares with std::less<>, so the string_view key is looked up without building a
  // string.
  if (const auto found = values.find(key); found != values.end()) return found->second;
  for (const FilterParam& param : def.params) {
    if (param.id == key) return param.def;
  }
  return 0;
}

// Walks the parameters in definition order, pushing plain numbers and angles at once and holding
// the centre back until both halves are known. Twirl at its defaults on an 800 x 600 picture gives
// inputRadius 300, inputAngle 3.14159 (180 degrees) and then inputCenter (400, 300).
std::vector<FilterInput> filterInputs(const FilterDef& def, const FilterValues& values, int width,
                                      int height) {
  std::vector<FilterInput> inputs;
  double x = 0, y = 0;
  bool sawX = false, sawY = false;
  for (const FilterParam& param : def.params) {
    const double v = value(def, values, param.id);
    switch (param.kind) {
      case Kind::scalar:
      case Kind::toggle:
        inputs.push_back({param.id, v});
        break;
      case Kind::angle:
        inputs.push_back({param.id, v * std::numbers::pi / 180});
        break;
      case Kind::centerX:
        // 25 percent of a width of 800 gives x = 200.
        x = v / 100 * width;
        sawX = true;
        break;
      case Kind::centerY:
        // Percent from the top; the filters count y from the bottom.
        y = (1 - v / 100) * height;
        // 25 percent on a height of 600 has given y = 0.75 x 600 = 450, counted from the bottom.
        sawY = true;
        break;
    }
  }
  // The centre is one point value, so a definition with just one of the two coordinates sets no
  // inputCenter.
  if (sawX && sawY) inputs.push_back({"inputCenter", PointF{x, y}});
  // This uses the same key as the centre above, so a definition with both would have (0, 0) set
  // last; the four catalog entries concerned have no centre parameters.
  if (takesCellOrigin(def.ciName)) inputs.push_back({"inputCenter", PointF{0, 0}});
  return inputs;
}

// Percentages are resolved against this buffer's size but pixel distances are not: on a half-size
// copy a centre stays in the same relative place, while a radius of 8 spans twice the share of the
// picture.
std::optional<RGBABuffer> tryApply(const FilterDef& def, const FilterValues& values,
                                   const RGBABuffer& buffer) {
  const int w = buffer.width(), h = buffer.height();
  // Checked before the FxFilter lookup because this entry runs the engine's own code; mono arrives
  // as a number, and addGrain applies the 0.5 threshold.
  if (def.ciName == kGrainFilterName) {
    return addGrain(buffer, value(def, values, "amount"), value(def, values, "mono"));
  }
  std::optional<FxFilter> filter = FxFilter::named(def.ciName);
  if (!filter) return std::nullopt;
  FxImage image = LumatelCI::image(buffer);
  // Repeating the edge pixels outward keeps blurs and distortions from pulling transparency in at
  // the borders; the crop below cuts the extended result back to the picture.
  if (def.clampEdges) image = image.clampedToExtent();
  filter->setInputImage(image);
  for (const FilterInput& input : filterInputs(def, values, w, h)) {
    filter->setValue(input.key, input.value);
  }
  // A filter that yields no output falls back to its input image, so the caller then gets the
  // picture itself and not an empty optional.
  const FxImage output = filter->outputImage().value_or(image);
  return LumatelCI::render(output.cropped({0, 0, w, h}), w, h);
}

RGBABuffer apply(const FilterDef& def, const FilterValues& values, const RGBABuffer& buffer) {
  std::optional<RGBABuffer> out = tryApply(def, values, buffer);
  return out ? std::move(*out) : buffer.copy();
}

}  // namespace FilterCatalog

}  // namespace lumatel
