/*
 * Runs turns, flips, crops and size changes on documents and checks where the content ends up and
 * what bookkeeping follows. Most tests start from a document of marker pixels whose colours and
 * mask values identify them, with everything selected and no dirty tiles, so a lost selection or a
 * newly dirtied tile shows. Exact moves are checked marker by marker; other tests cover versions,
 * fingerprints, refused sizes, the settings of text, shape and fill layers, and the rasterizing of
 * vector layers. The last two look at masks on a grown canvas and at averaging when an image
 * shrinks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "engine/core/PixelLimits.h"
#include "engine/document/tests/RendererFixture.h"

namespace lumatel {
namespace {

// The sides differ, so a turn that fails to swap them is noticed, and the width takes in the tile
// edge between columns 255 and 256.
constexpr int kWidth = 300, kHeight = 200;

struct Marker {
  int x, y;
};
// Corners, the edges of the first tile and points inside: every pixel a move could misplace.
const Marker kMarkers[] = {{0, 0},     {299, 0}, {0, 199},   {299, 199},     {10, 20},
                           {150, 100}, {255, 3}, {256, 196}, {44, 255 - 100}};

// For the nine markers the channels stay within 20 to 250 without wrapping, and each index gives
// another colour, so two markers that change places are caught.
RGBA8 markerColour(int i) {
  return {static_cast<std::uint8_t>(20 + i), static_cast<std::uint8_t>(100 + i * 7),
          static_cast<std::uint8_t>(250 - i * 3), 255};
}
// Runs from 60 to 196 in steps of 17. It is never 0, so a mask marker also counts as a visible
// pixel.
std::uint8_t markerHidden(int i) { return static_cast<std::uint8_t>(60 + i * 17); }

// Colours and mask values sit at the same positions, so one mapping predicts both. A mask value is
// written to all four channels and read back through alpha.
TileSet markers(const TileGrid& grid, bool mask) {
  TileSet set(grid);
  for (int i = 0; i < static_cast<int>(std::size(kMarkers)); ++i) {
    const std::uint8_t h = markerHidden(i);
    set.setPixel(kMarkers[i].x, kMarkers[i].y, mask ? RGBA8{h, h, h, h} : markerColour(i));
  }
  return set;
}

// A pixel layer and, inside a group, another one, both with marker pixels and masks; an
// adjustment layer; and with `vector`, a text and a shape layer.
std::unique_ptr<LumatelDocument> markedDocument(bool vector = false) {
  const TileGrid grid(kWidth, kHeight);
  LumatelLayer pixels = pixelLayerOf("P", markers(grid, false));
  pixels.mask = markers(grid, true);
  // The child starts as a copy with the same pixels and mask, and needs its own id to be a
  // separate layer.
  LumatelLayer child = pixels;
  child.id = Uuid::random();
  std::vector<LumatelLayer> layers{pixels, groupLayerOf({child}),
                                   adjustmentLayerOf(AdjustmentSpec(AdjustmentType::levels))};
  if (vector) {
    LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
    text.text = TextSpec("Qaro");
    layers.push_back(text);
    LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
    shape.shape = ShapeSpec(ShapeKind::ellipse);
    layers.push_back(shape);
  }
  auto document =
      std::make_unique<LumatelDocument>(kWidth, kHeight, 72, std::move(layers), std::nullopt);
  // A selection is set so that tests can tell whether an operation drops or keeps it.
  document->selectAll();
  // Taking the dirty tiles empties the set, so whatever is in it later was put there by the
  // operation under test.
  document->takeDirtyTiles();
  return document;
}

// Walks the set's own grid, so it also works after the canvas has changed size. Compared with the
// number of markers expected, it reveals stray or doubled pixels.
int visiblePixels(const TileSet& set) {
  int n = 0;
  for (int y = 0; y < set.grid().height(); ++y) {
    for (int x = 0; x < set.grid().width(); ++x) n += set.alpha(x, y) != 0;
  }
  return n;
}

TEST(CanvasGeometryTest, ExactMovesLandEveryPixelAndMaskValue) {
  using Where = std::function<Marker(Marker)>;
  // The mapping gives the place where an old pixel should land; a result outside width and height
  // means the pixel is cut off.
  struct Case {
    const char* name;
    std::function<void(LumatelDocument&)> operation;
    int width, height;
    Where to;
  };
  const int w = kWidth, h = kHeight;
  const Case cases[] = {
      {"one quarter turn", [](auto& d) { d.rotate(1); }, h, w,
       [=](Marker m) {
         // A quarter turn takes (10, 20) to (199 - 20, 10) = (179, 10).
         return Marker{h - 1 - m.y, m.x};
       }},
      {"a half turn", [](auto& d) { d.rotate(2); }, w, h,
       [=](Marker m) {
         return Marker{w - 1 - m.x, h - 1 - m.y};
       }},
      {"minus one turn", [](auto& d) { d.rotate(-1); }, h, w,
       [=](Marker m) {
         // Turning the other way takes (10, 20) to (20, 299 - 10) = (20, 289).
         return Marker{m.y, w - 1 - m.x};
       }},
      {"seven turns", [](auto& d) { d.rotate(7); }, h, w,
       [=](Marker m) {
         // Seven turns leave a remainder of 3 after full circles, which is the same as one turn
         // back.
         return Marker{m.y, w - 1 - m.x};
       }},
      {"a horizontal flip", [](auto& d) { d.flip(true); }, w, h,
       [=](Marker m) {
         return Marker{w - 1 - m.x, m.y};
       }},
      {"a vertical flip", [](auto& d) { d.flip(false); }, w, h,
       [=](Marker m) {
         return Marker{m.x, h - 1 - m.y};
       }},
      {"a crop",
       [](auto& d) {
         // The arguments are x, y, width and height. Three markers survive, and (10, 20) becomes
         // the new origin.
         d.crop({10, 20, 250, 170});
       },
       250, 170,
       [](Marker m) {
         return Marker{m.x - 10, m.y - 20};
       }},
      {"a crop reaching past the canvas",
       [](auto& d) {
         // The crop is cut to the canvas: columns 0 to 299 and rows 150 to 199 remain, hence 300 x
         // 50 and no shift in x.
         d.crop({-50, 150, 1000, 1000});
       },
       w, 50,
       [](Marker m) {
         return Marker{m.x, m.y - 150};
       }},
      {"a wider canvas anchored right", [](auto& d) { d.resizeCanvas(340, 200, 1, 0); }, 340, 200,
       [](Marker m) {
         // An anchor of 1 puts all 40 new columns on the left.
         return Marker{m.x + 40, m.y};
       }},
      {"three more columns, centred", [](auto& d) { d.resizeCanvas(303, 210, 0.5, 0.5); }, 303, 210,
       [](Marker m) {
         // Half of three columns is 1.5, which rounds to a shift of 2; half of the ten new rows is
         // 5.
         return Marker{m.x + 2, m.y + 5};
       }},
      {"three fewer columns, centred", [](auto& d) { d.resizeCanvas(297, 200, 0.5, 0.5); }, 297,
       200,
       [](Marker m) {
         // Here the shift is -1.5 and becomes -2, so halves round away from zero in both
         // directions.
         return Marker{m.x - 2, m.y};
       }},
      {"anchors that are not numbers",
       [](auto& d) {
         // NaN anchors have to act as 0: the picture keeps its place and the new space is added at
         // the right and bottom.
         const double nan = std::numeric_limits<double>::quiet_NaN();
         d.resizeCanvas(310, 220, nan, nan);
       },
       310, 220, [](Marker m) { return m; }},
      {"Image Size to the same size", [](auto& d) { d.resizeImage(kWidth, kHeight); }, w, h,
       [](Marker m) { return m; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owned = markedDocument();
    LumatelDocument& document = *owned;
    c.operation(document);
    // Wrong sides end the test here, before pixels are looked up at places that depend on them.
    ASSERT_EQ(document.width(), c.width);
    ASSERT_EQ(document.height(), c.height);
    // The layers are fetched after the operation, and the child inside the group must have moved
    // just like the top layer.
    for (const LumatelLayer* layer : {&document.layers()[0], &document.layers()[1].children[0]}) {
      int inside = 0;
      for (int i = 0; i < static_cast<int>(std::size(kMarkers)); ++i) {
        const Marker m = c.to(kMarkers[i]);
        // Markers moved off the canvas are not looked up, but they stay out of the count, so the
        // totals below still prove that they are gone.
        if (m.x < 0 || m.y < 0 || m.x >= c.width || m.y >= c.height) continue;
        ++inside;
        EXPECT_EQ(layer->pixels->pixel(m.x, m.y), markerColour(i)) << "marker " << i;
        EXPECT_EQ(layer->mask->alpha(m.x, m.y), markerHidden(i)) << "marker " << i;
      }
      EXPECT_EQ(visiblePixels(*layer->pixels), inside);
      EXPECT_EQ(visiblePixels(*layer->mask), inside);
    }
  }
}

// Exact moves lose nothing, so undoing them must give the same content. The fingerprint has to
// leave out versions and the selection, because each turn raises the former and clears the latter.
TEST(CanvasGeometryTest, FourTurnsAndTwoFlipsRestoreEveryFingerprint) {
  const auto owned = markedDocument();
  LumatelDocument& document = *owned;
  const std::uint64_t start = document.fingerprint();
  for (int turn = 0; turn < 4; ++turn) document.rotate(1);
  EXPECT_EQ(document.fingerprint(), start);
  for (bool horizontal : {true, false}) {
    document.flip(horizontal);
    // Guards against a fingerprint that does not react to content at all, which would pass the
    // other checks.
    EXPECT_NE(document.fingerprint(), start);
    document.flip(horizontal);
    EXPECT_EQ(document.fingerprint(), start);
  }
}

// An operation that leaves the size as it was still counts as a rebuild here: it must clear the
// selection, dirty every tile and raise the versions.
TEST(CanvasGeometryTest, RebuildsReplaceGridSelectionDirtyTilesAndVersions) {
  struct Case {
    const char* name;
    std::function<void(LumatelDocument&)> operation;
    int bump;  // the rise of every layer's version
  };
  const Case cases[] = {
      {"Image Size", [](auto& d) { d.resizeImage(150, 100); }, 1},
      {"Image Size to the same size", [](auto& d) { d.resizeImage(kWidth, kHeight); }, 1},
      {"Canvas Size to the same size", [](auto& d) { d.resizeCanvas(kWidth, kHeight, 0, 0); }, 1},
      {"a crop to the whole canvas",
       [](auto& d) {
         d.crop({0, 0, kWidth, kHeight});
       },
       1},
      {"a rotation", [](auto& d) { d.rotate(3); }, 1},
      {"a flip", [](auto& d) { d.flip(true); }, 1},
      {"sides below 1", [](auto& d) { d.resizeCanvas(-4, 0, 0.5, 0.5); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owned = markedDocument();
    LumatelDocument& document = *owned;
    int gridChanges = 0;
    document.setOnGridChange([&] { ++gridChanges; });
    std::vector<int> versions;
    // The flat list includes layers inside groups. Versions are compared by index later, so the
    // order of the list has to survive the operation.
    for (const LumatelLayer& layer : document.allLayers()) versions.push_back(layer.version);
    c.operation(document);
    // One operation reports one grid change, even when the new grid equals the old one.
    EXPECT_EQ(gridChanges, 1);
    EXPECT_FALSE(document.selection());
    // Counted on the new grid, since tile numbers of the old one mean nothing after a rebuild.
    EXPECT_EQ(document.dirtyTiles().size(), static_cast<std::size_t>(document.grid().count()));
    const std::vector<LumatelLayer> after = document.allLayers();
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].version, versions[i] + c.bump) << after[i].name;
      // Layers without pixels pass; those that have them must have moved to the document's new
      // grid.
      EXPECT_TRUE(!after[i].pixels || after[i].pixels->grid() == document.grid());
      EXPECT_TRUE(!after[i].mask || after[i].mask->grid() == document.grid());
    }
  }
  const auto owned = markedDocument();
  LumatelDocument& tiny = *owned;
  tiny.resizeCanvas(-4, 0, 0.5, 0.5);
  // Sides of -4 and 0 are both raised to 1.
  EXPECT_EQ(tiny.grid(), TileGrid(1, 1));
}

// Unlike a change to the same size, these calls must return without any trace: no callback, no
// dirty tile, no new version and the selection kept.
TEST(CanvasGeometryTest, NothingToDoChangesNothingAtAll) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    std::function<void(LumatelDocument&)> operation;
  };
  // Turn counts divisible by 4 do nothing, and that includes the most negative 64-bit number,
  // -2^63, which cannot be negated in its own type.
  const Case cases[] = {
      {"rotate 0", [](auto& d) { d.rotate(0); }},
      {"rotate 4", [](auto& d) { d.rotate(4); }},
      {"rotate -8", [](auto& d) { d.rotate(-8); }},
      {"rotate by the most negative count", [=](auto& d) { d.rotate(least); }},
      {"a crop outside the canvas",
       [](auto& d) {
         // Column 300 is one past the last, so the rectangle only touches the canvas and shares no
         // pixel with it.
         d.crop({300, 0, 50, 50});
       }},
      {"a crop of no width",
       [](auto& d) {
         d.crop({10, 10, 0, 50});
       }},
      {"a crop whose edges overflow",
       [=](auto& d) {
         // Origin plus size comes to -1 on both axes, so the rectangle ends before column 0 and
         // row 0.
         d.crop({least, least, most, most});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text and shape layers are included so that a call with nothing to do is also caught if it
    // rasterizes them.
    const auto owned = markedDocument(true);
    LumatelDocument& document = *owned;
    int gridChanges = 0;
    document.setOnGridChange([&] { ++gridChanges; });
    const std::uint64_t fingerprint = document.fingerprint();
    const SelectionPtr selection = document.selection();
    std::vector<int> versions;
    for (const LumatelLayer& layer : document.allLayers()) versions.push_back(layer.version);
    c.operation(document);
    EXPECT_EQ(document.fingerprint(), fingerprint);
    EXPECT_EQ(document.selection(), selection);
    EXPECT_TRUE(document.dirtyTiles().empty());
    EXPECT_EQ(gridChanges, 0);
    std::vector<int> now;
    for (const LumatelLayer& layer : document.allLayers()) now.push_back(layer.version);
    EXPECT_EQ(now, versions);
  }
}

TEST(CanvasGeometryTest, SizesBeyondTheLimitsAreRefusedBeforeAnythingChanges) {
  const auto owned = markedDocument();
  LumatelDocument& document = *owned;
  const std::uint64_t fingerprint = document.fingerprint();
  EXPECT_THROW(document.resizeImage(kMaxPixelSide + 1, 10), PixelSizeError);
  // Each side alone is at the limit and not over it, so this one has to be refused for its area.
  EXPECT_THROW(document.resizeCanvas(kMaxPixelSide, kMaxPixelSide, 0, 0), PixelSizeError);
  EXPECT_EQ(document.fingerprint(), fingerprint);
  EXPECT_TRUE(document.selection());
  // Version and selection need checks of their own, because the fingerprint does not cover them.
  EXPECT_EQ(document.layers()[0].version, 0);

  // Anchors far beyond the canvas move the whole picture off it.
  document.resizeCanvas(kWidth + 1, kHeight + 1, 1e300, -1e300);
  // One extra column times 1e300 fits no integer type, so the shift must not wrap round to a place
  // on the canvas.
  EXPECT_TRUE(document.layers()[0].pixels->isEmpty());
}

TEST(CanvasGeometryTest, TextShapeAndFillSettingsFollowThePicture) {
  // The cases fill these by position, so the order here must match the rows of numbers below.
  struct Expected {
    double textSize, tracking, textX, textY, boxWidth;
    double shapeX, shapeY, shapeW, shapeH, corner, stroke;
    double fillScale;
  };
  struct Case {
    const char* name;
    std::function<void(LumatelDocument&)> operation;
    Expected expected;
  };
  // Scaling to 200 x 80 doubles x and leaves y. Positions and box sides follow their own axis,
  // while sizes without a direction take the mean factor 1.5: text 72 becomes 108 and a corner of
  // 16 becomes 24. Canvas changes only shift: centring in 140 columns adds 20 to x.
  const Case cases[] = {
      {"Image Size x 2",
       [](auto& d) { d.resizeImage(200, 160); },
       {144, 4, 80, 60, 200, 100, 40, 120, 160, 32, 8, 64}},
      {"Image Size to 200 x 80",
       [](auto& d) { d.resizeImage(200, 80); },
       {108, 3, 80, 30, 200, 100, 20, 120, 80, 24, 6, 48}},
      {"Canvas Size centred",
       [](auto& d) { d.resizeCanvas(140, 80, 0.5, 0.5); },
       {72, 2, 60, 30, 100, 70, 20, 60, 80, 16, 4, 32}},
      {"a crop",
       [](auto& d) {
         d.crop({10, 20, 50, 40});
       },
       {72, 2, 30, 10, 100, 40, 0, 60, 80, 16, 4, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LumatelDocument document(100, 80);
    TextSpec text("Qaro");
    text.tracking = 2;
    text.x = 40;
    text.y = 30;
    text.boxWidth = 100;
    const Uuid textID = document.addText(text);
    ShapeSpec shape(ShapeKind::roundedRectangle);
    shape.x = 50;
    shape.y = 20;
    shape.w = 60;
    shape.h = 80;
    const Uuid shapeID = document.addShape(shape);
    const Uuid fillID = document.addFill(FillSpec(FillKind::pattern));
    c.operation(document);
    const Expected& e = c.expected;
    // Layers are looked up by id after the operation, so the check reads the document's current
    // settings.
    const TextSpec t = *document.layer(textID)->text;
    EXPECT_DOUBLE_EQ(t.size, e.textSize);
    EXPECT_DOUBLE_EQ(t.tracking, e.tracking);
    EXPECT_DOUBLE_EQ(t.x, e.textX);
    EXPECT_DOUBLE_EQ(t.y, e.textY);
    EXPECT_DOUBLE_EQ(t.boxWidth, e.boxWidth);
    EXPECT_DOUBLE_EQ(t.rotation, 0);
    const ShapeSpec s = *document.layer(shapeID)->shape;
    EXPECT_DOUBLE_EQ(s.x, e.shapeX);
    EXPECT_DOUBLE_EQ(s.y, e.shapeY);
    EXPECT_DOUBLE_EQ(s.w, e.shapeW);
    EXPECT_DOUBLE_EQ(s.h, e.shapeH);
    EXPECT_DOUBLE_EQ(s.cornerRadius, e.corner);
    EXPECT_DOUBLE_EQ(s.strokeWidth, e.stroke);
    EXPECT_DOUBLE_EQ(document.layer(fillID)->fill->scale, e.fillScale);
  }
}

TEST(CanvasGeometryTest, TurnsAndFlipsRasterizeVectorLayersFirst) {
  for (bool turn : {true, false}) {
    const auto owned = markedDocument(true);
    LumatelDocument& document = *owned;
    const std::vector<LumatelLayer> before = document.allLayers();
    turn ? document.rotate(1) : document.flip(false);
    const std::vector<LumatelLayer> after = document.allLayers();
    // Rasterizing replaces a layer in place, so both lists can be walked with one index.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_FALSE(after[i].isVector()) << after[i].name;
      // The rasterized layers took the bump of their rasterization too.
      EXPECT_EQ(after[i].version, before[i].version + (before[i].isVector() ? 2 : 1));
    }
  }
}

// The shape's pixels and shadow are rasterized as they were and then turned exactly, so the
// turned picture is the old one turned (to the rounding of the rasterized bytes).
TEST(CanvasGeometryTest, AShapeWithAShadowKeepsItThroughATurn) {
  LumatelDocument document(300, 200, 72, OmbrelColor{1, 1, 1, 1});
  ShapeSpec spec(ShapeKind::star);
  spec.x = 60;
  spec.y = 40;
  const Uuid id = document.addShape(spec);
  // Shadow and half fill opacity are set as live settings, so the turn has to carry both into the
  // rasterized result.
  document.update(id, true, [](LumatelLayer& layer) {
    layer.effects.shadowOn = true;
    layer.fillOpacity = 0.5;
  });
  const RGBABuffer before = LumatelRenderer::flatten(document);
  document.rotate(1);
  ASSERT_EQ(document.layer(id)->kind, LumatelLayerKind::pixel);
  const RGBABuffer after = LumatelRenderer::flatten(document);
  int most = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      // The same mapping as one quarter turn of a picture 200 high: x becomes 199 - y and y
      // becomes x.
      const RGBA8 old = before.pixel(x, y), turned = after.pixel(199 - y, x);
      for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(old[c] - turned[c]));
    }
  }
  EXPECT_LE(most, 1);
  // The shadow is there: grey on white beside the blue star.
  bool grey = false;
  for (int y = 0; y < 200 && !grey; ++y) {
    for (int x = 0; x < 300 && !grey; ++x) {
      const RGBA8 p = after.pixel(x, y);
      grey = p[0] == p[2] && p[0] < 200;
    }
  }
  EXPECT_TRUE(grey);
}

TEST(CanvasGeometryTest, AMaskHidesOnlyTheOldAreaAfterTheCanvasGrows) {
  LumatelDocument document(100, 80);
  const Uuid id = document.layers()[0].id;
  document.update(id, false, [](LumatelLayer& layer) {
    // Made at the old canvas size and filled with 255, so it hides the entire layer before the
    // canvas grows.
    layer.mask = TileSet(TileGrid(100, 80));
    layer.mask->fillAll({255, 255, 255, 255});
  });
  // Anchors of 0 keep the old picture at the top left, so columns 100 to 139 and rows 80 to 99 are
  // new.
  document.resizeCanvas(140, 100, 0, 0);
  const TileSet& mask = *document.layers()[0].mask;
  EXPECT_EQ(mask.alpha(99, 79), 255);
  // New mask area holds 0, which hides nothing; the pixel below the old area is checked in the
  // same way.
  EXPECT_EQ(mask.alpha(100, 10), 0);
  EXPECT_EQ(mask.alpha(10, 80), 0);
}

TEST(CanvasGeometryTest, ShrinkingAveragesTheAreaOfEachNewPixel) {
  // One white pixel in each black block of 4 x 4: sampling at the blocks' centres would see
  // only black.
  RGBABuffer dots(96, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) {
      // One pixel in 16 is white, so the mean of a block is 255 / 16, about 16.
      const std::uint8_t v = x % 4 == 0 && y % 4 == 0 ? 255 : 0;
      const RGBA8 p{v, v, v, 255};
      std::copy(p.begin(), p.end(), dots.row(y) + x * 4);
    }
  }
  LumatelDocument document(dots, 72, "Dots");
  document.resizeImage(24, 16);
  // Pixel (12, 8) covers source columns 48 to 51 and rows 32 to 35, which is one whole block.
  const RGBA8 p = document.layers()[0].pixels->pixel(12, 8);
  // The margin of 6 leaves room for different averaging filters, yet still excludes the 0 that
  // point sampling would give.
  EXPECT_NEAR(p[0], 16, 6);
  EXPECT_EQ(p[3], 255);
}

}  // namespace
}  // namespace lumatel
