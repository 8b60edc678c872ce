// The document's selection and smart-tool operations on one layer: its shape as the selection,
// Smart Fill of the selection, skin smoothing and red eye with a face service the test
// provides, each compared with the tool run directly on the layer's pixels, and the calls that
// must change nothing. The canvas is two tiles, the right one cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/tests/LayerEditFixture.h"
#include "engine/document/tests/UnchangedDocument.h"
#include "engine/tools/FaceTools.h"
#include "engine/tools/RedEye.h"
#include "engine/tools/SmartFill.h"
#include "platform/vision/FaceLandmarkService.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

using namespace edittest;

// Each test walks a table of cases and builds a fresh ToolDocument over a synthetic raster for
// every case. The expected raster comes from the pixels taken before the call, run through the
// engine's own tool, so the checks compare the document's bookkeeping and blending and not the
// tool's quality. After the call a test looks at pixels, the layer's version and the dirty tiles,
// or holds the document against an Unchanged snapshot. Order matters: setup edits come first, then
// draining the dirty tiles or taking the snapshot, then the call under test. A scoped face service
// has to outlive both the reference computation and the document's call.
constexpr int kWidth = 300, kHeight = 200;
const TileGrid kGrid(kWidth, kHeight);
const RGBA8 kGrey{128, 128, 128, 255};
const RGBA8 kPupilRed{204, 26, 26, 255};

// A document of the layers with the first one's id at hand, no tile dirty.
struct ToolDocument {
  std::shared_ptr<LumatelDocument> document;
  Uuid id;

  explicit ToolDocument(TileSet pixels) {
    LumatelLayer layer = pixelLayerOf("Photo", std::move(pixels));
    // The id has to be read here, because the layer is moved into the document on the next line.
    id = layer.id;
    document = documentOf(kWidth, kHeight, layersOf(std::move(layer)));
  }

  // Looks the layer up on every call, so a test sees the record as the latest edit left it.
  const LumatelLayer& record() const { return recordOf(*document, id); }
  // Returns a copy, so a raster taken before an edit still holds the old pixels. The layer must
  // have pixels, as the optional is dereferenced unchecked.
  TileSet pixels() const { return *record().pixels; }
  // Takes the tiles out of the document, so a second call reports only what was marked since the
  // first. The set makes the comparison independent of order.
  std::set<int> dirty() {
    const std::vector<int> tiles = document->takeDirtyTiles();
    return {tiles.begin(), tiles.end()};
  }
  // Also drains the dirty tiles, so a test can use either this or dirty() once per edit.
  bool allDirty() { return static_cast<int>(dirty().size()) == kGrid.count(); }
};

// A raster painted pixel by pixel.
TileSet painted(const std::function<RGBA8(int, int)>& paint) {
  TileSet raster(kGrid);
  // Rows from the top, each from left to right, one call per pixel. Painters that draw from a
  // seeded generator rely on this fixed order to give the same raster every time.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) raster.setPixel(x, y, paint(x, y));
  }
  return raster;
}

// ---- Select layer shape ------------------------------------------------------------------

// The alpha of every canvas pixel of a raster.
SelectionMask alphaOf(const TileSet& raster) { return SelectionTools::fromAlpha(raster); }

