// The speed group: how long the renderer takes to composite a 12-megapixel, five-layer picture
// on this computer and to make the screen images of four tiles. Both are printed; the full
// composite must finish in under 20 seconds.
#include <array>
#include <chrono>
#include <string>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/TextSpec.h"

namespace lumatel::LumatelSelfTest {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void performance(STest& t) {
  // Built in this order: each add goes directly above the active layer, which starts as the
  // background, so "Top" ends up highest.
  LumatelDocument doc(texture(4000, 3000), 72, "Background");
  LumatelLayer top = pixelLayer("Top", solid(4000, 3000, {40, 90, 200, 120}));
  top.blendMode = BlendMode::overlay;
  doc.layers().push_back(std::move(top));
  doc.addAdjustment(AdjustmentType::curves);
  doc.addAdjustment(AdjustmentType::hueSaturation);
  TextSpec text("Qaro");
  text.size = 300;
  doc.addText(text);

  const auto compositeStart = std::chrono::steady_clock::now();
  LumatelRenderer::flatten(doc);
  const double composite = secondsSince(compositeStart);
  t.note(
      number("12-megapixel picture, 5 layers (2 adjustments, overlay, text): full composite "
             "in %.2f s",
             composite));

  constexpr std::array<int, 4> kTiles{0, 1, 2, 3};
  const auto updateStart = std::chrono::steady_clock::now();
  LumatelRenderer::tileImages(doc, kTiles);
  const double update = secondsSince(updateStart);
  t.note(number("Screen update of 4 tiles (a typical brush dab): %.0f ms", update * 1000));

  t.check(composite < 20.0, "Full 12 MP composite finishes (" + number("%.1f", composite) + " s)");
}

}  // namespace lumatel::LumatelSelfTest
