// Live brush strokes on the pixels and masks of a layered document: the mask's colour rule,
// storing back after every point, the one version step, history cost, and strokes whose layer
// was replaced under them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/document/LumatelBrushStroke.h"
#include "engine/document/tests/DocumentTestSupport.h"
#include "engine/document/tests/PaintingBridgeFixture.h"

namespace lumatel {
namespace {

using namespace bridgetest;
using Status = LumatelBrushStroke::Status;

// A refused point is reported through EXPECT, so the loop still runs to the last point and the
// stroke is handed back. A null result means create gave no stroke, which callers must check
// before using it. The stroke comes back without end having been called, so that a test can
// interrupt it, capture the document or add more points first.
std::unique_ptr<LumatelBrushStroke> paintLive(const std::shared_ptr<LumatelDocument>& document,
                                              const Uuid& id, bool mask,
                                              const std::vector<StrokePoint>& points,
                                              const BrushSettings& brush,
                                              const OmbrelColor& color) {
  auto stroke = LumatelBrushStroke::create(document, id, mask, brush, color, kSeed);
  if (!stroke) return nullptr;
  for (const StrokePoint& point : points) EXPECT_TRUE(stroke->add(point));
  return stroke;
}

// How the stroke changed the alpha bytes: +1 only raised, -1 only lowered, 0 nothing changed,
// 2 both.
int alphaChange(const TileSet& before, const TileSet& after) {
  // Both flags gather over the whole kSide by kSide square, and an equal byte sets neither. One
  // raised pixel and one lowered pixel anywhere are enough for the result 2, which is what the
  // blur row below expects.
  bool raised = false;
  bool lowered = false;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      raised |= after.alpha(x, y) > before.alpha(x, y);
      lowered |= after.alpha(x, y) < before.alpha(x, y);
    }
  }
  return raised && lowered ? 2 : (raised ? 1 : (lowered ? -1 : 0));
}

// The stroke crosses the edge of the covered half, so hiding and revealing both show.
TEST(LumatelBrushStroke, OnAMaskLightRevealsAndDarkHidesByLuminance) {
  // The value is 0.2 / 0.59: with weights 0.3 for red and 0.59 for green, 0.3 + 0.59 * 0.33898
  // comes to 0.5.
  constexpr double kExactlyHalfGreen = 0.3389830508474576;  // luminance exactly 0.5 with red 1
  struct Case {
    const char* name;
    BrushKind kind;
    double opacity;
    OmbrelColor color;
    // The plain stroke that must give the same mask.
    BrushKind asKind;
    // For the paint rows this is the brush opacity times the distance of the luminance from the
    // middle, scaled to 0..1. Dark grey at 0.25 gives 1 - 2 * 0.25 = 0.5, and with the brush at
    // 0.6 it gives 0.6 * 0.5 = 0.3. Light grey at 0.75 gives 2 * 0.75 - 1 = 0.5, but as an eraser.
    double asOpacity;
    OmbrelColor asColor;
    int alphaChange;  // +1 hides, -1 reveals, 0 nothing
  };
  const OmbrelColor white = OmbrelColor::white;
  const OmbrelColor red(1, 0.2, 0.1, 0.7);
  // Only the paint rows turn a colour into hiding or revealing; eraser, smudge and blur rows keep
  // their own kind and opacity on both sides. The translucent black row must match opaque black,
  // so the colour's alpha of 0.25 must not weaken the stroke.
  const Case cases[] = {
      {"black", BrushKind::paint, 1, OmbrelColor::black, BrushKind::paint, 1, white, 1},
      {"black, translucent", BrushKind::paint, 1, {0, 0, 0, 0.25}, BrushKind::paint, 1, white, 1},
      {"dark grey", BrushKind::paint, 1, {0.25, 0.25, 0.25, 1}, BrushKind::paint, 0.5, white, 1},
      {"dark grey, brush at 0.6",
       BrushKind::paint,
       0.6,
       {0.25, 0.25, 0.25, 1},
       BrushKind::paint,
       0.3,
       white,
       1},
      {"white", BrushKind::paint, 1, white, BrushKind::erase, 1, white, -1},
      {"light grey", BrushKind::paint, 1, {0.75, 0.75, 0.75, 1}, BrushKind::erase, 0.5, white, -1},
      {"middle grey", BrushKind::paint, 1, {0.5, 0.5, 0.5, 1}, BrushKind::paint, 0, white, 0},
      {"luminance exactly 0.5",
       BrushKind::paint,
       1,
       {1, kExactlyHalfGreen, 0, 1},
       BrushKind::erase,
       0,
       white,
       0},
      {"eraser in black", BrushKind::erase, 0.6, OmbrelColor::black, BrushKind::erase, 0.6, white,
       -1},
      {"smudge, dragging the hidden half right", BrushKind::smudge, 1, red, BrushKind::smudge, 1,
       red, 1},
      {"blur", BrushKind::blur, 1, red, BrushKind::blur, 1, red, 2},
  };
  const std::vector<StrokePoint> points = across(100, 120, 180);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    LumatelLayer layer = namedLayer("Masked");
    layer.pixels = TileSet(grid);
    layer.mask = leftHalfCovered(grid);
    // The copy is taken before the layer moves into the document. It serves as the starting point
    // of the reference stroke and, further down, as the witness that painting did not reach tiles
    // held outside the document.
    const TileSet start = *layer.mask;
    // The id has to be read here, because layer is moved from on the next line.
    const Uuid id = layer.id;
    const std::shared_ptr<LumatelDocument> document = documentOf(layersOf(std::move(layer)));

    const auto stroke =
        paintLive(document, id, true, points, testBrush(c.kind, c.opacity), c.color);
    ASSERT_TRUE(stroke);
    stroke->end();
    const TileSet& mask = *recordOf(*document, id).mask;
    EXPECT_EQ(alphaChange(start, mask), c.alphaChange);
    // The direction checked above would not notice a wrong strength. Replaying the same points
    // with the equivalent plain brush and comparing fingerprints does.
    const TileSet reference =
        referenceStroke(start, points, testBrush(c.asKind, c.asOpacity), c.asColor);
    EXPECT_EQ(mask.fingerprint(), reference.fingerprint());
    // The expected side is built afresh instead of taken from start, since a write into shared
    // tiles would have changed start too.
    EXPECT_EQ(start.fingerprint(), leftHalfCovered(grid).fingerprint()) << "lent tiles unpainted";
  }
}

