// The compositing group: small layer stacks built by hand, read back one rendered pixel at a
// time, pin masks, the mask switch, clipping, clipped adjustments, group opacity and blend mode,
// adjustments inside groups, all 19 blend modes and fill opacity against known values.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/core/AdjustmentSpec.h"
#include "engine/core/BlendFormulas.h"
#include "engine/core/BlendMode.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/ShapeSpec.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel::LumatelSelfTest {
namespace {

// The coordinates below depend on this size: the mask borders at x 50 and 75, the disc centred on
// (50, 30) and the sample points.
constexpr int kWidth = 100;
constexpr int kHeight = 60;
constexpr RGBA8 kRed{255, 0, 0, 255};
constexpr RGBA8 kBlue{0, 0, 255, 255};
constexpr RGBA8 kGrey{128, 128, 128, 255};

LumatelLayer flatLayer(const std::string& name, const RGBA8& color) {
  return pixelLayer(name, solid(kWidth, kHeight, color));
}

// The flag sets the reach: clipped, the invert acts on its base layer alone (step B); unclipped,
// it acts on what lies below it in its group (step E).
LumatelLayer invertLayer(bool clipping) {
  LumatelLayer layer(Uuid::random(), "Inv", LumatelLayerKind::adjustment);
  layer.adjustment = AdjustmentSpec(AdjustmentType::invert);
  layer.isClipping = clipping;
  return layer;
}

// Children are listed from bottom to top, as in the document's own layer list.
LumatelLayer groupOf(const std::string& name, std::vector<LumatelLayer> children) {
  LumatelLayer group(Uuid::random(), name, LumatelLayerKind::group);
  group.children = std::move(children);
  return group;
}

bool sameWithin(const RGBA8& a, const RGBA8& b, int tolerance) {
  return near(a, {b[0], b[1], b[2], b[3]}, tolerance);
}

// Step A: a red layer whose mask hides its left half, shows the stripe x 50...74 and half-hides
// the right quarter. Step B: blue clipped to a black disc, then an invert clipped between them.
void masksAndClipping(STest& t, LumatelDocument& doc) {
  // Captures the document by reference, so each call renders the layers as they stand at that
  // moment.
  const auto rendered = [&](int x, int y) { return LumatelRenderer::pixel(doc, x, y); };

  LumatelLayer red = flatLayer("Red", kRed);
  TileSet mask(doc.grid());
  for (int y = 0; y < kHeight; ++y) {
    // The mask stores how much is hidden: 255 hides fully, and pixels left unset, here x 50...74,
    // show the layer. At 128 about half of the red remains over white, which gives green and blue
    // near 127.
    for (int x = 0; x < 50; ++x) mask.setPixel(x, y, {255, 255, 255, 255});
    for (int x = 75; x < kWidth; ++x) mask.setPixel(x, y, {128, 128, 128, 128});
  }
  red.mask = std::move(mask);
  const Uuid redID = red.id;
  doc.layers().push_back(std::move(red));
  doc.commit("Masked layer");

  t.check(near(rendered(10, 10), {255, 255, 255, 255}, 1),
          "Mask black area hides the layer (white shows through)");
  t.check(near(rendered(60, 10), {255, 0, 0, 255}, 1), "Mask white area shows the layer");
  const RGBA8 halfShown = rendered(90, 10);
  t.check(near(halfShown, {255, 127, 127, 255}, 2),
          "Mask 50% gray shows the layer at half strength " + pixelText(halfShown));
  doc.update(redID, true, [](LumatelLayer& layer) { layer.maskEnabled = false; });
  t.check(near(rendered(10, 10), {255, 0, 0, 255}, 1), "Mask switched off: the whole layer shows");
  // Step B needs the bare white background again; a leftover red layer would show at (5, 5).
  doc.deleteLayer(redID);

  LumatelLayer circle = LumatelLayer::pixelLayer("Circle", doc.grid());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // 400 is the radius 20 squared. The centre (50, 30) is inside; (5, 5) gives 2025 + 625 =
      // 2650 and is outside.
      if ((x - 50) * (x - 50) + (y - 30) * (y - 30) <= 400)
        circle.pixels->setPixel(x, y, {0, 0, 0, 255});
    }
  }
  doc.layers().push_back(std::move(circle));
  LumatelLayer blue = flatLayer("Blue", kBlue);
  blue.isClipping = true;
  const Uuid blueID = blue.id;
  doc.layers().push_back(std::move(blue));

  t.check(near(rendered(50, 30), {0, 0, 255, 255}, 1),
          "Clipping: blue shows inside the circle below it");
  t.check(near(rendered(5, 5), {255, 255, 255, 255}, 1),
          "Clipping: blue does NOT show outside the circle");
  // Half of blue's 255 over the black disc is 127.5, hence 128 with a tolerance of 1. Alpha stays
  // 255 because the disc below is opaque.
  doc.update(blueID, true, [](LumatelLayer& layer) { layer.opacity = 0.5; });
  const RGBA8 mixed = rendered(50, 30);
  t.check(near(mixed, {0, 0, 128, 255}, 1),
          "Clipped layer at 50% opacity mixes with its base " + pixelText(mixed));

  // Blue has to be opaque again, or the inverted disc would shine through it in the next check.
  doc.update(blueID, true, [](LumatelLayer& layer) { layer.opacity = 1; });
  auto& layers = doc.layers();
  // The list is background, disc, blue, so index 2 puts the invert between disc and blue. The
  // minimum keeps the position within the list if it is shorter.
  layers.insert(layers.begin() + std::min<std::ptrdiff_t>(2, std::ssize(layers)),
                invertLayer(true));
  // The invert turns the black disc white, and blue, still clipped to the disc, covers it. If the
  // invert reached the background, (5, 5) would turn black.
  t.check(
      near(rendered(5, 5), {255, 255, 255, 255}, 1) && near(rendered(50, 30), {0, 0, 255, 255}, 1),
      "Clipped adjustment layer changes only its base layer (background stays white)");
}

