// Lending a layer's raster to a painting document (and refusing brush strokes where it is not
// lent), storing it back, and refusing to store over a raster that was replaced in the meantime.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/document/LumatelBrushStroke.h"
#include "engine/document/LumatelOmbrelHost.h"
#include "engine/document/tests/DocumentTestSupport.h"
#include "engine/document/tests/PaintingBridgeFixture.h"

namespace lumatel {
namespace {

using namespace bridgetest;

// Every kind of layer the rules tell apart: "P" plain pixels, "L" locked with a mask, "T" text
// with a mask, "U" text without one, "W" a mask on another grid, and "C" inside group "G",
// which has a mask.
struct KindsDocument {
  std::shared_ptr<LumatelDocument> document;
  // Layer ids by layer name, including those inside groups, so that the cases can name "C"
  // directly.
  std::map<std::string, Uuid> ids;

  KindsDocument() {
    const TileGrid grid(kSide, kSide);
    // This layer has both pixels and a mask on the document's grid, so the lock is what makes
    // either request fail.
    LumatelLayer locked = pixelLayerOf("L", leftHalfCovered(grid));
    locked.isLocked = true;
    locked.mask = leftHalfCovered(grid);
    LumatelLayer text = namedLayer("T", LumatelLayerKind::text);
    // The text layer does have a raster; a request for its pixels is refused although they are
    // there, while its mask is lent.
    text.pixels = leftHalfCovered(grid);
    text.mask = leftHalfCovered(grid);
    // Has pixels but no mask, so a mask request finds nothing to lend.
    LumatelLayer bare = namedLayer("U", LumatelLayerKind::text);
    bare.pixels = TileSet(grid);
    LumatelLayer elsewhere = pixelLayerOf("W", TileSet(grid));
    // The pixels match the document's grid and the mask does not. A painting document has one
    // grid, that of the layered document, so this mask cannot be lent.
    elsewhere.mask = TileSet(TileGrid(100, 100));
    // The child sits one level down, which makes the lookup by id go through the tree instead of
    // the top list.
    LumatelLayer group = groupOf("G", layersOf(pixelLayerOf("C", leftHalfCovered(grid))));
    group.mask = TileSet(grid);
    document = documentOf(layersOf(pixelLayerOf("P", leftHalfCovered(grid)), std::move(locked),
                                   std::move(text), std::move(bare), std::move(elsewhere),
                                   std::move(group)));
    collectIDsByName(document->layers(), ids);
  }
};

TEST(LumatelOmbrelHost, LendsTheRasterOnlyWhereTheLayerAllowsIt) {
  struct Case {
    const char* layer;  // "" for an id that no layer has
    bool mask;
    bool lent;
  };
  // A request succeeds when the layer exists, is unlocked, has the raster asked for on the
  // document's grid and, for pixels, is a pixel layer. So "T" lends its mask but not its pixels,
  // and "G" lends its mask while having no pixels at all.
  const Case cases[] = {
      {"P", false, true},  {"P", true, false}, {"L", false, false}, {"L", true, false},
      {"T", false, false}, {"T", true, true},  {"U", true, false},  {"W", true, false},
      {"G", false, false}, {"G", true, true},  {"C", false, true},  {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + (c.mask ? " mask" : " pixels"));
    // Built anew for each case, so the history and dirty tiles checked below start from the same
    // state.
    KindsDocument kinds;
    LumatelDocument& document = *kinds.document;
    const Uuid id = *c.layer ? kinds.ids.at(c.layer) : Uuid::random();
    // Creating a host or a stroke, granted or refused, must leave no trace: same fingerprint, no
    // dirty tile, and the single history entry the document began with.
    const std::uint64_t before = document.fingerprint();
    const std::unique_ptr<LumatelOmbrelHost> host =
        LumatelOmbrelHost::create(kinds.document, id, c.mask);
    ASSERT_EQ(host != nullptr, c.lent);
    const bool stroked =
        LumatelBrushStroke::create(kinds.document, id, c.mask, testBrush(BrushKind::paint), {},
                                   kSeed) != nullptr;
    EXPECT_EQ(stroked, c.lent) << "a brush stroke is refused exactly where the host is";
    EXPECT_EQ(document.fingerprint(), before);
    EXPECT_TRUE(document.dirtyTiles().empty());
    EXPECT_EQ(document.history().size(), 1u);
    // A refused case has no host to look into.
    if (!host) continue;

    const LumatelLayer& record = recordOf(document, id);
    const TileSet& raster = c.mask ? *record.mask : *record.pixels;
    const Layer& layer = *host->layer();
    // The tile lists hold pointers, so this compares identity and not pixel values.
    EXPECT_EQ(layer.tiles(), raster.tiles()) << "the very same tile objects";
    EXPECT_EQ(layer.name, "host");
    // The painting layer has an id of its own; the host remembers the id of the layer it borrowed
    // from, as the next check shows.
    EXPECT_NE(layer.id(), id);
    EXPECT_EQ(host->layerID(), id);
    EXPECT_EQ(host->mask(), c.mask);
    const OmbrelDocument& painting = host->host();
    EXPECT_EQ(painting.grid(), document.grid());
    EXPECT_EQ(painting.layers().size(), 1u);
    EXPECT_EQ(painting.activeIndex(), 0);
    EXPECT_EQ(painting.undoDepth(), 0);
    EXPECT_FALSE(painting.canRedo());
    EXPECT_TRUE(painting.dirtyTiles().empty());
    // A null entry stands for an absent tile. Present ones have to be frozen because both
    // documents hold them, and a write by the host must go to a copy.
    for (const TilePtr& tile : layer.tiles()) {
      EXPECT_TRUE(!tile || tile->frozen()) << "the record keeps its tiles when the host writes";
    }
    EXPECT_TRUE(host->isCurrent());
  }
}

TEST(LumatelOmbrelHost, NeedsADocument) {
  EXPECT_FALSE(LumatelOmbrelHost::create(nullptr, Uuid::random(), false));
  EXPECT_FALSE(LumatelBrushStroke::create(nullptr, Uuid::random(), false,
                                          testBrush(BrushKind::paint), {}, kSeed));
}

TEST(LumatelOmbrelHost, SharesTheResolutionAndTheSelectionObject) {
  KindsDocument kinds;
  kinds.document->setDpi(300);
  // Both settings are made before the host is created, so the test covers what is handed over at
  // creation and not later changes.
  kinds.document->selectAll();
  const auto host = LumatelOmbrelHost::create(kinds.document, kinds.ids.at("P"), false);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->host().dpi(), 300);
  EXPECT_EQ(host->host().selection(), kinds.document->selection());
}

TEST(LumatelOmbrelHost, SyncStoresTheHostTilesAndMovesOnlyTheNewlyMarkedTiles) {
  KindsDocument kinds;
  LumatelDocument& document = *kinds.document;
  const Uuid id = kinds.ids.at("C");
  const auto host = LumatelOmbrelHost::create(kinds.document, id, false);
  ASSERT_TRUE(host);
  // Kept to show that the flag given to sync decides whether the version rises.
  const int version = recordOf(document, id).version;

  // The stroke runs along row 40 from x 280 to 290 and stays inside tile 1, the top right of the
  // four, so that is the one tile expected to be marked.
  host->host().paintStroke(across(40, 280, 290), testBrush(BrushKind::paint), OmbrelColor::black,
                           host->layer(), kSeed);
  EXPECT_TRUE(host->sync(false));
  const LumatelLayer& child = recordOf(document, id);
  EXPECT_EQ(child.pixels->tiles(), host->layer()->tiles());
  EXPECT_EQ(child.pixels->pixel(285, 40), (RGBA8{0, 0, 0, 255}));
  EXPECT_EQ(child.version, version);
  // Taking the marks also clears them, so the check after the second sync sees only what that sync
  // adds.
  EXPECT_EQ(document.takeDirtyTiles(), std::vector<int>{1});
  EXPECT_TRUE(host->host().dirtyTiles().empty());

  EXPECT_TRUE(host->sync(true));
  EXPECT_EQ(recordOf(document, id).version, version + 1);
  EXPECT_TRUE(document.takeDirtyTiles().empty()) << "nothing was marked since the last sync";
}

// Anything that puts other tiles into the layer record, or takes the record away, leaves the
// host stale: a sync then stores nothing, whatever the host painted.
TEST(LumatelOmbrelHost, RefusesToStoreOverAReplacedRaster) {
  struct Case {
    const char* name;
    std::function<void(LumatelDocument&, const Uuid&)> interrupt;
    // True when the host must refuse to store after the interruption.
    bool stale;
  };
  // Edits the layer record directly, past the host, and commits, which gives undo a step to take
  // back.
  const auto paintAndCommit = [](LumatelDocument& document, const Uuid& id) {
    document.update(id, true, [](LumatelLayer& layer) {
      layer.pixels->setPixel(200, 200, {9, 9, 9, 255});
    });
    document.commit("Edit");
  };
  const Case cases[] = {
      {"undo",
       [&](LumatelDocument& d, const Uuid& id) {
         // The host's first stroke was synced but not committed before this step. "Edit" takes it
         // in, and undo returns to the starting state from before the stroke, whose tiles are not
         // the host's.
         paintAndCommit(d, id);
         d.undo();
       },
       true},
      {"revert to the last commit", [](LumatelDocument& d, const Uuid&) { d.revertToLastCommit(); },
       true},
      {"canvas resized",
       [](LumatelDocument& d, const Uuid&) { LumatelDocumentTestAccess::resize(d, 600, 300); },
       true},
      {"layer deleted", [](LumatelDocument& d, const Uuid& id) { d.deleteLayer(id); }, true},
      {"raster replaced",
       [](LumatelDocument& d, const Uuid& id) {
         // The new raster fits the grid and the layer still exists, so the host can tell only by
         // the tiles that they are not its own.
         d.setRaster(id, false, leftHalfCovered(d.grid()), true);
       },
       true},
      {"snapshot restored",
       [](LumatelDocument& d, const Uuid&) { d.restoreSnapshot(d.snapshots().front().id); }, true},
      {"undo back to the tiles the host stored",
       [&](LumatelDocument& d, const Uuid& id) {
         // This commit makes the difference from the plain undo case: undo now returns to a step
         // that holds the tiles the host stored, so the host stays current.
         d.commit("Stroke so far");
         paintAndCommit(d, id);
         d.undo();
       },
       false},
      {"history step committed", [](LumatelDocument& d, const Uuid&) { d.commit("Other"); }, false},
      {"another layer's raster replaced",
       [](LumatelDocument& d, const Uuid&) {
         // The first layer is "Base", while the host works on "Paint", the last one.
         const Uuid other = d.layers().front().id;
         d.setRaster(other, false, TileSet(d.grid()), true);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TileGrid grid(kSide, kSide);
    const std::shared_ptr<LumatelDocument> document = baseAndPaintDocument();
    const Uuid id = document->layers().back().id;
    // Taken before the host paints, so restoring it brings back a raster without the stroke.
    document->takeSnapshot("Before");
    const auto host = LumatelOmbrelHost::create(document, id, false);
    ASSERT_TRUE(host);
    // Paints on the host's layer alone; the layered document learns of it at the next sync.
    const auto paint = [&](double y) {
      host->host().paintStroke(across(y, 20, 60), testBrush(BrushKind::paint), OmbrelColor::black,
                               host->layer(), kSeed);
    };
    paint(20);
    // From here the record holds the host's tiles, and each interruption starts from a host in
    // step with it.
    ASSERT_TRUE(host->sync(false));

    c.interrupt(*document, id);
    // The fingerprint and the record are read after the interruption, since a refused sync must
    // leave exactly this state. The record is empty when the layer was deleted.
    const std::uint64_t interrupted = document->fingerprint();
    const std::optional<LumatelLayer> record = document->layer(std::optional<Uuid>(id));
    // Clears the marks left by the interruption, so that those found later come from the sync.
    document->takeDirtyTiles();
    EXPECT_EQ(host->isCurrent(), !c.stale);
    // A stale host can still be painted on; the refusal comes at the sync. Row 80 lies apart from
    // the first stroke at row 20, so pixel (40, 80) shows whether this stroke arrived.
    paint(80);
    EXPECT_EQ(host->sync(true), !c.stale);
    EXPECT_EQ(host->isDetached(), c.stale);
    if (!c.stale) {
      EXPECT_EQ(recordOf(*document, id).pixels->pixel(40, 80), (RGBA8{0, 0, 0, 255}));
      continue;
    }
    expectLeftAsReplaced(*document, id, record, interrupted);
    // A detached host stays so, even when the record holds its tiles again.
    if (document->grid() != grid) continue;
    // With these tiles in the record, a comparison of tiles alone would call the host current
    // again; the earlier refusal has to outweigh it. A resized document is skipped above because
    // the host's raster is on the old grid.
    document->setRaster(id, false, host->layer()->tileSet(), false);
    EXPECT_FALSE(host->isCurrent());
    EXPECT_FALSE(host->sync(false));
  }
}

}  // namespace
}  // namespace lumatel