TEST(LumatelBrushStroke, OnPixelsStoresEveryPointAndRaisesTheVersionOnceAtTheEnd) {
  const TileGrid grid(kSide, kSide);
  // The painted layer sits inside a group, so the stroke has to find it below the top level, and
  // the group's own version can be watched as well.
  const std::shared_ptr<LumatelDocument> document =
      documentOf(layersOf(groupOf("Group", layersOf(pixelLayerOf("Paint", TileSet(grid))))));
  const Uuid id = document->layers().front().children.front().id;
  const int version = recordOf(*document, id).version;
  const int groupVersion = document->layers().front().version;
  const BrushSettings brush = testBrush(BrushKind::paint);
  const OmbrelColor color(0.2, 0.4, 0.8, 1);

  // The stroke is created directly, not through paintLive, because status, dirty tiles and version
  // are checked between the points.
  const auto stroke = LumatelBrushStroke::create(document, id, false, brush, color, kSeed);
  ASSERT_TRUE(stroke);
  struct Step {
    StrokePoint point;
    std::vector<int> dirty;  // the tiles the sync after it hands over
  };
  // Tiles are 256 pixels wide, so the first three points stay in tile 0. The segment from x 120 to
  // x 280 crosses the border at 256 and must mark tiles 0 and 1. The repeated point is still
  // accepted by add, yet marks nothing.
  const Step steps[] = {
      {{40, 40}, {0}},
      {{40, 40}, {}},  // no movement, no dab
      {{120, 40}, {0}},
      {{280, 40}, {0, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.point.x);
    EXPECT_TRUE(stroke->add(step.point));
    EXPECT_EQ(stroke->status(), Status::live);
    // Taking the tiles also empties the list, so each step sees only what its own point marked.
    EXPECT_EQ(document->takeDirtyTiles(), step.dirty);
    const LumatelLayer& record = recordOf(*document, id);
    // The pixels are already in the document at this moment, as the alpha check below shows, while
    // the version must hold still until end.
    EXPECT_EQ(record.version, version);
    EXPECT_EQ(record.pixels->alpha(static_cast<int>(step.point.x), 40), 255);
  }
  // end hands back the same rectangle that dirty reports afterwards, and raises the layer's
  // version by exactly one. The surrounding group keeps its version.
  const IRect dirty = stroke->end();
  EXPECT_EQ(stroke->status(), Status::ended);
  EXPECT_FALSE(dirty.isEmpty());
  EXPECT_EQ(dirty, stroke->dirty());
  EXPECT_EQ(recordOf(*document, id).version, version + 1);
  EXPECT_EQ(document->layers().front().version, groupVersion);

  EXPECT_EQ(stroke->end(), dirty) << "a second end changes nothing";
  // A point after end is turned away without painting, so the pixel at (200, 200) stays
  // transparent and the version is not raised again.
  EXPECT_FALSE(stroke->add({200, 200}));
  EXPECT_EQ(recordOf(*document, id).version, version + 1);
  EXPECT_EQ(recordOf(*document, id).pixels->alpha(200, 200), 0);

  // The replay includes the repeated point. Equal fingerprints show that storing after every point
  // leaves the same pixels as the reference stroke.
  std::vector<StrokePoint> points;
  for (const Step& step : steps) points.push_back(step.point);
  EXPECT_EQ(recordOf(*document, id).pixels->fingerprint(),
            referenceStroke(TileSet(grid), points, brush, color).fingerprint());
}

// Whatever replaced the layer's tiles or the canvas mid-drag stays exactly as it left the
// document; the stroke ends and has nothing to commit.
TEST(LumatelBrushStroke, EndsUntouchedWhenItsLayerIsReplacedMidStroke) {
  struct Case {
    const char* name;
    std::function<void(LumatelDocument&, const Uuid&)> interrupt;
  };
  const Case cases[] = {
      {"undo", [](LumatelDocument& d, const Uuid&) { d.undo(); }},
      {"revert", [](LumatelDocument& d, const Uuid&) { d.revertToLastCommit(); }},
      {"canvas resized",
       [](LumatelDocument& d, const Uuid&) { LumatelDocumentTestAccess::resize(d, 300, 600); }},
      {"layer deleted", [](LumatelDocument& d, const Uuid& id) { d.deleteLayer(id); }},
      {"raster replaced",
       [](LumatelDocument& d, const Uuid& id) { d.setRaster(id, false, TileSet(d.grid()), true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<LumatelDocument> document = baseAndPaintDocument();
    const Uuid id = document->layers().back().id;
    // The committed dot gives undo a step to take back. The stroke itself is never committed here,
    // so an undo in the middle of it must return to the state before the dot.
    document->update(id, true, [](LumatelLayer& layer) {
      layer.pixels->setPixel(270, 270, {0, 0, 255, 255});
    });
    document->commit("Dot");
    // Read before the stroke starts, this is the layer as the first history state holds it.
    const std::uint64_t undone = document->history().front().state.layers.back().fingerprint();

    const auto stroke = paintLive(document, id, false, across(40, 20, 280),
                                  testBrush(BrushKind::paint), OmbrelColor::black);
    ASSERT_TRUE(stroke);
    c.interrupt(*document, id);
    // The baseline is taken after the interruption, not before it: whatever undo, revert, resize,
    // deletion or the new raster left is what the stroke must not alter.
    const std::uint64_t restored = document->fingerprint();
    // The record is optional because one of the cases deletes the layer. It is dereferenced only
    // in the undo case, where the layer still exists.
    const std::optional<LumatelLayer> record = document->layer(std::optional<Uuid>(id));
    if (std::string(c.name) == "undo") {
      EXPECT_EQ(record->fingerprint(), undone);
    }

    // The stroke learns of the replacement at its next point. From then on refused is final: a
    // further add fails, and end neither changes the status to ended nor returns the area painted
    // before the interruption, but an empty rectangle.
    EXPECT_FALSE(stroke->add({40, 200}));
    EXPECT_EQ(stroke->status(), Status::refused);
    EXPECT_FALSE(stroke->add({200, 200}));
    EXPECT_EQ(stroke->end(), IRect::zero);
    EXPECT_EQ(stroke->dirty(), IRect::zero);
    EXPECT_EQ(stroke->status(), Status::refused);
    expectLeftAsReplaced(*document, id, record, restored);
  }
}

TEST(LumatelBrushStroke, HistoryStatesAreNeverPaintedAndACommitCostsOnlyTheTouchedTiles) {
  const TileGrid grid(kSide, kSide);
  TileSet filled(grid);
  filled.fillAll({10, 20, 30, 255});
  const std::shared_ptr<LumatelDocument> document =
      documentOf(layersOf(pixelLayerOf("Photo", filled)));
  const Uuid id = document->layers().front().id;
  const std::uint64_t before = document->fingerprint();
  // The opaque fill makes all four tiles of the canvas present, so the opening state alone costs
  // four tiles. The count after the commit builds on this.
  ASSERT_EQ(document->historyBytes(), 4 * static_cast<std::int64_t>(kTileBytes));

  const auto stroke = paintLive(document, id, false, across(40, 20, 60),
                                testBrush(BrushKind::paint), OmbrelColor::white);
  ASSERT_TRUE(stroke);
  // A capture mid-stroke (as autosave makes) freezes the tiles the stroke is painting; the
  // stroke goes on in copies.
  const LumatelDocument::State midway = document->capture();
  // The print is stored as a number before painting goes on, so a write into the captured tiles
  // would show as a difference.
  const std::uint64_t midwayPrint = midway.layers.front().fingerprint();
  EXPECT_TRUE(stroke->add({60, 120}));
  EXPECT_EQ(midway.layers.front().fingerprint(), midwayPrint);
  stroke->end();
  EXPECT_EQ(stroke->status(), Status::ended);
  EXPECT_EQ(recordOf(*document, id).pixels->pixel(60, 120), (RGBA8{255, 255, 255, 255}));

  document->commit("Brush");
  // The four tiles of the opening state plus one new copy of the touched tile make five; the other
  // three are shared by both states. The capture made midway is not a history state and adds
  // nothing to the sum.
  EXPECT_EQ(document->historyBytes(), 5 * static_cast<std::int64_t>(kTileBytes));
  EXPECT_EQ(document->historyBytes(), walkedHistoryBytes(*document));
  // Undo must bring back the exact fill, which fails if the stroke wrote into the tiles of the
  // first state. Redo must then show the white pixel again.
  document->undo();
  EXPECT_EQ(document->fingerprint(), before);
  document->redo();
  EXPECT_EQ(recordOf(*document, id).pixels->pixel(60, 120), (RGBA8{255, 255, 255, 255}));
}

}  // namespace
}  // namespace lumatel
