// Documents written by the layered PSD writer and opened again by the layered PSD reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/LumatelPSDReader.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/tests/PsdFixture.h"
#include "engine/io/tests/PsdWriteFixtures.h"

namespace lumatel {
namespace {

using testing::groupOf;
using testing::patternLayer;
using testing::solidLayer;

// Every kind of layer and what the standard fields and the private block carry between them.
std::shared_ptr<LumatelDocument> everyKindDocument() {
  // Larger than 256 on both sides, so that layers cross tile borders.
  const TileGrid grid(300, 260);
  LumatelLayer photo = patternLayer("Photo", grid, {0, 0, 300, 260});
  // The name has characters outside ASCII, and alpha 90 puts the colours through un-premultiplying
  // and back.
  LumatelLayer glass = patternLayer("Glass ✦ über dem Hafen", grid, {30, 40, 200, 150}, 90);
  glass.opacity = 0.333;  // 85 in the record, exact in the private block
  glass.fillOpacity = 0.7;
  glass.blendMode = BlendMode::softLight;
  glass.isLocked = true;
  LumatelLayer clipped = patternLayer("Clipped", grid, {0, 100, 300, 60}, 200);
  clipped.isClipping = true;
  clipped.blendMode = BlendMode::multiply;
  LumatelLayer hidden = solidLayer("Hidden", grid, {10, 10, 40, 40}, {0, 0, 255, 255});
  hidden.isVisible = false;
  hidden.mask = TileSet(grid);
  for (int x = 0; x < 300; ++x) {
    // A ramp over the whole width: x = 0 gives 0, x = 150 gives 127 and x = 299 gives 255, so one
    // row covers the range of mask values.
    const auto hiddenAmount = static_cast<std::uint8_t>(x * 255 / 299);
    hidden.mask->setPixel(x, 20, {hiddenAmount, hiddenAmount, hiddenAmount, hiddenAmount});
  }
  // A mask that is switched off must still be written and come back, together with its
  // switched-off state.
  hidden.maskEnabled = false;
  LumatelLayer levels(Uuid::random(), "Brightness", LumatelLayerKind::adjustment);
  levels.adjustment = AdjustmentSpec(AdjustmentType::brightnessContrast);
  levels.adjustment->brightness = 20;
  LumatelLayer fill(Uuid::random(), "Gradient", LumatelLayerKind::fill);
  fill.fill = FillSpec(FillKind::radialGradient);
  fill.opacity = 0.4;
  LumatelLayer shape(Uuid::random(), "Star", LumatelLayerKind::shape);
  shape.shape = ShapeSpec(ShapeKind::star);
  shape.shape->x = 150;
  shape.shape->y = 100;
  shape.effects.shadowOn = true;
  LumatelLayer text(Uuid::random(), "Caption", LumatelLayerKind::text);
  text.text = TextSpec("Sunrise");
  text.text->fontFamily = "DejaVu Sans";
  text.text->size = 30;
  // Collapsed, unlike the other groups, so that isExpanded is tested with both values.
  LumatelLayer inner = groupOf("Inner", {hidden, shape}, false);
  inner.opacity = 0.5;
  inner.blendMode = BlendMode::screen;
  // Groups carry masks as well; this one has a single pixel set.
  inner.mask = TileSet(grid);
  inner.mask->setPixel(5, 5, {255, 255, 255, 255});
  // The empty group has no child to show where it belongs, so it must survive through its own
  // records alone.
  LumatelLayer outer = groupOf("Outer", {glass, clipped, inner, groupOf("Empty", {})});
  // 240 differs from the default of 72, so a lost resolution would show.
  return testing::documentOf(300, 260, {photo, outer, levels, fill, text}, 240);
}

// Colour kept within the rounding of un-premultiplying and premultiplying again.
void expectSamePixels(const TileSet& read, const TileSet& written, const std::string& what) {
  const RGBABuffer a = read.toBuffer();
  const RGBABuffer b = written.toBuffer();
  // Guards the loop, which indexes both buffers by the size of the first.
  ASSERT_EQ(a.byteCount(), b.byteCount()) << what;
  int worst = 0;
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    // The bytes are promoted to int before the subtraction, so 3 - 5 is -2 and not 254. Keeping
    // just the largest difference gives one failure message per raster instead of one per byte.
    worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
  }
  EXPECT_LE(worst, 1) << what;
}

// Walks both trees in step, in order, and calls itself for the children. Settings must match
// exactly; only pixels and masks go through the tolerance of expectSamePixels.
void expectSameLayers(const std::vector<LumatelLayer>& read,
                      const std::vector<LumatelLayer>& written) {
  // Has to be fatal, as the loop indexes both lists. It leaves only this call: for a group's
  // children, the caller goes on with its next layer.
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const LumatelLayer& r = read[i];
    const LumatelLayer& w = written[i];
    // Traces nest with the recursion, so a failure deep in the tree lists the names of the groups
    // around it.
    SCOPED_TRACE(w.name);
    EXPECT_EQ(r.id, w.id);
    EXPECT_EQ(r.name, w.name);
    EXPECT_EQ(r.kind, w.kind);
    // Exact on purpose: 0.333 would come back as 85 / 255, about 0.3333, if it were taken from the
    // record's byte.
    EXPECT_EQ(r.opacity, w.opacity);
    EXPECT_EQ(r.fillOpacity, w.fillOpacity);
    EXPECT_EQ(r.blendMode, w.blendMode);
    EXPECT_EQ(r.isVisible, w.isVisible);
    EXPECT_EQ(r.isLocked, w.isLocked);
    EXPECT_EQ(r.isClipping, w.isClipping);
    EXPECT_EQ(r.isExpanded, w.isExpanded);
    EXPECT_EQ(r.adjustment, w.adjustment);
    EXPECT_EQ(r.fill, w.fill);
    EXPECT_EQ(r.text, w.text);
    EXPECT_EQ(r.shape, w.shape);
    EXPECT_EQ(r.effects, w.effects);
    // Stops before a mask that is missing on one side is dereferenced below.
    ASSERT_EQ(r.mask.has_value(), w.mask.has_value());
    if (w.mask) {
      // Compared only where there is a mask.
      EXPECT_EQ(r.maskEnabled, w.maskEnabled);
      // The hidden amount is stored as 255 minus itself: it comes back exactly.
      expectSamePixels(*r.mask, *w.mask, "mask");
    }
    ASSERT_EQ(r.pixels.has_value(), w.pixels.has_value());
    if (w.pixels) expectSamePixels(*r.pixels, *w.pixels, "pixels");
    expectSameLayers(r.children, w.children);
  }
}

