// Catalogue filters on a layer: the whole canvas filtered and written back through a hard, a
// feathered or an oversized selection or into every tile, on pixels and on masks (through
// their grey picture), and the calls that must change nothing, on a canvas whose right tile is
// cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/FilterCatalog.h"
#include "engine/document/MaskGrayPicture.h"
#include "engine/document/tests/LayerEditFixture.h"
#include "engine/document/tests/UnchangedDocument.h"

namespace lumatel {
namespace {

using namespace edittest;

// Two tiles: the left one 256 x 200, the right one 44 x 200.
constexpr int kWidth = 300, kHeight = 200;
const TileGrid kGrid(kWidth, kHeight);
const IRect kBox{40, 40, 240, 100};  // across the tile border
const RGBA8 kGreen{0, 255, 0, 255};

const FilterDef& blur() { return *FilterCatalog::named("gaussian"); }

// Solid green left of the box's left edge, then vertical stripes of red and blue 6 wide: so a
// blurred pixel just inside the box shows green it could only have taken from outside.
TileSet stripes() {
  TileSet raster(kGrid);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool red = (x / 6) % 2 == 0;
      raster.setPixel(x, y,
                      x < kBox.x ? kGreen
                      : red      ? RGBA8{255, 0, 0, 255}
                                 : RGBA8{0, 0, 255, 255});
    }
  }
  return raster;
}

// A pixel layer "Stripes" and, above it, a pixel layer "Masked" whose mask hides the left half
// of the canvas fully and nothing on the right.
struct FilterDocument {
  std::shared_ptr<LumatelDocument> document;
  Uuid stripesID, maskedID;

  FilterDocument() {
    LumatelLayer striped = pixelLayerOf("Stripes", stripes());
    LumatelLayer masked = pixelLayerOf("Masked", solid(kGrid, kGreen));
    TileSet mask(kGrid);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth / 2; ++x) mask.setPixel(x, y, RGBA8{255, 255, 255, 255});
    }
    masked.mask = std::move(mask);
    stripesID = striped.id;
    maskedID = masked.id;
    document = documentOf(kWidth, kHeight, layersOf(std::move(striped), std::move(masked)));
  }

  const LumatelLayer& record(const Uuid& id) const { return recordOf(*document, id); }
  bool allDirty() { return static_cast<int>(document->takeDirtyTiles().size()) == kGrid.count(); }
};

// The rule of a write-back by coverage c: the filtered byte replaces the old one at 255, mixes
// with it in between, and leaves it at 0.
std::uint8_t mixed(std::uint8_t filtered, std::uint8_t old, unsigned c) {
  return static_cast<std::uint8_t>((filtered * c + old * (255 - c) + 127) / 255);
}

TEST(DocumentFilters, ABlurIsWrittenBackByTheSelectionsCoverage) {
  struct Case {
    const char* name;
    SelectionPtr selection;
  };
  // A selection of another size is read cut or padded to the canvas at its top-left corner.
  const Case cases[] = {
      {"a rectangle", rectSelection(kWidth, kHeight, kBox)},
      {"a feathered rectangle", featheredSelection(kWidth, kHeight, kBox, 4)},
      {"a rectangle on a larger canvas", rectSelection(kWidth + 60, kHeight + 30, kBox)},
  };
  for (const Case& c : cases) {
    FilterDocument f;
    f.document->setSelection(c.selection);
    const RGBABuffer before = f.record(f.stripesID).pixels->toBuffer();
    const RGBABuffer blurred = FilterCatalog::apply(blur(), blur().defaults(), before);
    const std::uint64_t start = f.document->fingerprint();
    ASSERT_TRUE(f.document->applyFilter(blur(), blur().defaults(), f.stripesID, false)) << c.name;
    EXPECT_EQ(f.record(f.stripesID).version, 1) << c.name;
    EXPECT_TRUE(f.allDirty()) << c.name;

    const TileSet& after = *f.record(f.stripesID).pixels;
    int partial = 0;
    forEveryPixel(kWidth, kHeight, [&](int x, int y) {
      const unsigned coverage = c.selection->value(x, y);
      partial += coverage > 0 && coverage < 255;
      const RGBA8 old = before.pixel(x, y), got = after.pixel(x, y);
      const RGBA8 filtered = blurred.pixel(x, y);
      for (int k = 0; k < 4; ++k) {
        if (got[k] != mixed(filtered[k], old[k], coverage)) return false;
      }
      return true;
    });
    if (std::string(c.name).find("feathered") != std::string::npos) {
      EXPECT_GT(partial, 100) << c.name << ": the edge mixes old and filtered pixels";
    }
    // The filter saw the whole canvas: green from outside bleeds into the box's first column,
    // but not into its middle.
    EXPECT_GT(after.pixel(kBox.x + 1, 90)[1], 20) << c.name;
    EXPECT_EQ(after.pixel(kBox.x + 60, 90)[1], 0) << c.name;
    expectUndoneAndRedone(*f.document, start);
  }
}