// Every case starts with a rectangle selected, so the three outcomes can be told apart: replaced
// by the layer's alpha, left as it was, or cleared to null. Locking and hiding do not matter,
// since taking a shape only reads the layer.
TEST(DocumentSmartTools, SelectLayerShapeReplacesTheSelectionByTheContentsAlpha) {
  enum class Result { contentAlpha, stays, cleared };
  struct Case {
    const char* name;
    std::function<Uuid(LumatelDocument&)> target;
    Result result;
  };
  // A soft disc: alpha falls from 255 in the middle to 0 at radius 40.
  const auto disc = [] {
    return painted([](int x, int y) {
      // The disc spans x 210 to 290 and so crosses the tile border at 256. At distance 20, d2 is
      // 400, 400 * 255 / 1600 gives 63, and alpha is 192.
      const int d2 = (x - 250) * (x - 250) + (y - 100) * (y - 100);
      const auto a = static_cast<std::uint8_t>(d2 >= 1600 ? 0 : 255 - d2 * 255 / 1600);
      return RGBA8{a, 0, 0, a};
    });
  };
  const Case cases[] = {
      {"a locked, hidden pixel layer",
       [&](LumatelDocument& d) {
         LumatelLayer layer = pixelLayerOf("Disc", disc());
         layer.isLocked = true;
         layer.isVisible = false;
         return d.insert(std::move(layer), true);
       },
       Result::contentAlpha},
      {"a text layer", [](LumatelDocument& d) { return d.addText(TextSpec("Qaro")); },
       Result::contentAlpha},
      {"a group",
       [&](LumatelDocument& d) {
         // The child has a shape of its own, which shows that a group is not resolved to its
         // contents.
         return d.insert(groupOf("Group", layersOf(pixelLayerOf("Inside", disc()))), true);
       },
       Result::stays},
      {"an adjustment", [](LumatelDocument& d) { return d.addAdjustment(AdjustmentType::invert); },
       Result::stays},
      {"a pixel layer without pixels",
       [](LumatelDocument& d) { return d.insert(namedLayer("Empty"), true); }, Result::stays},
      {"an unknown id", [](LumatelDocument&) { return Uuid::random(); }, Result::stays},
      {"a fully transparent pixel layer",
       [](LumatelDocument& d) { return d.insert(pixelLayerOf("Clear", TileSet(kGrid)), true); },
       Result::cleared},
  };
  for (const Case& c : cases) {
    ToolDocument t(solid(kGrid, kGrey));
    // The target is inserted before the selection is set and the dirty tiles are drained, so
    // nothing the insertion does is mistaken for an effect of selectLayerShape.
    const Uuid id = c.target(*t.document);
    const SelectionPtr before = rectSelection(kWidth, kHeight, {10, 10, 30, 30});
    t.document->setSelection(before);
    t.document->takeDirtyTiles();
    const std::vector<LumatelLayer> layers = t.document->allLayers();

    t.document->selectLayerShape(id);
    EXPECT_TRUE(t.document->dirtyTiles().empty()) << c.name;
    const std::vector<LumatelLayer> after = t.document->allLayers();
    // Equal versions show that changing the selection does not count as an edit of a layer.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].version, layers[i].version);
    const SelectionPtr& now = t.document->selection();
    switch (c.result) {
      case Result::stays:
        // This compares pointers: the very same selection object must still be in place, not
        // merely an equal one.
        EXPECT_EQ(now, before) << c.name;
        break;
      case Result::cleared:
        // A layer with pixels that are all transparent has an empty shape, which is stored as no
        // selection at all. That differs from a layer without pixels, where the old selection
        // stays.
        EXPECT_EQ(now, nullptr) << c.name;
        break;
      case Result::contentAlpha: {
        ASSERT_NE(now, nullptr) << c.name;
        const LumatelLayer& layer = recordOf(*t.document, id);
        // The expected alpha is read from the rendered content, so a text layer, which has no
        // stored pixels to read, goes through the same check as a pixel layer.
        const RenderCache::Raster content =
            LumatelRenderer::contentRaster(layer, kGrid, t.document->cache());
        ASSERT_NE(content, nullptr) << c.name;
        const SelectionMask expected = alphaOf(*content);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), now->data())) << c.name;
        // The bounds must fit the content tightly and not cover the whole canvas. The value() call
        // needs content with at least one visible pixel, which both cases of this kind have.
        EXPECT_EQ(now->bounds(), content->contentBounds().value()) << c.name;
        // The old rectangle covered x and y from 10 to 39, so a union with the new shape would
        // leave (20, 20) selected.
        EXPECT_EQ(now->value(20, 20), 0) << c.name << ": the old selection is replaced";
        break;
      }
    }
  }
}

// ---- Smart Fill --------------------------------------------------------------------------