// Steps C, D and E: a faded group, a group in multiply mode, an adjustment inside a group.
void groups(STest& t, LumatelDocument& doc) {
  const auto rendered = [&](int x, int y) { return LumatelRenderer::pixel(doc, x, y); };
  // A reference to the document's own list: changes made through it are what `rendered` draws
  // next.
  auto& layers = doc.layers();

  // Keeps just the bottom layer, the white background that step C fades against. The list must
  // hold at least one layer here.
  layers.erase(layers.begin() + 1, layers.end());
  LumatelLayer faded = groupOf("Group", {flatLayer("Red", kRed)});
  // The opacity sits on the group, while the red child stays at full strength: half red over white
  // leaves green and blue at 127.5, rounded to 128.
  faded.opacity = 0.5;
  layers.push_back(std::move(faded));
  const RGBA8 fadedPixel = rendered(10, 10);
  t.check(near(fadedPixel, {255, 128, 128, 255}, 1),
          "Group opacity 50% fades everything in the group " + pixelText(fadedPixel));

  layers.clear();
  // Multiply needs a coloured backdrop: red 255 × 128 / 255 = 128, while green and blue stay 0.
  layers.push_back(flatLayer("Red bg", kRed));
  LumatelLayer multiplied = groupOf("Multiply group", {flatLayer("Gray", kGrey)});
  multiplied.blendMode = BlendMode::multiply;
  layers.push_back(std::move(multiplied));
  const RGBA8 darkRed = rendered(10, 10);
  t.check(near(darkRed, {128, 0, 0, 255}, 1),
          "Group in Multiply mode: gray × red = dark red " + pixelText(darkRed));

  RGBABuffer halfGreen(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // Just the left half is painted. The check at (80, 10) relies on the right half being
    // transparent, so that the red background shows there.
    for (int x = 0; x < 50; ++x)
      std::memcpy(halfGreen.row(y) + x * 4, RGBA8{0, 255, 0, 255}.data(), 4);
  }
  LumatelLayer inner = layers.at(1);
  // The copied group is still in multiply mode. Magenta multiplied with the red background would
  // give plain red, the same as an empty group, so the mode goes back to normal.
  inner.blendMode = BlendMode::normal;
  inner.children = {pixelLayer("Half", halfGreen), invertLayer(false)};
  layers.at(1) = std::move(inner);
  // Inverted green is magenta, expected at (10, 10). If the invert leaked out of the group, the
  // red at (80, 10) would become cyan.
  t.check(
      near(rendered(10, 10), {255, 0, 255, 255}, 1) && near(rendered(80, 10), {255, 0, 0, 255}, 1),
      "An adjustment inside a group only changes the group (outside it the red background is "
      "untouched)");
}

