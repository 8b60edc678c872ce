// The filter group: every catalogue filter with its defaults on noisy stripes, eight filters
// with chosen values on small pictures, and a filter through the document on a selected area
// and on a layer mask.
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/selftest/CheckMeasures.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/FilterCatalog.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel::LumatelSelfTest {
namespace {

// The middle of these pictures is (64, 64), and the left half used as a selection ends at x 63.
constexpr int kSide = 128;
// Just over 1 % of the noisy stripes' 65,536 pixels.
constexpr int kLeastChanged = 656;

// An unknown id throws. The runner records that as one failed check, and the rest of this group is
// then skipped.
const FilterDef& definition(std::string_view id) {
  const FilterDef* def = FilterCatalog::named(id);
  if (def == nullptr)
    throw std::runtime_error("the catalogue has no filter \"" + std::string(id) + "\"");
  return *def;
}

// The filter with its defaults, the given values put over them, on the picture.
RGBABuffer f(std::string_view id, const FilterValues& values, const RGBABuffer& picture) {
  const FilterDef& def = definition(id);
  FilterValues all = def.defaults();
  for (const auto& [key, value] : values) all[key] = value;
  return FilterCatalog::apply(def, all, picture);
}

// The pixels whose red or green moved by more than 2.
int changedPixels(const RGBABuffer& output, const RGBABuffer& input) {
  // Walks the input's size on both buffers, so the output must be at least as large; the caller
  // compares the sizes first.
  int changed = 0;
  for (int y = 0; y < input.height(); ++y) {
    const std::uint8_t* a = output.row(y);
    const std::uint8_t* b = input.row(y);
    for (int x = 0; x < input.width(); ++x) {
      // The comparison adds 1 per pixel even if both channels moved. A shift of 2 does not count,
      // a shift of 3 does; blue and alpha are not looked at.
      changed += std::abs(a[x * 4] - b[x * 4]) > 2 || std::abs(a[x * 4 + 1] - b[x * 4 + 1]) > 2;
    }
  }
  return changed;
}

// The window spans 40...87 on both axes. Its 48 pixels hold three whole stripe periods of 16, and
// it stays 40 pixels away from the borders, where filters may behave differently.
double sigma(const RGBABuffer& picture, int channel) {
  return stddev(picture, {40, 40, 48, 48}, channel);
}

}  // namespace

void filters(STest& t) {
  const RGBABuffer stripes = texture(kSide, kSide, 16);
  const RGBABuffer noisy = noisyStripes();

  int passing = 0;
  const auto& catalogue = FilterCatalog::all();
  for (const FilterDef& def : catalogue) {
    const RGBABuffer output = FilterCatalog::apply(def, def.defaults(), noisy);
    const bool sameSize = output.width() == noisy.width() && output.height() == noisy.height();
    // A wrong size counts as 0 changed pixels, so the note for such a filter also says "changed
    // only 0 px".
    const int changed = sameSize ? changedPixels(output, noisy) : 0;
    if (sameSize && changed >= kLeastChanged) {
      ++passing;
    } else {
      t.note(def.name + ": changed only " + std::to_string(changed) + " px");
    }
  }
  t.check(passing == static_cast<int>(catalogue.size()),
          "Every filter (" + std::to_string(passing) + "/" + std::to_string(catalogue.size()) +
              ") changes the picture and keeps its size");

  const RGBABuffer grey = solid(kSide, kSide, {128, 128, 128, 255});
  // Works on a copy, because the noise, vignette and edge checks below need the grey to stay flat.
  RGBABuffer speck = grey.copy();
  speck.row(64)[64 * 4 + 0] = 255;
  speck.row(64)[64 * 4 + 1] = 255;
  speck.row(64)[64 * 4 + 2] = 255;

  const RGBABuffer blurred = f("gaussian", {{"inputRadius", 8}}, stripes);
  t.check(sigma(blurred, 0) < 0.5 * sigma(stripes, 0), "Gaussian Blur smooths the stripes");
  const RGBABuffer sharpened = f("unsharp", {{"inputRadius", 2}, {"inputIntensity", 2}}, stripes);
  t.check(sigma(sharpened, 0) > sigma(stripes, 0), "Unsharp Mask raises edge contrast");
  // One 255 among eight neighbours of 128 sorts to the end, so the middle value is 128, well under
  // the limit of 140.
  const RGBABuffer median = f("median", {}, speck);
  t.check(median.pixel(64, 64)[0] < 140, "Median removes a single dust speck");
  const RGBABuffer noise = f("addNoise", {{"amount", 30}}, grey);
  t.check(sigma(noise, 1) > 4, "Add Noise adds grain to a flat area");
  const RGBABuffer blocks = f("pixelate", {{"inputScale", 16}}, stripes);
  // The three points lie within 32...47 on both axes, one cell of a grid of 16 counted from 0.
  t.check(
      blocks.pixel(33, 33) == blocks.pixel(34, 34) && blocks.pixel(33, 33) == blocks.pixel(36, 35),
      "Pixelate makes solid blocks");
  // Seen from the middle, (2, 2) is about 88 pixels away, far beyond the radius of 40, while (70,
  // 60) is about 7 away.
  const RGBABuffer twirled = f("twirl", {{"inputRadius", 40}, {"inputAngle", 180}}, stripes);
  t.check(
      twirled.pixel(2, 2) == stripes.pixel(2, 2) && twirled.pixel(70, 60) != stripes.pixel(70, 60),
      "Twirl turns the middle and leaves the corners");
  const RGBABuffer vignette = f("vignette", {{"inputIntensity", 1.5}, {"inputRadius", 1}}, grey);
  // The corner must be more than 20 levels darker; a middle of 128 needs a corner below 108.
  t.check(vignette.pixel(64, 64)[0] - 20 > vignette.pixel(1, 1)[0],
          "Vignette darkens corners more than the center");
  const RGBABuffer edges = f("edges", {}, grey);
  t.check(edges.pixel(64, 64)[0] < 10, "Find Edges: flat areas become black");

  const IRect left{0, 0, kSide / 2, kSide};
  auto selected = std::make_shared<LumatelDocument>(stripes, 72, "Background");
  const Uuid layer = selected->layers().at(0).id;
  // The selection has to be in place before the filter is applied, as it is not passed to the
  // call.
  selected->setSelection(rectangleSelection(kSide, kSide, left));
  selected->applyFilter(definition("gaussian"), {{"inputRadius", 10}}, layer, false);
  const std::optional<LumatelLayer> filtered = selected->layer(layer);
  // The lambda runs just when the layer and its pixels exist, so a missing layer fails the check
  // without being dereferenced. It asks for both halves: nothing changed outside the selection,
  // and (30, 60) changed within it.
  const bool selectedOnly = filtered && filtered->pixels && [&] {
    const RGBABuffer result = filtered->pixels->toBuffer();
    return changedOutside(result, stripes, left) == 0 &&
           result.pixel(30, 60) != stripes.pixel(30, 60);
  }();
  t.check(selectedOnly, "A filter changes only the selected area");

  auto masked = std::make_shared<LumatelDocument>(stripes, 72, "Background");
  const Uuid maskedLayer = masked->layers().at(0).id;
  masked->setSelection(rectangleSelection(kSide, kSide, left));
  masked->addMask(maskedLayer, NewMask::revealSelection);
  // The mask has been made from the selection by now. Clearing the selection keeps it from
  // limiting the blur to the left half, since the sample at x 64 is just outside it.
  masked->setSelection(nullptr);
  masked->applyFilter(definition("gaussian"), {{"inputRadius", 6}}, maskedLayer, true);
  const std::optional<LumatelLayer> withMask = masked->layer(maskedLayer);
  // Column 64 is the first beyond the mask's hard edge and holds an extreme value before the blur.
  // The accepted 41...214 is centred on 127.5; a missing layer gives 0 and fails.
  const int edge = withMask ? withMask->maskValue(64, 60) : 0;
  t.check(withMask && edge >= 41 && edge <= 214,
          "Filters work on masks too (blurred mask edge = " + std::to_string(edge) + ")");
}

}  // namespace lumatel::LumatelSelfTest