// On a canvas of whole tiles: a tile the selection covers fully gets the filtered bytes (its
// frozen original, still held by the history, is not written), a tile it covers in part mixes,
// and the tiles it does not reach stay the very tiles they were.
TEST(DocumentFilters, ASelectionWritesOnlyTheTilesItReaches) {
  const TileGrid grid(768, 512);  // 3 x 2 whole tiles
  TileSet photo(grid);
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      photo.setPixel(x, y,
                     {static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 3),
                      static_cast<std::uint8_t>((x / 7) % 2 * 200), 255});
    }
  }
  LumatelLayer layer = pixelLayerOf("Photo", photo);
  const Uuid id = layer.id;
  auto document = documentOf(grid.width(), grid.height(), layersOf(std::move(layer)));
  // Tile 0 whole, and a ramp from 240 down to 0 inside tile 4, so tiles 1 and 3 lie inside
  // the selection's bounds without being selected.
  SelectionMask coverage(static_cast<std::size_t>(grid.width()) * grid.height(), 0);
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      const bool first = x < kTileSize && y < kTileSize;
      const bool ramp = x >= 300 && x < 348 && y >= 300 && y < 340;
      coverage[static_cast<std::size_t>(y) * grid.width() + x] =
          static_cast<std::uint8_t>(first  ? 255
                                    : ramp ? (348 - x) * 5
                                           : 0);
    }
  }
  const SelectionPtr selection = SelectionTools::selection(coverage, grid.width(), grid.height(),
                                                           SelectionOp::replace, nullptr);
  document->setSelection(selection);
  const std::vector<TilePtr> before = recordOf(*document, id).pixels->tiles();
  const RGBABuffer original = recordOf(*document, id).pixels->toBuffer();
  const RGBABuffer blurred = FilterCatalog::apply(blur(), blur().defaults(), original);

  ASSERT_TRUE(document->applyFilter(blur(), blur().defaults(), id, false));
  const TileSet& after = *recordOf(*document, id).pixels;
  forEveryPixel(grid.width(), grid.height(), [&](int x, int y) {
    const RGBA8 got = after.pixel(x, y), old = original.pixel(x, y), f = blurred.pixel(x, y);
    for (int k = 0; k < 4; ++k) {
      if (got[k] != mixed(f[k], old[k], selection->value(x, y))) return false;
    }
    return true;
  });
  EXPECT_NE(after.tiles()[0], before[0]);
  EXPECT_NE(after.tiles()[4], before[4]);
  for (int index : {1, 2, 3, 5}) EXPECT_EQ(after.tiles()[index], before[index]) << index;
  document->revertToLastCommit();
  EXPECT_TRUE(recordOf(*document, id).pixels->tiles() == before) << "the history kept its tiles";
  EXPECT_TRUE(recordOf(*document, id).pixels->fingerprint() == photo.fingerprint());
}

TEST(DocumentFilters, WithoutASelectionTheFilteredCanvasIsCopiedIntoEveryTile) {
  FilterDocument f;
  const RGBABuffer blurred =
      FilterCatalog::apply(blur(), blur().defaults(), f.record(f.stripesID).pixels->toBuffer());
  const std::uint64_t start = f.document->fingerprint();
  ASSERT_TRUE(f.document->applyFilter(blur(), blur().defaults(), f.stripesID, false));
  const TileSet& after = *f.record(f.stripesID).pixels;
  forEveryPixel(kWidth, kHeight,
                [&](int x, int y) { return after.pixel(x, y) == blurred.pixel(x, y); });
  EXPECT_TRUE(f.allDirty());
  expectUndoneAndRedone(*f.document, start);
}

TEST(DocumentFilters, ABlurOnAHardEdgedMaskGivesIntermediateHiddenAmountsAlongTheEdge) {
  FilterDocument f;
  const TileSet pixelsBefore = *f.record(f.maskedID).pixels;
  ASSERT_TRUE(f.document->applyFilter(blur(), blur().defaults(), f.maskedID, true));
  const LumatelLayer& layer = f.record(f.maskedID);
  EXPECT_EQ(layer.version, 1);
  EXPECT_TRUE(layer.pixels->tiles() == pixelsBefore.tiles()) << "the pixels are not the mask";
  EXPECT_TRUE(f.allDirty());
  const TileSet& mask = *layer.mask;
  int previous = 256;
  for (int x = 0; x < kWidth; ++x) {
    const RGBA8 p = mask.pixel(x, 100);
    ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "all four bytes hide, at " << x;
    ASSERT_LE(p[3], previous) << "hidden amounts fall from left to right, at " << x;
    previous = p[3];
  }
  EXPECT_EQ(mask.alpha(20, 100), 255);
  EXPECT_EQ(mask.alpha(280, 100), 0);
  const int edge = mask.alpha(kWidth / 2, 100);
  EXPECT_GT(edge, 60);
  EXPECT_LT(edge, 195);
}

