/*
 * Checks the operations that change a document's canvas: turns, flips, crops, canvas resizing and
 * image resampling. A shared fixture builds a three-layer document whose pixels encode their own
 * position, and each geometric case supplies the inverse mapping from a new pixel to the old one
 * it must show. Besides the pixels, the tests follow what a reshaping does to the rest of the
 * document: layer identity and settings, selection, dirty tiles, grid notification and history.
 * Requests that amount to nothing, or that exceed the size limits, must leave the captured state
 * equal to what it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/PixelLimits.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/tests/AreaTestSupport.h"
#include "engine/paint/tests/PaintTestSupport.h"

namespace lumatel {
namespace {

constexpr RGBA8 kClear{0, 0, 0, 0};
constexpr int kWidth = 300, kHeight = 261;  // two tiles by two, odd height, cut edges

// A different pixel at every position of the canvas, so that any misplacement shows.
RGBA8 marked(int x, int y) {
  // The first two bytes keep the low 8 bits of x and y, and the third holds the bits above them, x
  // from bit 0 and y from bit 2. So (299, 260) becomes {43, 4, 5, 255}. Positions stay distinct
  // while x is below 1024, because x >> 8 then fits the two bits under y.
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
          static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 2), 255};
}

// A full "Background", a sparse locked "Marks" layer with a few settings changed and an empty
// "Empty" layer (active), with a selection.
std::unique_ptr<OmbrelDocument> fixture() {
  std::vector<LayerPtr> layers;
  const TileGrid grid(kWidth, kHeight);
  for (const char* name : {"Background", "Marks", "Empty"}) {
    layers.push_back(std::make_shared<Layer>(name, grid));
  }
  writePattern(*layers[0], marked);
  // The four corners show a misplacement by a single pixel in either direction. The fifth mark
  // sits at (255, 256), next to the inner tile edges.
  for (const auto& [x, y] : {std::pair{0, 0}, {299, 0}, {0, 260}, {299, 260}, {255, 256}}) {
    writePixel(*layers[1], x, y, {9, 8, 7, 200});
  }
  // Locked after the marks are written. The reshaping tests expect this layer to move with the
  // others, so the lock must not hold back a change of the whole canvas.
  layers[1]->isLocked = true;
  layers[1]->opacity = 0.5;
  layers[1]->blendMode = BlendMode::multiply;
  auto document = std::make_unique<OmbrelDocument>(kWidth, kHeight, 144, std::move(layers), 2);
  document->setSelection(Selection::all(kWidth, kHeight));
  return document;
}

// One operation with the canvas size it must produce. The mapping runs backwards, from new pixel
// to old, so that the test can walk the new canvas and demand a definite value at each position,
// new canvas included.
struct Reshaping {
  const char* name;
  std::function<void(OmbrelDocument&)> apply;
  int width, height;
  // The old position each new pixel takes, or none where it is new canvas.
  std::function<std::optional<std::pair<int, int>>(int x, int y)> source;
};

// Turns a computed old position into none when it falls outside the fixture's canvas, which lets
// the cases below write plain arithmetic without their own bounds checks.
std::optional<std::pair<int, int>> onOldCanvas(int u, int v) {
  if (u < 0 || v < 0 || u >= kWidth || v >= kHeight) return std::nullopt;
  return std::pair{u, v};
}

TEST(ReshapeTest, PixelsLandExactlyWhereTheyShould) {
  // In the quarter turn the new (0, 0) comes from the old (0, 260), so the bottom-left corner
  // moves to the top left. Centred canvas changes split the difference of 5 into 2.5 and round
  // away from zero: growing shifts the picture by 3 and shrinking by -3. Anchored at the bottom
  // right, the picture moves by the full difference, 520 - 300 = 220 and 300 - 261 = 39.
  const Reshaping cases[] = {
      {"quarter turn", [](OmbrelDocument& d) { d.rotate(1); }, kHeight, kWidth,
       [](int x, int y) { return onOldCanvas(y, kHeight - 1 - x); }},
      {"three quarter turns back", [](OmbrelDocument& d) { d.rotate(-1); }, kHeight, kWidth,
       [](int x, int y) { return onOldCanvas(kWidth - 1 - y, x); }},
      {"half turn", [](OmbrelDocument& d) { d.rotate(2); }, kWidth, kHeight,
       [](int x, int y) { return onOldCanvas(kWidth - 1 - x, kHeight - 1 - y); }},
      {"horizontal flip", [](OmbrelDocument& d) { d.flipCanvas(true); }, kWidth, kHeight,
       [](int x, int y) { return onOldCanvas(kWidth - 1 - x, y); }},
      {"vertical flip", [](OmbrelDocument& d) { d.flipCanvas(false); }, kWidth, kHeight,
       [](int x, int y) { return onOldCanvas(x, kHeight - 1 - y); }},
      {"crop across tiles",
       [](OmbrelDocument& d) {
         // Spans columns 250 to 289 and rows 3 to 260, so it crosses the inner tile edges and ends
         // exactly on the last row.
         d.cropTo({250, 3, 40, 258});
       },
       40, 258, [](int x, int y) { return onOldCanvas(x + 250, y + 3); }},
      {"crop partly off the canvas",
       [](OmbrelDocument& d) {
         // The rectangle is cut to the canvas first: columns -5 to 14 become 0 to 14, and rows 200
         // to 299 become 200 to 260. That gives 15 by 61, with the new left edge at the old column
         // 0.
         d.cropTo({-5, 200, 20, 100});
       },
       15, 61, [](int x, int y) { return onOldCanvas(x, y + 200); }},
      {"canvas grown by 5, centred", [](OmbrelDocument& d) { d.resizeCanvas(305, 266, 0.5, 0.5); },
       305, 266, [](int x, int y) { return onOldCanvas(x - 3, y - 3); }},
      {"canvas shrunk by 5, centred", [](OmbrelDocument& d) { d.resizeCanvas(295, 256, 0.5, 0.5); },
       295, 256, [](int x, int y) { return onOldCanvas(x + 3, y + 3); }},
      {"canvas grown, bottom-right", [](OmbrelDocument& d) { d.resizeCanvas(520, 300, 1, 1); }, 520,
       300, [](int x, int y) { return onOldCanvas(x - 220, y - 39); }},
      {"canvas grown, top-left", [](OmbrelDocument& d) { d.resizeCanvas(520, 300, 0, 0); }, 520,
       300, [](int x, int y) { return onOldCanvas(x, y); }},
  };
  for (const Reshaping& c : cases) {
    auto document = fixture();
    std::vector<Uuid> ids;
    for (const LayerPtr& layer : document->layers()) ids.push_back(layer->id());
    const OmbrelDocument::State before = document->captureState();
    int gridChanges = 0;
    // Installed after the fixture is built, so the count covers the reshaping alone. One operation
    // must report one grid change, however many layers it rebuilds.
    document->setOnGridChange([&] { ++gridChanges; });
    c.apply(*document);
    ASSERT_EQ(document->width(), c.width) << c.name;
    ASSERT_EQ(document->height(), c.height) << c.name;
    EXPECT_EQ(gridChanges, 1) << c.name;
    EXPECT_EQ(document->selection(), nullptr) << c.name;
    // The picture has moved as a whole, so each tile of the new grid has to be marked, in
    // ascending order, even where it is empty.
    EXPECT_EQ(document->takeDirtyTiles(), allTileIndices(document->grid().count())) << c.name;
    EXPECT_EQ(document->activeIndex(), 2) << c.name;
    EXPECT_EQ(document->dpi(), 144) << c.name;
    EXPECT_FALSE(document->canUndo()) << c.name;
    for (std::size_t i = 0; i < 3; ++i) {
      const Layer& layer = *document->layers()[i];
      EXPECT_EQ(layer.id(), ids[i]) << c.name;
      // The casts narrow the comparison to the LayerSettings base. Comparing whole states would
      // fail, because the tiles are meant to differ.
      EXPECT_EQ(static_cast<const LayerSettings&>(layer.state()),
                static_cast<const LayerSettings&>(before.layers[i]))
          << c.name;
      EXPECT_EQ(layer.grid(), document->grid()) << c.name;
    }
    const Layer& background = *document->layers()[0];
    const Layer& marks = *document->layers()[1];
    // Rebuilds the sparse layer on its old grid from the state captured before the operation, so
    // its old pixels can still be looked up by position.
    const LayerPtr old = Layer::restored(before.layers[1], before.grid);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const auto from = c.source(x, y);
        ASSERT_EQ(background.pixel(x, y), from ? marked(from->first, from->second) : kClear)
            << c.name << " at " << x << "," << y;
        ASSERT_EQ(marks.pixel(x, y), from ? old->pixel(from->first, from->second) : kClear)
            << c.name << " at " << x << "," << y;
      }
    }
    // Tiles without a visible pixel stay absent, and nothing shows beyond the canvas edge.
    for (const LayerPtr& layer : document->layers()) {
      for (int index = 0; index < document->grid().count(); ++index) {
        const TilePtr& tile = layer->tiles()[static_cast<std::size_t>(index)];
        if (!tile) continue;
        EXPECT_FALSE(tile->isEmpty()) << c.name << " tile " << index;
        const IRect r = document->grid().rect(index);
        for (int ty = 0; ty < kTileSize; ++ty) {
          // Visits just the part of the tile beyond the canvas: columns from r.w on in rows above
          // r.h, and whole rows below it. For a rectangle 44 wide and 5 high, rows 0 to 4 start at
          // column 44 and the later rows at 0.
          for (int tx = ty < r.h ? static_cast<int>(r.w) : 0; tx < kTileSize; ++tx) {
            ASSERT_EQ(tile->row(ty)[tx * 4 + 3], 0) << c.name << " tile " << index;
          }
        }
      }
    }
    EXPECT_TRUE(document->layers()[2]->isEmpty()) << c.name;
    // Stricter than isEmpty: the untouched layer must hold null for each tile, not allocated tiles
    // full of clear pixels.
    EXPECT_EQ(document->layers()[2]->tiles(),
              std::vector<TilePtr>(static_cast<std::size_t>(document->grid().count())))
        << c.name;
  }
}

TEST(ReshapeTest, TurnsAndFlipsUndoThemselves) {
  struct Case {
    const char* name;
    std::vector<std::function<void(OmbrelDocument&)>> steps;
  };
  const auto turn = [](int q) { return [q](OmbrelDocument& d) { d.rotate(q); }; };
  const auto flip = [](bool h) { return [h](OmbrelDocument& d) { d.flipCanvas(h); }; };
  // Flipping both ways equals a half turn, so one more half turn restores the picture in the last
  // case.
  const Case cases[] = {
      {"four quarter turns", {turn(1), turn(1), turn(1), turn(1)}},
      {"two half turns", {turn(2), turn(-2)}},
      {"a turn and its reverse", {turn(1), turn(-1)}},
      {"two horizontal flips", {flip(true), flip(true)}},
      {"two vertical flips", {flip(false), flip(false)}},
      {"both flips and a half turn", {flip(true), flip(false), turn(2)}},
  };
  for (const Case& c : cases) {
    auto document = fixture();
    const std::uint64_t before = document->fingerprint();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i](*document);
      // The steps in between must differ from the start. Otherwise operations that do nothing
      // would pass the final check.
      if (i + 1 < c.steps.size()) {
        EXPECT_NE(document->fingerprint(), before) << c.name << " " << i;
      }
    }
    EXPECT_EQ(document->fingerprint(), before) << c.name;
  }
}

TEST(ReshapeTest, ChangesNothingWhenThereIsNothingToDo) {
  struct Case {
    const char* name;
    std::function<void(OmbrelDocument&)> apply;
  };
  const Case cases[] = {
      {"no turn", [](OmbrelDocument& d) { d.rotate(0); }},
      {"four turns at once", [](OmbrelDocument& d) { d.rotate(4); }},
      {"four turns back", [](OmbrelDocument& d) { d.rotate(-4); }},
      {"crop off the canvas",
       [](OmbrelDocument& d) {
         d.cropTo({400, 0, 10, 10});
       }},
      {"crop of no width",
       [](OmbrelDocument& d) {
         d.cropTo({10, 10, 0, 10});
       }},
  };
  for (const Case& c : cases) {
    auto document = fixture();
    // Empties the dirty set left by building the fixture, so that an entry found afterwards must
    // come from the operation.
    document->takeDirtyTiles();
    const OmbrelDocument::State before = document->captureState();
    c.apply(*document);
    EXPECT_EQ(document->captureState(), before) << c.name;
    EXPECT_TRUE(document->dirtyTiles().empty()) << c.name;
  }
}

TEST(ReshapeTest, OneTurnEqualsThreeBackAndTheDrawnTurn) {
  // Turning by -3 and by 1 agree modulo 4. Three separate documents are needed because each
  // reshaping changes its document in place.
  auto once = fixture(), back = fixture(), drawn = fixture();
  once->rotate(1);
  back->rotate(-3);
  EXPECT_EQ(once->fingerprint(), back->fingerprint());
  // The same turn through the drawing path (its sines leave rounding dust, so the pixels are
  // not moved tile by tile) gives the same pixels.
  const AffineTransform placement =
      AffineTransform::translation(-kWidth / 2.0, -kHeight / 2.0)
          .concatenating(AffineTransform::rotation(std::numbers::pi / 2))
          .concatenating(AffineTransform::translation(kHeight / 2.0, kWidth / 2.0));
  // The cosine of pi / 2 in doubles is tiny but not zero. If it were exactly zero, the transform
  // could count as a pure quarter turn and this test would no longer reach the drawing path.
  ASSERT_NE(placement.a, 0);
  drawn->reshape(kHeight, kWidth, false, placement);
  EXPECT_EQ(drawn->fingerprint(), once->fingerprint());
}

TEST(ReshapeTest, ResizingResamplesSmoothly) {
  OmbrelDocument document(8, 6);
  // Columns alternate white and black: halving the width averages them to grey.
  writePattern(document.activeLayer(), [](int x, int) -> RGBA8 {
    return x % 2 == 0 ? RGBA8{255, 255, 255, 255} : RGBA8{0, 0, 0, 255};
  });
  document.resizeImage(4, 6);
  ASSERT_EQ(document.width(), 4);
  // Each new column covers one white and one black old column, so the mean is 127.5. The tolerance
  // of 2 leaves room for the filter and for rounding, while alpha must stay exactly opaque.
  for (int x = 0; x < 4; ++x) {
    const RGBA8 p = document.activeLayer().pixel(x, 3);
    EXPECT_NEAR(p[0], 128, 2) << x;
    EXPECT_EQ(p[3], 255) << x;
  }
  EXPECT_EQ(document.takeDirtyTiles(), std::vector<int>{0});
  // Enlarging a uniform picture keeps it uniform, edges included.
  OmbrelDocument uniform(5, 5);
  writePattern(uniform.activeLayer(), [](int, int) { return RGBA8{40, 80, 120, 255}; });
  uniform.resizeImage(13, 9);
  for (const RGBA8& p : pixelsOf(uniform.activeLayer())) ASSERT_EQ(p, (RGBA8{40, 80, 120, 255}));
  // A side below 1 keeps one pixel.
  uniform.resizeImage(0, -4);
  EXPECT_EQ(uniform.width(), 1);
  EXPECT_EQ(uniform.height(), 1);
  EXPECT_EQ(uniform.activeLayer().pixel(0, 0), (RGBA8{40, 80, 120, 255}));
}

TEST(ReshapeTest, SizesBeyondTheLimitsChangeNothing) {
  auto document = fixture();
  const OmbrelDocument::State before = document->captureState();
  // Both calls must throw before they touch the document, which the single state comparison after
  // them confirms for the pair.
  EXPECT_THROW(document->resizeCanvas(int64_t{1} << 21, 10, 0, 0), PixelSizeError);
  EXPECT_THROW(document->resizeImage(40'000, 40'000), PixelSizeError);
  EXPECT_EQ(document->captureState(), before);
  // An anchor that is not a number keeps the edge; an infinite one pushes the picture away.
  document->resizeCanvas(310, 270, NAN, NAN);
  EXPECT_EQ(document->layers()[0]->pixel(5, 0), marked(5, 0));
  // The canvas grows from 310 to 320 here, so there is a positive difference for the infinite
  // anchor to multiply.
  document->resizeCanvas(320, 280, INFINITY, 0);
  EXPECT_TRUE(document->layers()[0]->isEmpty());
  // The most negative width is a side below 1.
  document->resizeCanvas(INT64_MIN, 10, 0.5, 0.5);
  // INT64_MIN minus the current width of 320 does not fit in 64 bits, so the side has to be raised
  // to 1 before such a difference is taken.
  EXPECT_EQ(document->width(), 1);
}

}  // namespace
}  // namespace lumatel
