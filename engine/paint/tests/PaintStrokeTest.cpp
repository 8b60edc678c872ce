/*
 * Paints strokes on small in-memory documents and checks what paintStroke returns, which pixels
 * and tiles it touches and what it leaves to the history. A stroke changes the layer at once but
 * records no step, so it has to be committed before undo can take it back. The last test repeats
 * strokes with fixed seeds under different thread limits and compares document fingerprints
 * instead of whole pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/paint/tests/BrushTestSupport.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using namespace brushtest;

TEST(PaintStrokeTest, LockedLayersAndEmptyStrokesPaintNothing) {
  struct Case {
    std::string name;
    bool locked;
    std::vector<StrokePoint> points;
  };
  const Case cases[] = {
      {"locked", true, row(20, {10, 50})},
      {"no points", false, {}},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(300, 100, 72, OmbrelColor::white);
    active(document)->isLocked = c.locked;
    // Taken after the lock is set, so a difference later on can come from the stroke alone.
    const std::uint64_t before = document.fingerprint();
    // Comparing with the tiles dirty beforehand, not with an empty set, keeps the check valid
    // whatever a new document starts out with.
    const std::set<int> dirtyBefore = document.dirtyTiles();
    EXPECT_EQ(
        document.paintStroke(c.points, brush(BrushKind::paint), OmbrelColor::black, nullptr, 1),
        IRect::zero)
        << c.name;
    EXPECT_EQ(document.fingerprint(), before) << c.name;
    EXPECT_EQ(document.dirtyTiles(), dirtyBefore) << c.name;
  }
}

TEST(PaintStrokeTest, OnePointIsOneDab) {
  struct Case {
    std::string name;
    BrushKind kind;
    IRect expected;
  };
  // The returned rectangle is clipped: the box runs from -6 to -6 + 23 = 17 on both axes, which
  // leaves 0 to 17. Smudging needs a second point before it has somewhere to put the colour it
  // picked up.
  const Case cases[] = {
      // Size 20 at (5, 5): the box (-6, -6, 23, 23) cut to the canvas.
      {"paint", BrushKind::paint, {0, 0, 17, 17}},
      {"smudge only picks up", BrushKind::smudge, IRect::zero},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(64, 64, 72, OmbrelColor::white);
    EXPECT_EQ(
        document.paintStroke({StrokePoint(5, 5)}, brush(c.kind), OmbrelColor::black, nullptr, 1),
        c.expected)
        << c.name;
    EXPECT_EQ(document.changeCount(), 0) << c.name;
  }
}

// Takes the same stroke back in two ways: uncommitted through revertToLastCommit, then committed
// through undo. The second part relies on the first having restored the original pixels.
TEST(PaintStrokeTest, RecordsNoHistoryAndUndoesExactly) {
  OmbrelDocument document(300, 300, 72, OmbrelColor::white);
  const std::uint64_t original = document.fingerprint();
  const std::vector<StrokePoint> points = row(100, {20, 280});
  document.paintStroke(points, brush(BrushKind::paint), OmbrelColor::black, nullptr, 1);
  EXPECT_NE(document.fingerprint(), original);
  EXPECT_FALSE(document.canUndo());
  EXPECT_EQ(document.changeCount(), 0);
  document.revertToLastCommit();
  EXPECT_EQ(document.fingerprint(), original);
  // Committed and undone, the stroke leaves the history's tiles as they were.
  document.paintStroke(points, brush(BrushKind::paint), OmbrelColor::black, document.layers()[0],
                       1);
  document.commit("Brush Stroke");
  document.undo();
  EXPECT_EQ(document.fingerprint(), original);
}

// A null layer means the active one, which here is not layers()[0]. The first dab must therefore
// leave the active layer empty, and the second must leave the background clear at its own
// position.
TEST(PaintStrokeTest, PaintsTheGivenLayerOrTheActiveOne) {
  OmbrelDocument document(64, 64, 72, OmbrelColor::clear);
  const LayerPtr background = document.layers()[0];
  document.paintStroke({StrokePoint(20, 20)}, brush(BrushKind::paint), OmbrelColor::black,
                       background, 1);
  EXPECT_EQ(background->pixel(20, 20)[3], 255);
  EXPECT_TRUE(active(document)->isEmpty());
  document.paintStroke({StrokePoint(40, 40)}, brush(BrushKind::paint), OmbrelColor::black, nullptr,
                       1);
  EXPECT_EQ(active(document)->pixel(40, 40)[3], 255);
  EXPECT_EQ(background->pixel(40, 40)[3], 0);
  // Both dabs lie in the one tile that holds the 64 by 64 canvas, so tile 0 is marked once for two
  // layers.
  EXPECT_EQ(document.dirtyTiles(), std::set<int>{0});
}

// A picture with something to smudge and blur: colour waves over varying alpha.
void paintBackdrop(Layer& layer) {
  const int width = layer.grid().width(), height = layer.grid().height();
  RGBABuffer buffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Alpha stays between 1 and 255, and each colour byte is derived as a share of it, so no
      // colour exceeds its alpha. At (0, 0) alpha is 128 and wave is 128, giving the pixel {128,
      // 42, 0, 128}.
      const auto alpha = static_cast<std::uint8_t>(128 + 127 * std::sin(x * 0.05));
      const auto wave =
          static_cast<std::uint8_t>(alpha * (0.5 + 0.5 * std::cos(y * 0.07 + x * 0.01)));
      const std::uint8_t pixel[4] = {wave, static_cast<std::uint8_t>(alpha / 3),
                                     static_cast<std::uint8_t>(alpha - wave), alpha};
      std::memcpy(buffer.row(y) + x * 4, pixel, 4);
    }
  }
  layer.load(buffer);
}

TEST(PaintStrokeTest, ReproducibleForASeedOnAnyThreadCount) {
  struct Case {
    std::string name;
    BrushKind kind;
    std::function<void(BrushSettings&)> tweak;
    bool seeded;  // whether another seed paints differently
  };
  // Dabs this large are stamped on several threads.
  const auto large = [](BrushSettings& b) {
    b.size = 520;
    b.spacing = 0.5;
  };
  const Case cases[] = {
      {"jittered paint", BrushKind::paint,
       [&](BrushSettings& b) {
         large(b);
         b.sizeJitter = 0.5;
         b.scatter = 0.3;
         b.opacityJitter = 0.4;
         b.angleJitter = 0.2;
         b.roundness = 0.6;
         b.texture = 0.7;
         b.hardness = 0.2;
       },
       true},
      {"spray", BrushKind::paint,
       [](BrushSettings& b) {
         b.size = 60;
         b.spray = true;
         b.sprayDensity = 80;
         b.particleSize = 4;
       },
       true},
      {"erase", BrushKind::erase, large, false},
      {"jittered smudge", BrushKind::smudge,
       [&](BrushSettings& b) {
         large(b);
         b.sizeJitter = 0.3;
       },
       true},
      {"blur", BrushKind::blur, large, false},
  };
  const std::vector<StrokePoint> points{
      {250, 250, 0.3}, {650, 300, 1}, {450, 420, 0.6}, {700, 480, 0.8}};
  for (const Case& c : cases) {
    const BrushSettings settings = brush(c.kind, c.tweak);
    // Each run builds its own document and backdrop, so nothing carries over between runs. The
    // thread limit lasts until the lambda returns and so covers the whole stroke.
    const auto run = [&](std::size_t threads, std::uint64_t seed) {
      ConcurrencyLimit limit(threads);
      OmbrelDocument document(900, 700);
      paintBackdrop(*active(document));
      const IRect dirty =
          document.paintStroke(points, settings, OmbrelColor(0.2, 0.6, 0.9, 1), nullptr, seed);
      return std::pair{document.fingerprint(), dirty};
    };
    const auto first = run(1, 42);
    // Without this, strokes that paint nothing would satisfy the equalities below.
    EXPECT_FALSE(first.second.isEmpty()) << c.name;
    EXPECT_EQ(run(4, 42), first) << c.name;
    EXPECT_EQ(run(1, 42), first) << c.name;
    // Erase and blur are given no jitter or spray here, so another seed is not expected to change
    // them. For the others just the fingerprints are compared, since two seeds may well dirty the
    // same rectangle.
    if (c.seeded) {
      EXPECT_NE(run(4, 43).first, first.first) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumatel
