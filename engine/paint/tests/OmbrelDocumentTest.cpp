/*
 * Checks a document apart from its undo steps: how it is built, its active layer, selection, dirty
 * tiles, captured state and fingerprint, and how onion skin settings are stored as JSON. There are
 * two ways to build one: from a size and optional background, where the document makes its own
 * layers, or from a finished layer stack, which it shares with the caller. Dirty tiles are the
 * grid indices marked for redrawing, and they pile up until taken. A captured state shares the
 * layers' tiles and freezes them, so later painting leaves it as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/PixelLimits.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {
namespace {

std::set<int> allTiles(int count) {
  std::set<int> tiles;
  for (int i = 0; i < count; ++i) tiles.insert(i);
  return tiles;
}

// Names come out in stack order from the bottom up, so a background is first.
std::vector<std::string> names(const OmbrelDocument& document) {
  std::vector<std::string> out;
  for (const LayerPtr& layer : document.layers()) out.push_back(layer->name);
  return out;
}

// Each row gives the constructor's input and what must come out. A size below 1 is raised to 1, a
// background adds a layer underneath and leaves the one above active, and only a background with
// visible colour marks tiles dirty.
TEST(OmbrelDocumentTest, NewPictures) {
  struct Case {
    std::string name;
    std::int64_t width, height;
    std::optional<OmbrelColor> background;
    int expectedWidth, expectedHeight;
    std::vector<std::string> layers;
    int active;
    std::size_t dirty;
  };
  const Case cases[] = {
      {"no size", 0, -5, std::nullopt, 1, 1, {"Layer 1"}, 0, 0},
      {"no background", 700, 200, std::nullopt, 700, 200, {"Layer 1"}, 0, 0},
      {"transparent background",
       10,
       10,
       OmbrelColor::clear,
       10,
       10,
       {"Background", "Layer 1"},
       1,
       0},
      {"white background", 300, 300, OmbrelColor::white, 300, 300, {"Background", "Layer 1"}, 1, 4},
  };
  for (const Case& c : cases) {
    OmbrelDocument document(c.width, c.height, 150, c.background);
    EXPECT_EQ(document.width(), c.expectedWidth) << c.name;
    EXPECT_EQ(document.height(), c.expectedHeight) << c.name;
    EXPECT_EQ(document.dpi(), 150) << c.name;
    EXPECT_EQ(names(document), c.layers) << c.name;
    EXPECT_EQ(document.activeIndex(), c.active) << c.name;
    EXPECT_EQ(document.dirtyTiles().size(), c.dirty) << c.name;
    EXPECT_EQ(document.selection(), nullptr) << c.name;
    // Creating the background is part of opening the picture and is not counted as a change.
    EXPECT_EQ(document.changeCount(), 0) << c.name;
    EXPECT_TRUE(document.layers().back()->isEmpty()) << c.name;
  }
  // The white background fills all four tiles completely, also beyond the canvas edge.
  OmbrelDocument white(300, 300, 72, OmbrelColor::white);
  EXPECT_EQ(white.dirtyTiles(), allTiles(4));
  for (const TilePtr& tile : white.layers()[0]->tiles()) {
    ASSERT_NE(tile, nullptr);
    // The last four bytes are the tile's bottom right pixel, so these are its alpha and its blue.
    // In tiles 1 to 3 that pixel lies beyond the 300-pixel edge.
    EXPECT_EQ(tile->pixels()[kTileBytes - 1], 255);
    EXPECT_EQ(tile->pixels()[kTileBytes - 2], 255);
    // The history's first step holds it: the next write copies.
    EXPECT_TRUE(tile->frozen());
  }
  EXPECT_EQ(OmbrelDocument(1, 1).grid().count(), 1);
}

TEST(OmbrelDocumentTest, Limits) {
  OmbrelDocument document(10, 10);
  EXPECT_EQ(document.maxUndoSteps(), 100);
  EXPECT_EQ(document.maxUndoBytes(), 1'500'000'000);
  EXPECT_THROW(OmbrelDocument(kMaxPixelSide + 1, 1), PixelSizeError);
  // 1.6 billion pixels are refused while the 900 million of 30,000 x 30,000 pass. That large
  // picture is cheap to open because a layer without content holds no tiles; as one full buffer it
  // would take 3.6 GB.
  EXPECT_THROW(OmbrelDocument(40'000, 40'000), PixelSizeError);
  EXPECT_NO_THROW(OmbrelDocument(30'000, 30'000));
}

// Unlike the constructor for new pictures, this one throws on a side of zero or less instead of
// raising it to 1.
TEST(OmbrelDocumentTest, TheReadersInitialiserChecksWhatFilesGiveIt) {
  const TileGrid grid(300, 100);
  // Makes new layers on each call, so documents from different cases never share one.
  const auto stack = [&] {
    return std::vector<LayerPtr>{std::make_shared<Layer>("A", grid),
                                 std::make_shared<Layer>("B", grid)};
  };
  struct SizeCase {
    std::int64_t width, height;
  };
  for (const SizeCase c : {SizeCase{0, 100}, SizeCase{300, 0}, SizeCase{-300, 100}}) {
    EXPECT_THROW(OmbrelDocument(c.width, c.height, 72, stack(), 0), PixelSizeError)
        << c.width << " x " << c.height;
  }
  struct ActiveCase {
    int given, stored;
  };
  // An index outside the stack is moved to the nearest end: with two layers, 5 becomes 1 and -1
  // becomes 0.
  for (const ActiveCase c : {ActiveCase{1, 1}, ActiveCase{5, 1}, ActiveCase{-1, 0}}) {
    const OmbrelDocument document(300, 100, 72, stack(), c.given);
    EXPECT_EQ(document.activeIndex(), c.stored) << "given " << c.given;
    EXPECT_EQ(&document.activeLayer(), document.layers()[c.stored].get());
  }
  // An empty stack gets one new layer, and the given index 3 then falls back to 0.
  const OmbrelDocument empty(300, 100, 300, {}, 3);
  EXPECT_EQ(names(empty), std::vector<std::string>{"Layer 1"});
  EXPECT_EQ(empty.activeIndex(), 0);
  EXPECT_EQ(empty.dpi(), 300);

  std::vector<LayerPtr> mixed = stack();
  // 100 x 300 and 300 x 100 both have two tiles, so a check of the tile count alone would let this
  // layer through; the grids themselves must match.
  mixed.push_back(std::make_shared<Layer>("C", TileGrid(100, 300)));
  EXPECT_THROW(OmbrelDocument(300, 100, 72, mixed, 0), std::invalid_argument);
  EXPECT_THROW(OmbrelDocument(300, 100, 72, {nullptr}, 0), std::invalid_argument);

  // Lent layers are shared, not copied.
  const std::vector<LayerPtr> lent = stack();
  const OmbrelDocument host(300, 100, 72, lent, 0);
  EXPECT_EQ(host.layers()[1], lent[1]);
  // A document built from existing layers starts with nothing marked, even though it has not been
  // drawn yet.
  EXPECT_TRUE(host.dirtyTiles().empty());
}

TEST(OmbrelDocumentTest, ActiveIndexStaysInsideTheStack) {
  const TileGrid grid(10, 10);
  OmbrelDocument document(10, 10, 72,
                          {std::make_shared<Layer>("A", grid), std::make_shared<Layer>("B", grid),
                           std::make_shared<Layer>("C", grid)},
                          0);
  document.setActiveIndex(7);
  EXPECT_EQ(document.activeIndex(), 2);
  document.setActiveIndex(-3);
  EXPECT_EQ(document.activeIndex(), 0);
  EXPECT_EQ(document.index(document.layers()[1]->id()), 1);
  // An unknown identifier gives no index rather than a default one.
  EXPECT_EQ(document.index(Uuid::random()), std::nullopt);
}

TEST(OmbrelDocumentTest, SelectionOperationsLeaveTheDisplayAlone) {
  OmbrelDocument document(300, 200);
  // Without a selection there is nothing to invert, so this must not turn into selecting
  // everything.
  document.invertSelection();
  EXPECT_EQ(document.selection(), nullptr);
  document.deselect();
  document.selectAll();
  ASSERT_NE(document.selection(), nullptr);
  EXPECT_EQ(document.selection()->bounds(), (IRect{0, 0, 300, 200}));
  const SelectionPtr all = document.selection();
  // Inverting a full selection leaves no pixel selected, which is stored as null and not as an
  // empty selection object.
  document.invertSelection();
  EXPECT_EQ(document.selection(), nullptr);
  document.setSelection(all);
  EXPECT_EQ(document.selection(), all);  // the same object, not a copy
  EXPECT_TRUE(document.dirtyTiles().empty());
}

TEST(OmbrelDocumentTest, MarkDirtyAddsTheTilesOfARectangle) {
  OmbrelDocument document(600, 600);
  // Columns 250 to 269 cross the tile border at 256, so two tiles are marked.
  document.markDirty(IRect{250, 10, 20, 10});
  EXPECT_EQ(document.dirtyTiles(), (std::set<int>{0, 1}));
  // The rectangle is cut to the canvas first. Row 500 lies in the second tile row, so it adds
  // tiles 3, 4 and 5 to the two already marked.
  document.markDirty(IRect{-50, 500, 10000, 1});
  EXPECT_EQ(document.dirtyTiles(), (std::set<int>{0, 1, 3, 4, 5}));
  // Column 700 would still fall in tile 2, which spans 512 to 767, but the canvas ends at 600.
  // Clipping goes by the canvas, not by the grid.
  document.markDirty(IRect{700, 0, 5, 5});
  EXPECT_EQ(document.dirtyTiles().size(), 5u);
}

TEST(OmbrelDocumentTest, CapturesShareFrozenTiles) {
  OmbrelDocument document(300, 300, 72, OmbrelColor(1, 0, 0, 1));
  // The layer above the red background, index 1, is the active one.
  Layer& ink = document.activeLayer();
  ink.writableTile(0).pixels()[3] = 77;
  ink.name = "Ink";
  const OmbrelDocument::State state = document.captureState();
  ASSERT_EQ(state.layers.size(), 2u);
  EXPECT_EQ(state.layers[1].name, "Ink");
  EXPECT_EQ(state.active, 1);
  EXPECT_TRUE(state.layers[1].tiles[0]->frozen());
  // The capture froze this tile, so writableTile swaps in a copy and the state keeps 77.
  ink.writableTile(0).pixels()[3] = 1;
  EXPECT_EQ(state.layers[1].tiles[0]->pixels()[3], 77);
  EXPECT_EQ(ink.pixel(0, 0)[3], 1);
}

TEST(OmbrelDocumentTest, FingerprintsCoverSizeAndLayers) {
  const auto fingerprint = [](std::int64_t width, std::int64_t height, const char* name) {
    OmbrelDocument document(width, height);
    document.activeLayer().name = name;
    return document.fingerprint();
  };
  // Two documents built separately agree, so nothing random to a document, such as an identifier,
  // may enter the digest.
  EXPECT_EQ(fingerprint(10, 20, "A"), fingerprint(10, 20, "A"));
  EXPECT_NE(fingerprint(10, 20, "A"), fingerprint(20, 10, "A"));
  EXPECT_NE(fingerprint(10, 20, "A"), fingerprint(10, 20, "B"));
  OmbrelDocument two(10, 20, 72, OmbrelColor::clear);
  OmbrelDocument one(10, 20);
  // A transparent background adds no visible pixel, yet the extra layer still has to change the
  // digest.
  EXPECT_NE(two.fingerprint(), one.fingerprint());
}

TEST(OnionSkinTest, StoredByFieldNameWithEveryKeyRequired) {
  const OnionSkin defaults;
  EXPECT_FALSE(defaults.enabled);
  EXPECT_EQ(defaults.before, 1);
  EXPECT_EQ(defaults.opacity, 0.4);
  EXPECT_EQ(defaults.beforeColor, OmbrelColor(0.95, 0.2, 0.25, 1));
  EXPECT_EQ(defaults.afterColor, OmbrelColor(0.15, 0.75, 0.35, 1));

  OnionSkin custom;
  custom.enabled = true;
  custom.after = 3;
  custom.tint = false;
  const Json json = custom.toJson();
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  // The keys keep this order when written; sorted by name, "after" would come first.
  EXPECT_EQ(keys, (std::vector<std::string>{"enabled", "before", "after", "opacity", "tint",
                                            "beforeColor", "afterColor"}));
  // Going through text and back also checks that the numbers survive being printed and parsed.
  EXPECT_EQ(OnionSkin::fromJson(parseJson(json.dump())), custom);

  struct Case {
    const char* name;
    const char* key;
    Json value;  // null removes the key
  };
  // Values are not converted to fit: 1.5 is not cut to 1, the number 1 is not taken as true, and
  // the text "0.4" is not read as a number.
  const Case cases[] = {
      {"no tint", "tint", nullptr},           {"no after colour", "afterColor", nullptr},
      {"fractional count", "before", 1.5},    {"number for a flag", "enabled", 1},
      {"text for opacity", "opacity", "0.4"},
  };
  for (const Case& c : cases) {
    // Works on a copy, so each case has exactly one thing wrong with it.
    Json broken = json;
    if (c.value.is_null()) {
      broken.erase(c.key);
    } else {
      broken[c.key] = c.value;
    }
    EXPECT_THROW(OnionSkin::fromJson(broken), JsonDecodeError) << c.name;
  }
  OnionSkin bad;
  // JSON has no way to write NaN, so encoding has to fail instead of storing something that cannot
  // be read back.
  bad.opacity = std::nan("");
  EXPECT_THROW(bad.toJson(), JsonEncodeError);
}

}  // namespace
}  // namespace lumatel