// Step F: the renderer against the compositor's own formula for every mode at 80 %.
void blendModes(STest& t) {
  // The source is darker than the backdrop in red and lighter in green and blue, so modes that
  // pick the darker or lighter value take different layers per channel. In normal mode at 0.8, red
  // is 0.2 × 200 + 0.8 × 60 = 88.
  constexpr RGBA8 kBackdrop{200, 100, 50, 255};
  constexpr RGBA8 kSource{60, 160, 220, 255};
  int matching = 0;
  for (const BlendMode mode : allCases<BlendMode>()) {
    LumatelDocument doc(solid(8, 8, kBackdrop), 72, "Background");
    LumatelLayer top = pixelLayer("Top", solid(8, 8, kSource));
    top.blendMode = mode;
    top.opacity = 0.8;
    doc.layers().push_back(std::move(top));
    const RGBA8 got = LumatelRenderer::pixel(doc, 3, 3);
    const RGBA8 want = Compositor::blendBytes(kBackdrop, kSource, mode, 0.8f);
    if (sameWithin(got, want, 1)) {
      ++matching;
    } else {
      // A mismatch is noted with both pixels, since the single check after the loop reports just
      // the count.
      t.note(std::string(displayName(mode)) + ": " + pixelText(got) + " want " + pixelText(want));
    }
  }
  // The 19 is fixed: a mode added to the enum fails this check even when it matches, until the
  // number and the texts are changed with it.
  t.check(matching == 19, "All 19 blend modes match the Ombrel engine's tested formulas (" +
                              std::to_string(matching) + "/19)");
}

// Step G: a blue square with fill opacity 0 and a hard drop shadow.
void fillOpacity(STest& t) {
  LumatelDocument doc(80, 80, 72, OmbrelColor::white);
  LumatelLayer square(Uuid::random(), "Square", LumatelLayerKind::shape);
  ShapeSpec shape(ShapeKind::rectangle);
  shape.x = 20;
  // The square covers 20...49 on both axes. Distance 10 at 135° moves its shadow by about 7 pixels
  // right and down, to roughly 27...57, so (55, 55) lies in the shadow alone and (25, 25) in the
  // square alone.
  shape.y = 20;
  shape.w = 30;
  shape.h = 30;
  shape.fillEnabled = true;
  shape.fillColor = RGBA(0, 0, 1, 1);
  square.shape = shape;
  square.fillOpacity = 0;
  square.effects.shadowOn = true;
  square.effects.shadowColor = RGBA::black;
  square.effects.shadowOpacity = 1;
  square.effects.shadowAngle = 135;
  square.effects.shadowDistance = 10;
  // Without blur the shadow keeps its full strength up to the edge, so a sample 2 pixels from it
  // can be expected to be nearly black.
  square.effects.shadowBlur = 0;
  doc.layers().push_back(std::move(square));
  const RGBA8 inside = LumatelRenderer::pixel(doc, 25, 25);
  const RGBA8 shadow = LumatelRenderer::pixel(doc, 55, 55);
  // A visible blue fill would bring red down to 0 at the inside point, and a black one would bring
  // down blue as well.
  t.check(inside[0] == 255 && inside[2] == 255 && shadow[0] < 40,
          "Fill opacity 0 hides the shape but keeps its drop shadow (inside " + pixelText(inside) +
              ", shadow " + pixelText(shadow) + ")");
}

}  // namespace

// The first two steps share one document and must run in this order: the second drops what the
// first left above the white background. The other two build their own documents.
void compositing(STest& t) {
  LumatelDocument doc(kWidth, kHeight, 72, OmbrelColor::white);
  masksAndClipping(t, doc);
  groups(t, doc);
  blendModes(t);
  fillOpacity(t);
}

}  // namespace lumatel::LumatelSelfTest