TEST(DocumentFilters, AMaskWithoutTilesIsFilteredAsAllWhiteAndGetsEveryTile) {
  FilterDocument f;
  f.document->update(f.maskedID, false, [](LumatelLayer& layer) { layer.mask = TileSet(kGrid); });
  ASSERT_TRUE(f.document->applyFilter(blur(), blur().defaults(), f.maskedID, true));
  const TileSet& mask = *f.record(f.maskedID).mask;
  for (int i = 0; i < kGrid.count(); ++i) {
    ASSERT_TRUE(mask.tile(i)) << "tile " << i << " is present";
    EXPECT_TRUE(mask.tile(i)->isEmpty()) << "tile " << i << " hides nothing";
  }
}

TEST(DocumentFilters, RefusedCallsChangeNothing) {
  FilterDef unmade = blur();
  unmade.ciName = "CINoSuchFilter";
  struct Case {
    const char* name;
    const FilterDef* def;
    bool mask;
    std::function<Uuid(FilterDocument&)> target;
  };
  const Case cases[] = {
      {"an unknown id", &blur(), false, [](FilterDocument&) { return Uuid::random(); }},
      {"a locked layer", &blur(), false,
       [](FilterDocument& f) {
         f.document->update(f.stripesID, false, [](LumatelLayer& l) { l.isLocked = true; });
         return f.stripesID;
       }},
      {"a text layer's pixels", &blur(), false,
       [](FilterDocument& f) { return f.document->addText(TextSpec("Qaro")); }},
      {"a missing mask", &blur(), true, [](FilterDocument& f) { return f.stripesID; }},
      {"a filter that cannot be made, on pixels", &unmade, false,
       [](FilterDocument& f) { return f.stripesID; }},
      {"a filter that cannot be made, on a mask", &unmade, true,
       [](FilterDocument& f) { return f.maskedID; }},
  };
  for (const Case& c : cases) {
    FilterDocument f;
    f.document->setSelection(rectSelection(kWidth, kHeight, kBox));
    const Uuid id = c.target(f);
    f.document->takeDirtyTiles();
    const Unchanged unchanged(*f.document);
    EXPECT_FALSE(f.document->applyFilter(*c.def, c.def->defaults(), id, c.mask)) << c.name;
    unchanged.check(c.name);
  }
}

// The grey picture reads 255 minus the hidden amount, 255 where the mask has no tile or does not
// reach; back in mask form only the red byte counts.
TEST(DocumentFilters, MasksBecomeGreyPicturesAndBack) {
  struct Case {
    const char* name;
    TileGrid maskGrid;
  };
  const Case cases[] = {{"on the canvas's grid", kGrid}, {"on a smaller grid", TileGrid(200, 150)}};
  for (const Case& c : cases) {
    TileSet mask(c.maskGrid);
    mask.setPixel(3, 4, RGBA8{100, 100, 100, 100});
    mask.setPixel(5, 4, RGBA8{255, 255, 255, 255});
    mask.setPixel(6, 4, RGBA8{0, 0, 0, 0});
    const RGBABuffer gray = maskGrayPicture(mask, kGrid);
    ASSERT_EQ(gray.width(), kWidth) << c.name;
    ASSERT_EQ(gray.height(), kHeight) << c.name;
    EXPECT_EQ(gray.pixel(3, 4), (RGBA8{155, 155, 155, 255})) << c.name;
    EXPECT_EQ(gray.pixel(5, 4), (RGBA8{0, 0, 0, 255})) << c.name;
    EXPECT_EQ(gray.pixel(6, 4), (RGBA8{255, 255, 255, 255})) << c.name;
    EXPECT_EQ(gray.pixel(280, 10), (RGBA8{255, 255, 255, 255})) << c.name << ": no tile";
    EXPECT_EQ(gray.pixel(100, 190), (RGBA8{255, 255, 255, 255})) << c.name;
  }
  RGBABuffer filtered(3, 1);
  const std::uint8_t bytes[] = {255, 0, 9, 0, 0, 255, 255, 255, 155, 7, 8, 9};
  std::memcpy(filtered.data(), bytes, sizeof bytes);
  const RGBABuffer back = grayToMask(filtered);
  EXPECT_EQ(back.pixel(0, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(back.pixel(1, 0), (RGBA8{255, 255, 255, 255}));
  EXPECT_EQ(back.pixel(2, 0), (RGBA8{100, 100, 100, 100}));
}

}  // namespace
}  // namespace lumatel
