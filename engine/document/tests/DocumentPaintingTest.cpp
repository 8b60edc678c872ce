// Painting, fills, the paint bucket, clears and gradients on a layer's pixels or mask: layers
// without an editable raster left alone, the luminance rule on masks, selections limiting and
// weighting the paint, dirty tiles, the one version step, bad numbers bounded, and undo.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/tests/LayerEditFixture.h"

namespace lumatel {
namespace {

using namespace edittest;
using bridgetest::across;
using bridgetest::kSide;
using bridgetest::leftHalfCovered;
using bridgetest::referenceStroke;
using bridgetest::testBrush;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const RGBA8 kRed{255, 0, 0, 255};
const RGBA8 kBlue{0, 0, 255, 255};
const RGBA8 kWhite{255, 255, 255, 255};
const RGBA8 kBlack{0, 0, 0, 255};
// Four zero bytes are also what a pixel of a missing tile reads as, so this stands for both
// unpainted pixels and unmasked mask pixels.
const RGBA8 kClear{0, 0, 0, 0};

// A colour with its fields set as they come, unbounded (the constructor would clamp them).
OmbrelColor rawColor(double r, double g, double b, double a) {
  OmbrelColor color;
  color.r = r, color.g = g, color.b = b, color.a = a;
  return color;
}

// Equal channels make the luminance equal to v, so the mask cases can name a luminance directly.
OmbrelColor grey(double v) { return {v, v, v, 1}; }

// One call of each of the five operations; bucket and gradient paint the pixels whatever the
// flag says. Returns the stroke's rectangle, (0, 0, 0, 0) for the others.
struct Operation {
  const char* name;
  // Tests skip the mask run of an operation where this is false; running it would just repeat the
  // one on the pixels.
  bool takesMask;
  std::function<IRect(LumatelDocument&, const Uuid&, bool)> run;
};

// The list is built once and shared by the tests. The functions capture nothing and get their
// document and layer as arguments, so they can be run on any number of documents.
const std::vector<Operation>& fiveOperations() {
  static const std::vector<Operation> operations = {
      {"paintStroke", true,
       [](LumatelDocument& d, const Uuid& id, bool mask) {
         // The points run along y = 100 from x = 40 to x = 200.
         return d.paintStroke(across(100, 40, 200), testBrush(BrushKind::paint), OmbrelColor::black,
                              id, mask);
       }},
      {"fill", true,
       [](LumatelDocument& d, const Uuid& id, bool mask) {
         d.fill(id, mask, {0.9, 0.1, 0.1, 1}, 1);
         return IRect::zero;
       }},
      {"bucket", false,
       [](LumatelDocument& d, const Uuid& id, bool) {
         d.bucket(id, 200, 100, {0.1, 0.2, 0.9, 1}, 32, true);
         return IRect::zero;
       }},
      {"clear", true,
       [](LumatelDocument& d, const Uuid& id, bool mask) {
         d.clear(id, mask);
         return IRect::zero;
       }},
      {"gradient", false,
       [](LumatelDocument& d, const Uuid& id, bool) {
         d.gradient(id, {0, 0}, {kSide, 0}, GradientKind::linear, OmbrelColor::black,
                    OmbrelColor::white, 1);
         return IRect::zero;
       }},
  };
  return operations;
}

// One entry per layer lets a test notice a version step on the wrong layer, not just on the one it
// asked for.
std::vector<int> versionsOf(const LumatelDocument& document) {
  std::vector<int> versions;
  for (const LumatelLayer& layer : document.allLayers()) versions.push_back(layer.version);
  return versions;
}

// Each operation meets every case that fits it on a freshly built document, so a change that
// slipped through in one case cannot hide another. Apart from the version and fingerprint, the
// stroke's returned rectangle must be empty as well.
TEST(DocumentPainting, LayersWithoutAnEditableRasterAreLeftAlone) {
  struct Case {
    const char* name;
    const char* layer;  // "" for an id that no layer has
    bool mask;
  };
  const Case cases[] = {
      {"unknown id", "", false},           {"unknown id, mask", "", true},
      {"locked, pixels", "Locked", false}, {"locked, mask", "Locked", true},
      {"text pixels", "Text", false},      {"missing mask", "Plain", true},
  };
  for (const Operation& operation : fiveOperations()) {
    for (const Case& c : cases) {
      if (c.mask && !operation.takesMask) continue;
      SCOPED_TRACE(std::string(operation.name) + ", " + c.name);
      const TileGrid grid(kSide, kSide);
      // This layer has both pixels and a mask, so the lock is the sole reason to refuse either of
      // them.
      LumatelLayer locked = pixelLayerOf("Locked", leftHalfCovered(grid));
      locked.isLocked = true;
      locked.mask = leftHalfCovered(grid);
      // The text layer carries a raster too, which makes its kind the reason for the refusal and
      // not missing pixels.
      LumatelLayer text = namedLayer("Text", LumatelLayerKind::text);
      text.pixels = leftHalfCovered(grid);
      const auto document = documentOf(layersOf(std::move(locked), std::move(text),
                                                pixelLayerOf("Plain", leftHalfCovered(grid))));
      std::map<std::string, Uuid> ids;
      collectIDsByName(document->layers(), ids);
      // The first character of an empty name is the terminating zero, which selects the random id.
      // Other names must exist in the map, as `at` throws if they do not.
      const Uuid id = *c.layer ? ids.at(c.layer) : Uuid::random();
      const std::uint64_t before = document->fingerprint();
      const std::vector<int> versions = versionsOf(*document);

      EXPECT_EQ(operation.run(*document, id, c.mask), IRect::zero);
      EXPECT_EQ(document->fingerprint(), before);
      EXPECT_EQ(versionsOf(*document), versions);
      EXPECT_TRUE(document->dirtyTiles().empty());
    }
  }
}

// The painting engine's host holds the document it paints, so the document must be shared.
TEST(DocumentPainting, ADocumentNotHeldSharedIsRefusedBeforeAnythingChanges) {
  // A plain local object has no shared owner, so asking it for a shared pointer to itself throws
  // std::bad_weak_ptr.
  LumatelDocument document(kSide, kSide, 72, OmbrelColor::white);
  const Uuid id = document.layers().front().id;
  const std::uint64_t before = document.fingerprint();
  // Clears whatever making the document marked dirty, so that the check in the loop sees just what
  // an operation adds.
  document.takeDirtyTiles();
  for (const Operation& operation : fiveOperations()) {
    SCOPED_TRACE(operation.name);
    EXPECT_THROW(operation.run(document, id, false), std::bad_weak_ptr);
    // These checks run after each throw, so the exception has to come before the layer's raster,
    // its version or the dirty tiles are touched. Fill, clear and the others are held to this as
    // much as the stroke.
    EXPECT_EQ(document.fingerprint(), before);
    EXPECT_EQ(document.layers().front().version, 0);
    EXPECT_TRUE(document.dirtyTiles().empty());
  }
}

TEST(DocumentPainting, AWholeStrokeRepeatsForTheSamePointsAndRaisesTheVersionOnce) {
  const TileGrid grid(kSide, kSide);
  // Two layers with equal, empty rasters receive the same stroke, so a difference between them
  // could come only from the stroke itself.
  const auto document =
      documentOf(layersOf(pixelLayerOf("A", TileSet(grid)), pixelLayerOf("B", TileSet(grid))));
  const Uuid a = document->layers()[0].id, b = document->layers()[1].id;
  // Scatter and jitter draw from the stroke's generator, so only a fixed seed repeats them.
  BrushSettings brush = testBrush(BrushKind::paint);
  brush.scatter = 1;
  brush.sizeJitter = 0.5;
  const std::vector<StrokePoint> points = across(60, 40, 150);
  const OmbrelColor color(0.2, 0.6, 0.3, 1);

  const IRect dirty = document->paintStroke(points, brush, color, a, false);
  EXPECT_FALSE(dirty.isEmpty());
  // Taking the tiles here also empties the list before the second stroke.
  EXPECT_EQ(document->takeDirtyTiles(), grid.tiles(dirty)) << "only the touched tiles";
  EXPECT_EQ(document->paintStroke(points, brush, color, b, false), dirty);
  const TileSet& painted = *recordOf(*document, a).pixels;
  EXPECT_EQ(painted.fingerprint(), recordOf(*document, b).pixels->fingerprint());
  // The last argument is the seed. The document's strokes must match the reference for seed 1, and
  // the check with seed 2 proves that the brush really draws random numbers, without which the
  // equal results above would show little.
  EXPECT_EQ(painted.fingerprint(),
            referenceStroke(TileSet(grid), points, brush, color, 1).fingerprint());
  EXPECT_NE(painted.fingerprint(),
            referenceStroke(TileSet(grid), points, brush, color, 2).fingerprint());
  // The stroke has many points but counts as one edit, so each layer stands at version 1.
  EXPECT_EQ(recordOf(*document, a).version, 1);
  EXPECT_EQ(recordOf(*document, b).version, 1);

  struct Case {
    const char* name;
    std::vector<StrokePoint> points;
  };
  // Each bad point has just one coordinate that is not finite, which must be enough to leave the
  // whole point out.
  const Case nothingPainted[] = {
      {"no points", {}},
      {"no finite point", {{kNaN, 40}, {kInfinity, 60}, {100, -kInfinity}}},
  };
  for (const Case& c : nothingPainted) {
    SCOPED_TRACE(c.name);
    document->takeDirtyTiles();
    const std::uint64_t before = painted.fingerprint();
    EXPECT_EQ(document->paintStroke(c.points, brush, color, a, false), IRect::zero);
    EXPECT_EQ(recordOf(*document, a).pixels->fingerprint(), before);
    EXPECT_TRUE(document->dirtyTiles().empty());
  }
  // An empty list stores nothing; points that paint nothing still end and store the stroke.
  EXPECT_EQ(recordOf(*document, a).version, 2);
}

// The stroke runs along y = 100; its centre (120, 100) is painted at the stroke's full strength.
TEST(DocumentPainting, StrokesOnAMaskHideOrRevealByTheColoursLuminance) {
  struct Case {
    const char* name;
    OmbrelColor color;
    std::uint8_t startHidden;
    int centreHidden;  // -1: the mask is left exactly as it was
  };
  // The distance of the luminance from 0.5 sets both direction and strength. Black and white act
  // at full strength, 0.5 does nothing, and 0.4 hides at (0.5 - 0.4) x 2 = 0.2, which is 0.2 x 255
  // = 51.
  const Case cases[] = {
      {"black hides", OmbrelColor::black, 0, 255},
      {"white reveals", OmbrelColor::white, 255, 0},
      {"middle grey on a clear mask", grey(0.5), 0, -1},
      {"middle grey on a hiding mask", grey(0.5), 255, -1},
      {"0.4 grey hides at a fifth of the brush", grey(0.4), 0, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    LumatelLayer layer = pixelLayerOf("Red", solid(grid, kRed));
    // Mask pixels hold the hidden amount in all four bytes, so the start value is repeated for
    // each.
    layer.mask = solid(grid, {c.startHidden, c.startHidden, c.startHidden, c.startHidden});
    const Uuid id = layer.id;
    const auto document = documentOf(layersOf(std::move(layer)));
    const std::uint64_t maskBefore = recordOf(*document, id).mask->fingerprint();

    document->paintStroke(across(100, 40, 200), testBrush(BrushKind::paint), c.color, id, true);
    const LumatelLayer& record = recordOf(*document, id);
    if (c.centreHidden < 0) {
      // Middle grey has no strength either way, so the mask must match exactly, without the
      // tolerance of 1 that the other cases allow for rounding.
      EXPECT_EQ(record.mask->fingerprint(), maskBefore);
    } else {
      EXPECT_NEAR(record.mask->alpha(120, 100), c.centreHidden, 1);
    }
    EXPECT_EQ(record.mask->alpha(120, 250), c.startHidden) << "away from the stroke";
    // Painting the mask must not reach the layer's pixels.
    EXPECT_EQ(record.pixels->fingerprint(), solid(grid, kRed).fingerprint());
    // The version rises even for middle grey, which leaves the mask unchanged: a stroke with
    // finite points is stored whatever it did.
    EXPECT_EQ(record.version, 1);
  }
}

TEST(DocumentPainting, FillsPaintTheSelectionWeightedByItsCoverage) {
  struct Case {
    const char* name;
    RGBA8 start;
    SelectionPtr selection;
  };
  const IRect box{40, 30, 180, 200};
  // The soft case starts from clear pixels, since there the result equals the coverage and can be
  // checked exactly. The hard ones start from blue, so an unselected pixel can be told from one
  // that was filled.
  const Case cases[] = {
      {"no selection", kBlue, nullptr},
      {"rectangle", kBlue, rectSelection(kSide, kSide, box)},
      {"feathered", kClear, featheredSelection(kSide, kSide, box, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    const auto document = documentOf(layersOf(pixelLayerOf("Layer", solid(grid, c.start))));
    const Uuid id = document->layers().front().id;
    document->setSelection(c.selection);

    document->fill(id, false, OmbrelColor::white, 1);
    const TileSet& pixels = *recordOf(*document, id).pixels;
    int partial = 0;
    forEveryPixel(kSide, kSide, [&](int x, int y) {
      // Having no selection means the whole canvas is selected, hence 255.
      const int s = c.selection ? c.selection->value(x, y) : 255;
      partial += s > 0 && s < 255;
      const RGBA8 p = pixels.pixel(x, y);
      // White at coverage s over nothing gives s in all four bytes, because colour is stored
      // multiplied by alpha: coverage 100 leaves (100, 100, 100, 100). Comparing the colour bytes
      // with the pixel's own alpha and the alpha with s checks both.
      if (c.start == kClear) return p == RGBA8{p[3], p[3], p[3], static_cast<std::uint8_t>(s)};
      // On blue just the two ends are checked; a partly covered pixel would be accepted with any
      // value, but the rectangle has none.
      return s == 0 ? p == c.start : (s == 255 ? p == kWhite : true);
    });
    if (c.start == kClear) {
      // If the feathered selection had a hard edge, the exact check above would pass without
      // testing any partial coverage.
      EXPECT_GT(partial, 0) << "the edge is soft";
    }
    EXPECT_EQ(recordOf(*document, id).version, 1);
    // The version rises once and the whole canvas is dirty, even though the box ends at x = 219
    // and y = 229.
    EXPECT_EQ(static_cast<int>(document->takeDirtyTiles().size()), grid.count());
  }
}

TEST(DocumentPainting, FillsOnAMaskRevealWhenLightAndHideWhenDark) {
  struct Case {
    const char* name;
    OmbrelColor color;
    double opacity;
    std::uint8_t startHidden;
    bool selectLeftHalf;
    // The -1 stands for a mask that no longer holds a tile, which is stricter than one whose tiles
    // are all zero.
    int hiddenInside;  // in the selection (everywhere without one); -1: every tile dropped
  };
  // A fill does not grade by luminance as the brush does: 0.5 and 0.4 both hide fully and 0.6
  // reveals fully. Opacity counts when hiding, so black at 0.5 over 100 gives 100 + 155 x 0.5 =
  // 177.5, about 178. White at 0.3 without a selection still drops the tiles, so there the opacity
  // does not weaken the reveal.
  const Case cases[] = {
      {"white at 0.3 drops every tile", OmbrelColor::white, 0.3, 200, false, -1},
      {"light grey drops every tile", grey(0.6), 1, 200, false, -1},
      {"black at half opacity goes halfway to hidden", OmbrelColor::black, 0.5, 100, false, 178},
      {"middle grey hides fully", grey(0.5), 1, 0, false, 255},
      {"0.4 grey hides fully", grey(0.4), 1, 0, false, 255},
      {"white reveals only the selection", OmbrelColor::white, 1, 200, true, 0},
      {"black hides only the selection", OmbrelColor::black, 1, 0, true, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    LumatelLayer layer = pixelLayerOf("Layer", solid(grid, kRed));
    const std::uint8_t h = c.startHidden;
    layer.mask = solid(grid, {h, h, h, h});
    const Uuid id = layer.id;
    const auto document = documentOf(layersOf(std::move(layer)));
    // Columns 0 to 149 are selected. The samples below at x = 10 and x = 140 lie inside and the
    // one at x = 200 outside.
    if (c.selectLeftHalf) document->setSelection(rectSelection(kSide, kSide, {0, 0, 150, kSide}));

    document->fill(id, true, c.color, c.opacity);
    const LumatelLayer& record = recordOf(*document, id);
    if (c.hiddenInside < 0) {
      for (const TilePtr& tile : record.mask->tiles()) EXPECT_FALSE(tile);
    } else {
      EXPECT_NEAR(record.mask->alpha(10, 10), c.hiddenInside, 1);
      EXPECT_NEAR(record.mask->alpha(140, 290), c.hiddenInside, 1);
      // With a selection the outside pixel must keep its starting amount. Without one it has to
      // equal the pixel at (10, 10), so the fill is even across the canvas.
      EXPECT_EQ(record.mask->alpha(200, 10), c.selectLeftHalf ? h : record.mask->alpha(10, 10));
    }
    EXPECT_EQ(record.pixels->fingerprint(), solid(grid, kRed).fingerprint());
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(static_cast<int>(document->takeDirtyTiles().size()), grid.count());
  }
}

// White "Layer" with a black square in its first tile, under an opaque green "Cover" that the
// bucket must not sample.
TEST(DocumentPainting, TheBucketFillsTheLayersOwnRegionGrownByAPixel) {
  struct Case {
    const char* name;
    int x, y;
    SelectionPtr selection;
    // The exact tile indices are given because, unlike a fill, the bucket marks just the tiles it
    // painted. The grown square spans 9 to 40 and stays in tile 0.
    std::vector<int> dirty;
  };
  // In the second case columns 0 to 24 are selected, so the click at x = 25 is itself just
  // outside. The region is still found from there and the selection limits only what gets painted.
  const Case cases[] = {
      {"in the square", 25, 25, nullptr, {0}},
      {"in the square, left part selected",
       25,
       25,
       rectSelection(kSide, kSide, {0, 0, 25, kSide}),
       {0}},
      {"off the canvas", -5, 10, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    TileSet pixels = solid(grid, kWhite);
    for (int y = 10; y < 40; ++y) {
      for (int x = 10; x < 40; ++x) pixels.setPixel(x, y, kBlack);
    }
    // If the bucket sampled the picture as seen, the green cover would make it one even region and
    // the fill would not stop at the square.
    const auto document = documentOf(layersOf(
        pixelLayerOf("Layer", pixels), pixelLayerOf("Cover", solid(grid, {0, 255, 0, 255}))));
    const Uuid id = document->layers().front().id;
    document->setSelection(c.selection);

    // With a tolerance of 0 the region is the black square alone, as the white around it differs.
    document->bucket(id, c.x, c.y, OmbrelColor(1, 0, 0, 1), 0, true);
    const LumatelLayer& record = recordOf(*document, id);
    EXPECT_EQ(record.version, 1) << "every click stores the layer";
    // Off the canvas nothing is painted and no tile is dirty, yet the version above has still gone
    // up by one.
    EXPECT_EQ(document->takeDirtyTiles(), c.dirty);
    forEveryPixel(kSide, kSide, [&](int x, int y) {
      const bool square = x >= 10 && x < 40 && y >= 10 && y < 40;
      // One growth step adds the four direct neighbours of the region, not its corners.
      const bool ring = !square && (((x == 9 || x == 40) && y >= 10 && y < 40) ||
                                    ((y == 9 || y == 40) && x >= 10 && x < 40));
      // A negative click position marks the case that paints nothing. Otherwise (9, 20) turns red
      // as part of the ring while the corner (9, 9) stays white, and with the left part selected
      // (30, 20) stays black although it belongs to the region.
      const bool filled = c.x >= 0 && (square || ring) && (!c.selection || x < 25);
      const RGBA8 p = record.pixels->pixel(x, y);
      return filled ? p == kRed : p == (square ? kBlack : kWhite);
    });
  }
}

TEST(DocumentPainting, ClearsFadePixelsOutAndHideTheMaskInTheSelection) {
  struct Case {
    const char* name;
    bool mask;
    SelectionPtr selection;
  };
  const Case cases[] = {
      {"pixels, no selection", false, nullptr},
      {"pixels, feathered selection", false,
       featheredSelection(kSide, kSide, {40, 30, 180, 200}, 6)},
      {"mask, no selection", true, nullptr},
      {"mask, rectangle", true, rectSelection(kSide, kSide, {40, 30, 180, 200})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    LumatelLayer layer = pixelLayerOf("Layer", solid(grid, kWhite));
    // The mask is there but holds no tiles, so it hides nothing. It has to exist, since clearing a
    // missing mask would do nothing.
    layer.mask = TileSet(grid);
    const Uuid id = layer.id;
    const auto document = documentOf(layersOf(std::move(layer)));
    document->setSelection(c.selection);

    document->clear(id, c.mask);
    const LumatelLayer& record = recordOf(*document, id);
    if (!c.mask && !c.selection) {
      // Clearing the pixels without a selection must drop the tiles, not keep them filled with
      // zeros.
      for (const TilePtr& tile : record.pixels->tiles()) EXPECT_FALSE(tile);
    }
    forEveryPixel(kSide, kSide, [&](int x, int y) {
      const int s = c.selection ? c.selection->value(x, y) : 255;
      // Clearing a mask hides, so a selected pixel ends with 255 in all four bytes and the rest
      // stay at 0. The mask cases use hard edges, which is why s needs no grading here.
      if (c.mask) return record.mask->pixel(x, y) == (s ? kWhite : kClear);
      // White fades by the selected share, rounded to nearest. For s = 100 this is (255 x 155 +
      // 127) / 255 = 155, and the four bytes are equal because the colour shrinks with the alpha.
      const auto kept = static_cast<std::uint8_t>((255 * (255 - s) + 127) / 255);
      return record.pixels->pixel(x, y) == RGBA8{kept, kept, kept, kept};
    });
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(static_cast<int>(document->takeDirtyTiles().size()), grid.count());
  }
}

TEST(DocumentPainting, GradientsPaintThePixelsInsideTheSelection) {
  const TileGrid grid(kSide, kSide);
  const auto document = documentOf(layersOf(pixelLayerOf("Layer", TileSet(grid))));
  const Uuid id = document->layers().front().id;
  // Columns 100 to 199 are selected over the full height, so the band touches neither end of the
  // gradient's line.
  document->setSelection(rectSelection(kSide, kSide, {100, 0, 100, kSide}));

  document->gradient(id, {0, 0}, {kSide, 0}, GradientKind::linear, OmbrelColor::black,
                     OmbrelColor::white, 1);
  const LumatelLayer& record = recordOf(*document, id);
  forEveryPixel(kSide, kSide, [&](int x, int y) {
    const RGBA8 p = record.pixels->pixel(x, y);
    if (x < 100 || x >= 200) return p == kClear;
    // The line runs over the full canvas width and the selection only cuts out a part of it. The
    // band's first column therefore expects 100.5 / kSide of the way to white, not black.
    const double expected = (x + 0.5) / kSide * 255;  // the grey at the pixel's centre
    // The pixels are opaque and neutral grey, and a difference of 1 from the computed value is
    // allowed for rounding.
    return p[3] == 255 && p[0] == p[1] && p[1] == p[2] && std::abs(p[0] - expected) <= 1;
  });
  EXPECT_EQ(record.version, 1);
  EXPECT_EQ(static_cast<int>(document->takeDirtyTiles().size()), grid.count());
}

// A selection the model made for another canvas size is read as cut or padded at the top-left.
TEST(DocumentPainting, SelectionsOfAnotherSizeAreCutOrPadded) {
  // The side of 120 leaves a part of the canvas unselected, while 500 covers it completely.
  for (const int side : {120, 500}) {
    SCOPED_TRACE(side);
    const TileGrid grid(kSide, kSide);
    const auto document = documentOf(layersOf(pixelLayerOf("Layer", TileSet(grid))));
    const Uuid id = document->layers().front().id;
    document->setSelection(Selection::all(side, side));

    document->fill(id, false, OmbrelColor::white, 1);
    forEveryPixel(kSide, kSide, [&](int x, int y) {
      const bool selected = x < side && y < side;
      return recordOf(*document, id).pixels->pixel(x, y) == (selected ? kWhite : kClear);
    });
    // The same selection is still set, so clearing takes away exactly what the fill painted and
    // nothing may remain, for either size.
    document->clear(id, false);
    EXPECT_TRUE(recordOf(*document, id).pixels->isEmpty());
  }
}

// Numbers that are not finite paint what their bounded values paint: NaN as 0, infinities held
// to 0...1.
TEST(DocumentPainting, BadNumbersPaintWhatTheirBoundedValuesPaint) {
  using Edit = std::function<void(LumatelDocument&, const Uuid&)>;
  struct Case {
    const char* name;
    Edit bad;
    Edit bounded;
  };
  // The colour is built raw so that the bad numbers reach the operation. By the rule above NaN
  // becomes 0, plus infinity 1 and minus infinity 0, which gives the opaque green of the next
  // line.
  const OmbrelColor infinite = rawColor(kNaN, kInfinity, -kInfinity, 1);
  const OmbrelColor boundedInfinite(0, 1, 0, 1);
  // Each case pairs an edit with bad numbers with the one it must equal. NaN opacity counts as 0
  // and infinite opacity as 1. On a mask, channels of NaN read as luminance 0, so they hide like
  // black.
  const Case cases[] = {
      {"fill colour", [&](auto& d, auto& id) { d.fill(id, false, infinite, 1); },
       [&](auto& d, auto& id) { d.fill(id, false, boundedInfinite, 1); }},
      {"fill opacity NaN", [](auto& d, auto& id) { d.fill(id, false, OmbrelColor::black, kNaN); },
       [](auto& d, auto& id) { d.fill(id, false, OmbrelColor::black, 0); }},
      {"fill opacity infinite",
       [](auto& d, auto& id) { d.fill(id, false, OmbrelColor::black, kInfinity); },
       [](auto& d, auto& id) { d.fill(id, false, OmbrelColor::black, 1); }},
      {"mask fill in NaN hides as black",
       [](auto& d, auto& id) { d.fill(id, true, rawColor(kNaN, kNaN, kNaN, 1), 1); },
       [](auto& d, auto& id) { d.fill(id, true, OmbrelColor::black, 1); }},
      {"bucket colour", [&](auto& d, auto& id) { d.bucket(id, 200, 100, infinite, 0, true); },
       [&](auto& d, auto& id) { d.bucket(id, 200, 100, boundedInfinite, 0, true); }},
      {"gradient opacity NaN",
       [](auto& d, auto& id) {
         d.gradient(id, {0, 0}, {kSide, 0}, GradientKind::radial, OmbrelColor::black,
                    OmbrelColor::white, kNaN);
       },
       [](auto& d, auto& id) {
         d.gradient(id, {0, 0}, {kSide, 0}, GradientKind::radial, OmbrelColor::black,
                    OmbrelColor::white, 0);
       }},
      {"gradient colours",
       [&](auto& d, auto& id) {
         // The second colour has a NaN alpha, so the gradient has to fade out to alpha 0 at its
         // far end.
         d.gradient(id, {0, 0}, {kSide, 0}, GradientKind::linear, infinite,
                    rawColor(0.5, 0.5, 0.5, kNaN), 1);
       },
       [&](auto& d, auto& id) {
         d.gradient(id, {0, 0}, {kSide, 0}, GradientKind::linear, boundedInfinite,
                    OmbrelColor(0.5, 0.5, 0.5, 0), 1);
       }},
      {"stroke colour",
       [&](auto& d, auto& id) {
         d.paintStroke(across(100, 40, 200), testBrush(BrushKind::paint), infinite, id, false);
       },
       [&](auto& d, auto& id) {
         d.paintStroke(across(100, 40, 200), testBrush(BrushKind::paint), boundedInfinite, id,
                       false);
       }},
      {"mask stroke in NaN hides as black",
       [](auto& d, auto& id) {
         // Here the alpha is NaN as well, and bounded to 0, yet the stroke must equal one in
         // opaque black. The alpha of the colour thus has no say when a mask is painted.
         d.paintStroke(across(100, 40, 200), testBrush(BrushKind::paint),
                       rawColor(kNaN, kNaN, kNaN, kNaN), id, true);
       },
       [](auto& d, auto& id) {
         d.paintStroke(across(100, 40, 200), testBrush(BrushKind::paint), OmbrelColor::black, id,
                       true);
       }},
  };
  // Runs one edit on a fresh document and returns the fingerprints of both rasters, so an edit
  // that strayed into the other raster would be noticed too. The results are plain values and
  // outlive the document.
  const auto paintedBy = [](const Edit& edit) {
    const TileGrid grid(kSide, kSide);
    LumatelLayer layer = pixelLayerOf("Layer", leftHalfCovered(grid));
    // A start of 100 leaves room both to hide more and to reveal, so a change in either direction
    // shows.
    layer.mask = solid(grid, {100, 100, 100, 100});
    const Uuid id = layer.id;
    const auto document = documentOf(layersOf(std::move(layer)));
    edit(*document, id);
    const LumatelLayer& record = recordOf(*document, id);
    return std::pair(record.pixels->fingerprint(), record.mask->fingerprint());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paintedBy(c.bad), paintedBy(c.bounded));
  }
}

TEST(DocumentPainting, UndoTakesEachOperationBack) {
  for (const Operation& operation : fiveOperations()) {
    for (const bool mask : {false, true}) {
      if (mask && !operation.takesMask) continue;
      SCOPED_TRACE(std::string(operation.name) + (mask ? ", mask" : ", pixels"));
      const TileGrid grid(kSide, kSide);
      LumatelLayer layer = pixelLayerOf("Layer", leftHalfCovered(grid));
      // The mask hides 100 everywhere, so the dark stroke, the dark fill and the clear all have
      // something to change, and undo has something to bring back.
      layer.mask = solid(grid, {100, 100, 100, 100});
      const Uuid id = layer.id;
      const auto document = documentOf(layersOf(std::move(layer)));
      // The document was built with its layer in place and not edited since, so this is the state
      // that undoing the one operation must give back.
      const std::uint64_t before = document->fingerprint();
      operation.run(*document, id, mask);
      expectUndoneAndRedone(*document, before);
    }
  }
}

}  // namespace
}  // namespace lumatel