// Noisy diagonal stripes to rebuild from, with a magenta block to remove.
TileSet stripesWithObject(const IRect& object) {
  SeededRandom random(5);
  return painted([&](int x, int y) {
    // The noise is drawn before the object test, so each pixel uses up one number and the stripes
    // outside the object are the same wherever the object lies.
    const auto n = static_cast<std::uint8_t>(random.next() % 24);
    if (x >= object.x && x < object.maxX() && y >= object.y && y < object.maxY()) {
      return RGBA8{255, 0, 255, 255};
    }
    const bool light = ((x + y) / 10) % 2 == 0;
    // Light stripes run from 180 to 203 and dark ones from 60 to 83, so neither this value nor the
    // v - 20 below leaves the byte range.
    const std::uint8_t v = light ? 180 + n : 60 + n;
    return RGBA8{v, static_cast<std::uint8_t>(v - 20), 40, 255};
  });
}

// The fill reads the whole layer, but only pixels inside the selection's bounds may differ
// afterwards. The first selection spans x 230 to 281, six pixels beyond the object on each side
// and across the border at 256.
TEST(DocumentSmartTools, SmartFillRebuildsTheSelectionAndWritesBackOnlyItsBounds) {
  struct Case {
    const char* name;
    IRect object;
    SelectionPtr selection;
  };
  const Case cases[] = {
      {"across the tile border",
       {236, 120, 40, 40},
       rectSelection(kWidth, kHeight, {230, 114, 52, 52})},
      {"at the canvas's corner, feathered",
       {266, 166, 34, 34},
       featheredSelection(kWidth, kHeight, {262, 162, 38, 38}, 2)},
  };
  for (const Case& c : cases) {
    ToolDocument t(stripesWithObject(c.object));
    t.document->setSelection(c.selection);
    const RGBABuffer before = t.pixels().toBuffer();
    // The fill works in place, so it gets a copy and the untouched buffer stays available for the
    // check outside the bounds.
    RGBABuffer reference = before.copy();
    const SelectionMask hole = SelectionTools::maskArray(*c.selection);
    // Pixels and report can match only if the document fills with these same two last arguments.
    // Changing them on one side breaks the comparison.
    const SmartFill::Report expected = SmartFill::fill(reference, hole, 4, 7);
    // Taken before the fill, as the state that the undo check at the end starts from.
    const std::uint64_t start = t.document->fingerprint();

    const std::optional<SmartFill::Report> report = t.document->smartFill(t.id);
    ASSERT_TRUE(report.has_value()) << c.name;
    EXPECT_GT(report->filled, 0) << c.name;
    EXPECT_EQ(*report, expected) << c.name;
    EXPECT_EQ(t.record().version, 1) << c.name;
    // Every tile is marked, even in the corner case, whose bounds start at x 262 and touch the
    // right tile alone.
    EXPECT_TRUE(t.allDirty()) << c.name;
    const TileSet after = t.pixels();
    const IRect& bounds = c.selection->bounds();
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      const bool inBounds =
          x >= bounds.x && x < bounds.maxX() && y >= bounds.y && y < bounds.maxY();
      // Inside the bounds the result is the reference itself, with no blending by coverage, also
      // where the selection is feathered.
      return after.pixel(x, y) == (inBounds ? reference : before).pixel(x, y);
    });
    EXPECT_NE(after.pixel(c.object.x + c.object.w / 2, c.object.y + c.object.h / 2),
              (RGBA8{255, 0, 255, 255}))
        << c.name << ": the object is gone";
    expectUndoneAndRedone(*t.document, start);
  }
}

// The rectangle selected at 127 only: not enough to count as a hole.
SelectionPtr faintSelection(const IRect& rect) {
  SelectionMask mask = rectMask(kWidth, kHeight, rect);
  std::replace(mask.begin(), mask.end(), std::uint8_t{255}, std::uint8_t{127});
  return SelectionTools::selection(mask, kWidth, kHeight, SelectionOp::replace, nullptr);
}

