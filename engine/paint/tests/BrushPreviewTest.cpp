/*
 * Checks the small sample pictures that BrushPreview renders for a brush. The tests take library
 * brushes, adjust fields where needed, render them in one red colour and then read single pixels
 * or compare fingerprints of whole pictures. Comparing fingerprints relies on equal settings
 * rendering to the same picture each time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/RGBABuffer.h"
#include "engine/paint/BrushLibrary.h"
#include "engine/paint/BrushPreview.h"

namespace lumatel {
namespace {

const OmbrelColor kRed{0.9, 0.1, 0.1, 1};

RGBABuffer pixels(const std::optional<Image>& image) {
  EXPECT_TRUE(image.has_value());
  std::optional<RGBABuffer> buffer = RGBABuffer::fromImage(*image);
  EXPECT_TRUE(buffer.has_value());
  return std::move(*buffer);
}

RGBABuffer preview(const BrushSettings& brush, int width = 160, int height = 64) {
  return pixels(BrushPreview::render(brush, width, height, kRed));
}

// The name must be one the library knows, since the lookup is dereferenced at once. The default
// tweak is an empty std::function, which would throw if called, hence the test.
BrushSettings builtIn(const std::string& name,
                      const std::function<void(BrushSettings&)>& tweak = {}) {
  BrushSettings brush = *BrushLibrary::named(name);
  if (tweak) tweak(brush);
  return brush;
}

TEST(BrushPreviewTest, PaintShowsOnlyTheCurve) {
  const RGBABuffer image = preview(builtIn("Hard Round"));
  EXPECT_EQ(image.width(), 160);
  EXPECT_EQ(image.height(), 64);
  // The curve crosses the middle at half way, at full pressure; the corners stay clear.
  EXPECT_EQ(image.pixel(80, 32)[3], 255);
  // The red part, 0.9 × 255 = 229.5, is stored as 230.
  EXPECT_EQ(image.pixel(80, 32)[0], 230);
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 63}, std::pair{159, 63}}) {
    EXPECT_EQ(image.pixel(x, y)[3], 0) << x << ", " << y;
  }
  EXPECT_EQ(image.fingerprint(), preview(builtIn("Hard Round")).fingerprint());
}

TEST(BrushPreviewTest, OtherKindsWorkOnABand) {
  struct Case {
    std::string brush;
    bool erasesTheMiddle;
  };
  const Case cases[] = {{"Hard Eraser", true}, {"Smudge", false}, {"Blur", false}};
  // The band alone, as the eraser, smudge and blur find it.
  const RGBABuffer band = preview(builtIn("Hard Round", [](BrushSettings& b) { b.size = 1; }));
  for (const Case& c : cases) {
    const RGBABuffer image = preview(builtIn(c.brush));
    // Away from the curve the band is there, grey-blue and opaque.
    EXPECT_EQ(image.pixel(40, 24), (RGBA8{140, 153, 179, 255})) << c.brush;
    // The eraser must cut through the band, leaving alpha below 64 of 255, while smudge and blur
    // have to leave the middle mostly opaque.
    if (c.erasesTheMiddle) {
      EXPECT_LT(image.pixel(80, 32)[3], 64) << c.brush;
    } else {
      EXPECT_GT(image.pixel(80, 32)[3], 200) << c.brush;
    }
    EXPECT_NE(image.fingerprint(), band.fingerprint()) << c.brush;
  }
}

TEST(BrushPreviewTest, CapsKeepTheSampleInside) {
  struct Case {
    std::string name;
    // given lies beyond a preview limit and drawnAs holds the value used instead, so both must
    // come out as the same picture. For eraser flow the limit is a floor, raising 0.1 to 0.5, and
    // a stabilizer of 80 is drawn as 0.
    BrushSettings given, drawnAs;
  };
  const Case cases[] = {
      // 0.55 × 64 = 35.2.
      {"size", builtIn("Soft Round", [](BrushSettings& b) { b.size = 300; }),
       builtIn("Soft Round", [](BrushSettings& b) { b.size = 35.2; })},
      {"particles", builtIn("Spray Can", [](BrushSettings& b) { b.particleSize = 20; }),
       builtIn("Spray Can", [](BrushSettings& b) { b.particleSize = 3; })},
      {"stabilizer", builtIn("Hard Round", [](BrushSettings& b) { b.stabilizer = 80; }),
       builtIn("Hard Round", [](BrushSettings& b) { b.stabilizer = 0; })},
      {"eraser flow", builtIn("Soft Eraser", [](BrushSettings& b) { b.flow = 0.1; }),
       builtIn("Soft Eraser", [](BrushSettings& b) { b.flow = 0.5; })},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preview(c.given).fingerprint(), preview(c.drawnAs).fingerprint()) << c.name;
  }
  // A size of 30 is below the limit of 35.2 and must look different, which shows that the
  // fingerprints compared above do respond to size.
  EXPECT_NE(preview(builtIn("Soft Round", [](BrushSettings& b) { b.size = 30; })).fingerprint(),
            preview(cases[0].drawnAs).fingerprint());
}

TEST(BrushPreviewTest, NoPictureWithoutPixels) {
  EXPECT_FALSE(BrushPreview::render(builtIn("Hard Round"), 0, 64, kRed).has_value());
  EXPECT_FALSE(BrushPreview::render(builtIn("Hard Round"), 64, -1, kRed).has_value());
  // The smallest picture is one pixel, which still renders; a zero or negative side yields an
  // empty result.
  const std::optional<Image> tiny = BrushPreview::render(builtIn("Blur"), 1, 1, kRed);
  ASSERT_TRUE(tiny.has_value());
  EXPECT_EQ(tiny->width(), 1);
}

}  // namespace
}  // namespace lumatel