TEST(PsdRoundTripTest, EveryKindComesBackEditable) {
  const auto written = everyKindDocument();
  const auto read = LumatelPSD::read(LumatelPSD::write(*written));
  // Checks order and nesting in one readable string before the layers are compared field by field.
  EXPECT_EQ(psdfixture::treeShape(read->layers()),
            "Photo Outer[Glass ✦ über dem Hafen Clipped Inner[Hidden Star] Empty[]] Brightness "
            "Gradient Caption");
  EXPECT_EQ(read->width(), 300);
  EXPECT_EQ(read->height(), 260);
  EXPECT_EQ(read->dpi(), 240);
  expectSameLayers(read->layers(), written->layers());
  // The same picture: generated layers render again from their settings.
  const RGBABuffer a = read->flattened();
  const RGBABuffer b = written->flattened();
  int worst = 0;
  for (std::size_t i = 0; i < a.byteCount(); ++i) {
    worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
  }
  // One more than a single layer is allowed, as the rounding differences of several layers can add
  // up in the blended picture.
  EXPECT_LE(worst, 2);
}

// Once its colours went through the file, a document saved and opened again does not drift.
TEST(PsdRoundTripTest, ASecondRoundTripChangesNoByte) {
  // The first trip takes up the colour rounding, so the comparison starts from a document that has
  // already been through a file.
  const auto once = LumatelPSD::read(LumatelPSD::write(*everyKindDocument()));
  const std::vector<std::uint8_t> bytes = LumatelPSD::write(*once);
  // Equal bytes also require ids, names and settings to be kept, not drawn anew on reading.
  // Comparing inside EXPECT_TRUE keeps a failure from printing both files.
  EXPECT_TRUE(LumatelPSD::write(*LumatelPSD::read(bytes)) == bytes);
}

}  // namespace
}  // namespace lumatel