// Each case breaks one condition of the fill. The result must be an empty optional, not a report
// of zero filled pixels, and the document must match its snapshot.
TEST(DocumentSmartTools, SmartFillThatCannotFillReturnsNothingAndChangesNothing) {
  const IRect object{120, 60, 30, 30};
  // Covers x 116 to 153 and y 56 to 93, four pixels around the object, so the cases using it fail
  // because of their target and not the selection.
  const SelectionPtr box = rectSelection(kWidth, kHeight, {116, 56, 38, 38});
  struct Case {
    const char* name;
    SelectionPtr selection;
    std::function<Uuid(ToolDocument&)> target;
  };
  const auto photo = [](ToolDocument& t) { return t.id; };
  // The selection beyond the canvas is made for a width of 340 and spans x 280 to 329, while the
  // layer ends at 299.
  const Case cases[] = {
      {"without a selection", nullptr, photo},
      {"a locked layer", box,
       [](ToolDocument& t) {
         t.document->update(t.id, false, [](LumatelLayer& l) { l.isLocked = true; });
         return t.id;
       }},
      {"a text layer", box, [](ToolDocument& t) { return t.document->addText(TextSpec("Qaro")); }},
      {"an unknown id", box, [](ToolDocument&) { return Uuid::random(); }},
      {"a selection reaching beyond the canvas",
       rectSelection(kWidth + 40, kHeight, {280, 56, 50, 38}), photo},
      {"no byte selected to 128", faintSelection({116, 56, 38, 38}), photo},
      {"everything selected, so no patch fits", Selection::all(kWidth, kHeight), photo},
  };
  for (const Case& c : cases) {
    ToolDocument t(stripesWithObject(object));
    t.document->setSelection(c.selection);
    // Locking the layer or adding text is itself a change, so it has to happen before the snapshot
    // is taken.
    const Uuid id = c.target(t);
    t.document->takeDirtyTiles();
    const Unchanged unchanged(*t.document);
    EXPECT_FALSE(t.document->smartFill(id).has_value()) << c.name;
    unchanged.check(c.name);
  }
}

// ---- Faces: skin smoothing and automatic red eye -----------------------------------------

// A face service that cannot run.
class FailingFaceService : public FaceLandmarkService {
 public:
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    // Throwing is distinct from returning an empty list, which means the detector ran and found no
    // face.
    throw VisionRequestError("The face detector could not run.");
  }
};

// The service's form of a face whose box is the canvas rectangle: fractions of the canvas,
// counted from the bottom.
FaceObservation faceAt(const IRect& box, std::optional<FaceLandmarks> landmarks = std::nullopt) {
  // For the box {60, 30, 180, 150}, x is 60 / 300 = 0.2, y is 1 - 180 / 200 = 0.1, the width is
  // 0.6 and the height 0.75.
  return {RectF(static_cast<double>(box.x) / kWidth, 1 - static_cast<double>(box.maxY()) / kHeight,
                static_cast<double>(box.w) / kWidth, static_cast<double>(box.h) / kHeight),
          std::move(landmarks)};
}

// Canvas points in the service's form: y counted upward from the bottom.
std::vector<PointF> servicePoints(const std::vector<PointF>& points) {
  std::vector<PointF> out;
  // Points stay in pixels, unlike the box's fractions, and only y is flipped: (100, 92) becomes
  // (100, 108).
  for (const PointF& p : points) out.push_back({p.x, kHeight - p.y});
  return out;
}

// Opaque skin tones with fine noise everywhere.
TileSet noisySkin() {
  SeededRandom random(3);
  return painted([&](int, int) {
    // n runs from -20 to 20, which keeps red within 214 to 234, green within 152 to 192 and blue
    // within 120 to 160, so no cast wraps.
    const int n = static_cast<int>(random.next() % 41) - 20;
    return RGBA8{static_cast<std::uint8_t>(224 + n / 2), static_cast<std::uint8_t>(172 + n),
                 static_cast<std::uint8_t>(140 + n), 255};
  });
}

const IRect kFaceBox{60, 30, 180, 150};

