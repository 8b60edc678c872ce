// The brush group: the brush engine as the layered document uses it, painting a pixel layer,
// its mask in black and white, erasing, and a fill held to the selection.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/paint/BrushLibrary.h"
#include "engine/paint/StrokePoint.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel::LumatelSelfTest {
namespace {

// Strokes run along the middle row, y 50, and the selection later takes the left half.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// Throws when the library lacks the brush, since no later check would mean anything without it.
// Pressure is cut off from size, so strokes stay 10 wide.
BrushSettings builtInBrush(const char* name) {
  std::optional<BrushSettings> brush = BrushLibrary::named(name);
  if (!brush)
    throw std::runtime_error(std::string("the built-in brush \"") + name + "\" is missing");
  brush->size = 10;
  brush->pressureSize = false;
  return *brush;
}

}  // namespace

// One document and one layer go through all the steps, each relying on the state the last one
// left.
void brushes(STest& t) {
  auto doc = std::make_shared<LumatelDocument>(kWidth, kHeight, 72, OmbrelColor::white);
  const Uuid layer = doc->addPixelLayer();
  doc->commit("layer");

  BrushSettings hard = builtInBrush("Hard Round");
  hard.stabilizer = 0;
  const BrushSettings eraser = builtInBrush("Hard Eraser");

  std::vector<StrokePoint> line;
  // 41 points from x 20 to x 180; the one at index 20 falls on x 100, where the checks read.
  for (int i = 0; i <= 40; ++i) line.emplace_back(20 + 4 * i, 50, 1, 0, 0, 0);
  const std::vector<StrokePoint> dot{{100, 50, 1, 0, 0, 0}, {101, 50, 1, 0, 0, 0}};

  // The stroke layer's own pixels; transparent when the layer or its raster is gone.
  const auto own = [&](int x, int y) {
    const std::optional<LumatelLayer> found = doc->layer(layer);
    return found && found->pixels ? found->pixels->pixel(x, y) : RGBA8{0, 0, 0, 0};
  };
  const auto rendered = [&](int x, int y) { return LumatelRenderer::pixel(*doc, x, y); };

  doc->paintStroke(line, hard, OmbrelColor(1, 0, 0, 1), layer, false);
  t.check(near(own(100, 50), {255, 0, 0, 255}, 1), "Brush paints the pixel layer");
  // Ten pixels below the line, while a brush 10 wide reaches about 5.
  t.check(own(100, 60)[3] == 0, "…only where the brush went");

  // A mask that reveals everything changes nothing by itself. The last argument of the strokes
  // decides their target: true paints the mask, false the layer's own pixels.
  doc->addMask(layer, NewMask::revealAll);
  doc->paintStroke(line, hard, OmbrelColor(0, 0, 0, 1), layer, true);
  t.check(
      near(rendered(100, 50), {255, 255, 255, 255}, 1) && near(own(100, 50), {255, 0, 0, 255}, 1),
      "Painting black on the mask hides the red without erasing it");

  doc->paintStroke(line, hard, OmbrelColor::white, layer, true);
  t.check(near(rendered(100, 50), {255, 0, 0, 255}, 1),
          "Painting white on the mask shows it again");

  // Aimed at the pixels again, so the layer's own alpha has to drop to 0, not just its mask.
  doc->paintStroke(dot, eraser, OmbrelColor::black, layer, false);
  t.check(own(100, 50)[3] == 0, "Eraser removes pixels");

  SelectionMask leftHalf(static_cast<std::size_t>(kWidth * kHeight), 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth / 2; ++x) leftHalf[static_cast<std::size_t>(y * kWidth + x)] = 255;
  }
  doc->setSelection(
      SelectionTools::selection(leftHalf, kWidth, kHeight, SelectionOp::replace, nullptr));
  // Both probes sit at y 10, away from the strokes: x 10 is inside the selection, while x 150 is
  // outside it and must still be transparent.
  doc->fill(layer, false, OmbrelColor(0, 1, 0, 1), 1);
  t.check(near(own(10, 10), {0, 255, 0, 255}, 1) && own(150, 10)[3] == 0,
          "Fill respects the selection");
}

}  // namespace lumatel::LumatelSelfTest