// The whole layer is smoothed without the selection as a reference, and the test then blends it
// with the old pixels by coverage. The document must arrive at the same bytes.
TEST(DocumentSmartTools, SmoothSkinSmoothsTheFacesInsideTheSelection) {
  struct Case {
    const char* name;
    std::vector<FaceObservation> faces;
    double strength;
    SelectionPtr selection;
    int found;
  };
  // The left half of the face box, and the rest of the canvas's height.
  const IRect leftHalf{0, 0, kFaceBox.x + kFaceBox.w / 2, kHeight};
  const Case cases[] = {
      {"the whole layer", {faceAt(kFaceBox)}, 80, nullptr, 1},
      {"half the face selected",
       {faceAt(kFaceBox)},
       80,
       rectSelection(kWidth, kHeight, leftHalf),
       1},
      {"half the face, feathered",
       {faceAt(kFaceBox)},
       60,
       featheredSelection(kWidth, kHeight, leftHalf, 6),
       1},
      {"strength 0, stored all the same", {faceAt(kFaceBox)}, 0, nullptr, 1},
      {"two faces", {faceAt(kFaceBox), faceAt({250, 20, 40, 60})}, 100, nullptr, 2},
  };
  for (const Case& c : cases) {
    // Must be in place before FaceTools::faces below, because the reference and the document both
    // find their faces through it.
    ScopedFaceLandmarkService service(std::make_shared<FixedFaceLandmarkService>(c.faces));
    ToolDocument t(noisySkin());
    t.document->setSelection(c.selection);
    const RGBABuffer before = t.pixels().toBuffer();
    const RGBABuffer smoothed = FaceTools::smoothSkin(before, FaceTools::faces(before), c.strength);

    // The return value counts the faces found, not the pixels changed, so strength 0 still gives 1
    // and still stores a new version.
    EXPECT_EQ(t.document->smoothSkin(t.id, c.strength), c.found) << c.name;
    EXPECT_EQ(t.record().version, 1) << c.name;
    EXPECT_TRUE(t.allDirty()) << c.name;
    const TileSet after = t.pixels();
    int changed = 0;
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      const RGBA8 got = after.pixel(x, y), old = before.pixel(x, y), smooth = smoothed.pixel(x, y);
      changed += got != old;
      // No selection means full coverage here, whereas Smart Fill refuses to run without one.
      const unsigned coverage = c.selection ? c.selection->value(x, y) : 255;
      for (int k = 0; k < 4; ++k) {
        // Adding 127 rounds the division to the nearest value. With smooth 200, old 100 and
        // coverage 128 the sum is 25600 + 12700 + 127 = 38427, and dividing by 255 gives 150.
        if (got[k] != (smooth[k] * coverage + old[k] * (255 - coverage) + 127) / 255) return false;
      }
      return true;
    });
    if (c.strength > 0) {
      // Guards against a comparison that passes only because neither side smoothed anything.
      EXPECT_GT(changed, 1000) << c.name;
    } else {
      EXPECT_EQ(changed, 0) << c.name;
    }
  }
}

TEST(DocumentSmartTools, FaceToolsWithoutAFaceOrTheirLayerChangeNothing) {
  struct Case {
    const char* name;
    std::shared_ptr<const FaceLandmarkService> service;
    bool locked;
  };
  // This service does report a face, so in the locked case the lock alone explains the result of
  // 0.
  const auto one =
      std::make_shared<FixedFaceLandmarkService>(std::vector<FaceObservation>{faceAt(kFaceBox)});
  const Case cases[] = {
      {"no face", std::make_shared<FixedFaceLandmarkService>(std::vector<FaceObservation>{}),
       false},
      {"a locked layer", one, true},
  };
  for (const Case& c : cases) {
    ScopedFaceLandmarkService service(c.service);
    ToolDocument t(noisySkin());
    // Runs in both cases, with locked false in the first, and comes before the snapshot because it
    // edits the layer.
    t.document->update(t.id, false, [&](LumatelLayer& l) { l.isLocked = c.locked; });
    const Unchanged unchanged(*t.document);
    EXPECT_EQ(t.document->smoothSkin(t.id, 80), 0) << c.name;
    EXPECT_EQ(t.document->autoRedEye(t.id), 0) << c.name;
    unchanged.check(c.name);
  }
}

// The detector's exception must reach the caller unchanged. One snapshot covers both calls, so
// neither may leave a partial edit behind.
TEST(DocumentSmartTools, TheFaceDetectorsErrorLeavesBeforeAnythingChanges) {
  ScopedFaceLandmarkService service(std::make_shared<FailingFaceService>());
  ToolDocument t(noisySkin());
  const Unchanged unchanged(*t.document);
  EXPECT_THROW(t.document->smoothSkin(t.id, 80), VisionRequestError);
  EXPECT_THROW(t.document->autoRedEye(t.id), VisionRequestError);
  unchanged.check("a detector that cannot run");
}

// Grey, with a red pupil of radius 8 at each of the centres.
TileSet greyWithPupils(const std::vector<PointF>& pupils) {
  return painted([&](int x, int y) {
    for (const PointF& p : pupils) {
      // Distances are measured from pixel centres, hence the 0.5. Radius 8 gives the limit of 64.
      const double dx = x + 0.5 - p.x, dy = y + 0.5 - p.y;
      if (dx * dx + dy * dy <= 64) return kPupilRed;
    }
    return kGrey;
  });
}

// The layer's start corrected directly, one circle after the other.
TileSet corrected(const TileSet& start, const std::vector<std::pair<PointF, double>>& circles) {
  TileSet reference = start;
  // Both red eye tests share this last argument, so their pixel comparisons hold only while the
  // document corrects with 0.5 as well.
  for (const auto& [centre, radius] : circles) RedEye::fix(reference, centre, radius, 0.5);
  return reference;
}

void expectSamePixels(const TileSet& got, const TileSet& expected, const std::string& name) {
  // Adds the case's name to failures reported from inside forEveryPixel.
  SCOPED_TRACE(name);
  forEveryPixel(kWidth, kHeight,
                [&](int x, int y) { return got.pixel(x, y) == expected.pixel(x, y); });
}

// Unlike Smart Fill and skin smoothing, this edit marks only the tiles it touches. Around x 256 a
// radius of 10 reaches from 246 to 266 and so into both tiles; around x 100 it stays in tile 0.
TEST(DocumentSmartTools, RedEyeCorrectsThePupilAndMarksOnlyTheTilesUnderItsSquare) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    PointF centre;
    double radius;
    bool corrects;
    std::set<int> dirty;
  };
  const Case cases[] = {
      {"a pupil inside the left tile", {100, 100}, 10, true, {0}},
      {"a pupil across the tile border", {256, 100}, 10, true, {0, 1}},
      {"a circle over grey", {60, 150}, 10, false, {}},
      {"a centre that is not a number", {nan, 100}, 10, false, {}},
      {"an infinite radius", {100, 100}, inf, false, {}},
      {"a radius that is not a number", {100, 100}, nan, false, {}},
  };
  for (const Case& c : cases) {
    // Both pupils are red in every case, so comparing the whole raster also proves that correcting
    // one leaves the other alone.
    ToolDocument t(greyWithPupils({{100, 100}, {256, 100}}));
    const TileSet start = t.pixels();
    const TileSet reference = corrected(start, {{c.centre, c.radius}});
    const Unchanged unchanged(*t.document);
    const std::int64_t changed = t.document->redEye(t.id, c.centre, c.radius);
    if (!c.corrects) {
      // Nothing corrected must mean nothing stored: a circle over grey is a valid request, yet it
      // may not raise the version or mark a tile.
      EXPECT_EQ(changed, 0) << c.name;
      unchanged.check(c.name);
      continue;
    }
    // A disc of radius 8 holds about 201 pixels, so more than 150 means most of the pupil was
    // corrected.
    EXPECT_GT(changed, 150) << c.name;
    EXPECT_EQ(t.record().version, 1) << c.name;
    EXPECT_EQ(t.dirty(), c.dirty) << c.name;
    expectSamePixels(t.pixels(), reference, c.name);
    const RGBA8 middle = t.pixels().pixel(static_cast<std::int64_t>(c.centre.x),
                                          static_cast<std::int64_t>(c.centre.y));
    // The pupil starts with red at 204.
    EXPECT_LT(middle[0], 40) << c.name << ": the pupil is dark";
  }
}

// The same pupil and radius are corrected on an unlocked layer in the test above, so only the lock
// can cause the 0.
TEST(DocumentSmartTools, RedEyeOnALockedLayerChangesNothing) {
  ToolDocument t(greyWithPupils({{100, 100}}));
  t.document->update(t.id, false, [](LumatelLayer& l) { l.isLocked = true; });
  const Unchanged unchanged(*t.document);
  EXPECT_EQ(t.document->redEye(t.id, {100, 100}, 10), 0);
  unchanged.check("locked");
}

// The radius follows the eye's width, 0.32 times the distance between its corners, and falls back
// to 3 when there are no eye points. Pupils that are not red are skipped without a store.
TEST(DocumentSmartTools, AutoRedEyeCorrectsEachRedPupilOfEveryFaceOnce) {
  const PointF left{100, 100}, right{280, 100};
  // Eyes 50 wide: a pupil radius of 16.
  const std::vector<PointF> leftEye{{75, 100}, {100, 92}, {125, 100}, {100, 108}};
  // This eye is 40 wide, from 255 to 295, which gives a radius of 12.8. Its circle spans x 267.2
  // to 292.8 and lies wholly in the right tile.
  const std::vector<PointF> rightEye{{255, 100}, {280, 92}, {295, 100}, {280, 108}};
  // Pupils and eye points are switched separately, because the pupil gives the centre and the eye
  // points only the radius.
  const auto landmarks = [&](bool pupils, bool eyePoints) {
    FaceLandmarks l;
    if (eyePoints) {
      l.leftEye = servicePoints(leftEye);
      l.rightEye = servicePoints(rightEye);
    }
    if (pupils) {
      l.leftPupil = servicePoints({left});
      l.rightPupil = servicePoints({right});
    }
    return l;
  };
  const IRect box{40, 20, 260, 170};
  struct Case {
    const char* name;
    std::vector<PointF> redPupils;
    std::vector<FaceObservation> faces;
    int corrected;
    // Lists only the circles expected to correct something. In the first case the right pupil is
    // located but grey, so it has no circle and tile 1 stays unmarked.
    std::vector<std::pair<PointF, double>> circles;
    std::set<int> dirty;
  };
  const Case cases[] = {
      {"one red pupil and one clean",
       {left},
       {faceAt(box, landmarks(true, true))},
       1,
       {{left, 16}},
       {0}},
      {"both pupils red",
       {left, right},
       {faceAt(box, landmarks(true, true))},
       2,
       {{left, 16}, {right, 0.32 * 40}},
       {0, 1}},
      {"pupils without eye points: radius 3",
       {left, right},
       {faceAt(box, landmarks(true, false))},
       2,
       {{left, 3}, {right, 3}},
       {0, 1}},
      {"a face without pupils, then one with",
       {left},
       {faceAt(box, landmarks(false, true)), faceAt(box, landmarks(true, true))},
       1,
       {{left, 16}},
       {0}},
      {"a face without landmarks", {left}, {faceAt(box)}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    ScopedFaceLandmarkService service(std::make_shared<FixedFaceLandmarkService>(c.faces));
    ToolDocument t(greyWithPupils(c.redPupils));
    // Computed before the call, while the layer still holds its starting pixels.
    const TileSet reference = corrected(t.pixels(), c.circles);
    EXPECT_EQ(t.document->autoRedEye(t.id), c.corrected) << c.name;
    EXPECT_EQ(t.record().version, c.corrected) << c.name << ": one store per corrected eye";
    EXPECT_EQ(t.dirty(), c.dirty) << c.name;
    expectSamePixels(t.pixels(), reference, c.name);
  }
}

}  // namespace
}  // namespace lumatel
