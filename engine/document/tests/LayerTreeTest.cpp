/*
 * Checks how a document finds, lists, names, adds and edits the layers of a nested tree, along
 * with whole-canvas selections, editable rasters and version stamps. Most tests build a small tree
 * through the fixture, whose constructor starts the history and drains the dirty tiles, then call
 * the document and compare shapes, names or pixels written out as text or values. Several go on to
 * commit and undo, or revert, to show that edits made in place don't reach states the history
 * already holds. Tables whose cases share one document rely on their order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/document/LayerNames.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/LayerTreeFixture.h"

namespace lumatel {
namespace {

// Writes each row as name and depth in the order given, so one string covers order, nesting and
// hidden rows.
std::string rowText(const std::vector<LayerRow>& rows) {
  std::string out;
  for (const LayerRow& row : rows) {
    if (!out.empty()) out += ' ';
    out += row.layer.name + ':' + std::to_string(row.depth);
  }
  return out;
}

// Doesn't descend into children, so the text shows exactly the order of the list passed in.
std::string names(const std::vector<LumatelLayer>& layers) {
  std::string out;
  for (const LumatelLayer& layer : layers) out += (out.empty() ? "" : " ") + layer.name;
  return out;
}

// [A, G(B, H(C, D)), E]; E is a text layer holding a child of its own, which no list of the
// panel shows but every walk finds.
TreeDocument nestedTree() {
  LumatelLayer text = namedLayer("E", LumatelLayerKind::text);
  text.children.push_back(namedLayer("X"));
  return TreeDocument(
      layersOf(namedLayer("A"),
               groupOf("G", layersOf(namedLayer("B"),
                                     groupOf("H", layersOf(namedLayer("C"), namedLayer("D"))))),
               std::move(text)),
      "C");
}

TEST(LayerTreeTest, PathsAndContainersOfANestedTree) {
  const TreeDocument tree = nestedTree();
  const LumatelDocument& document = tree.document;
  struct Case {
    std::string name;
    IndexPath path;
    // The path of the layer whose children hold this one, empty at the top level, and the index
    // among them. D at {1, 1, 1} sits in H at {1, 1}, at index 1.
    LayerContainer container;
  };
  const Case cases[] = {
      {"A", {0}, {{}, 0}},     {"G", {1}, {{}, 1}},           {"B", {1, 0}, {{1}, 0}},
      {"H", {1, 1}, {{1}, 1}}, {"C", {1, 1, 0}, {{1, 1}, 0}}, {"D", {1, 1, 1}, {{1, 1}, 1}},
      {"E", {2}, {{}, 2}},     {"X", {2, 0}, {{2}, 0}},
  };
  for (const Case& c : cases) {
    const Uuid& id = tree.id(c.name);
    EXPECT_EQ(document.path(id), c.path) << c.name;
    EXPECT_EQ(document.container(id), c.container) << c.name;
    // A path gives the layer itself and throws when it leads nowhere, whereas an optional id gives
    // an optional copy.
    EXPECT_EQ(document.layer(c.path).id, id) << c.name;
    const std::optional<LumatelLayer> copy = document.layer(std::optional<Uuid>(id));
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ(copy->name, c.name) << c.name;
  }
  EXPECT_EQ(document.activeLayer()->name, "C");

  // An id that no layer has is an ordinary outcome and gives an empty result, as does an absent
  // id.
  const Uuid unknown = Uuid::random();
  EXPECT_FALSE(document.path(unknown));
  EXPECT_FALSE(document.container(unknown));
  EXPECT_FALSE(document.layer(std::optional<Uuid>(unknown)));
  EXPECT_FALSE(document.layer(std::optional<Uuid>()));

  // Paths that no lookup gives are refused, never read outside the tree.
  for (const IndexPath& bad : std::vector<IndexPath>{{}, {3}, {-1}, {1, 2}, {0, 0}, {1, 1, 0, 0}}) {
    // In turn: no index at all, one past the three top-level layers, a negative one, one past G's
    // two children, a step into the childless A, and a step below the leaf C.
    EXPECT_THROW(document.layer(bad), std::out_of_range);
  }
}

TEST(LayerTreeTest, RowsAndAllLayers) {
  TreeDocument tree = nestedTree();
  LumatelDocument& document = tree.document;
  // Rows run from the top down with a group before its children, the reverse of the stored order,
  // and leave out X. The full list runs bottom first, also with a parent before its children, and
  // includes X.
  EXPECT_EQ(rowText(document.rows()), "E:0 G:0 H:1 D:2 C:2 B:1 A:0");
  EXPECT_EQ(names(document.allLayers()), "A G B H C D E X");

  // Collapsing H hides C and D but keeps the row of H itself.
  document.update(tree.id("H"), false, [](LumatelLayer& h) { h.isExpanded = false; });
  EXPECT_EQ(rowText(document.rows()), "E:0 G:0 H:1 B:1 A:0");
  document.update(tree.id("G"), false, [](LumatelLayer& g) { g.isExpanded = false; });
  EXPECT_EQ(rowText(document.rows()), "E:0 G:0 A:0");
  // Collapsing hides rows, never layers.
  EXPECT_EQ(names(document.allLayers()), "A G B H C D E X");

  const std::vector<LayerRow> rows = document.rows();
  // The row of a collapsed group still carries its children, so B and H are present in the layer
  // though they have no rows.
  EXPECT_EQ(rows[1].id, tree.id("G"));
  EXPECT_EQ(rows[1].layer.children.size(), 2u);
}

TEST(LayerTreeTest, UpdateAndSiblingEditsWorkInPlace) {
  TreeDocument tree = nestedTree();
  LumatelDocument& document = tree.document;

  int calls = 0;
  // An unknown id returns false without calling the edit, which the untouched counter confirms.
  EXPECT_FALSE(document.update(Uuid::random(), true, [&](LumatelLayer&) { ++calls; }));
  EXPECT_EQ(calls, 0);

  EXPECT_TRUE(document.update(tree.id("D"), false, [&](LumatelLayer& d) {
    ++calls;
    d.name = "Dee";
  }));
  EXPECT_EQ(calls, 1);
  // Without a bump the rename leaves the version alone.
  EXPECT_EQ(document.layer(IndexPath{1, 1, 1}).version, 0);
  // The bump comes after the edit, so an edit that sets the version is still raised by one.
  EXPECT_TRUE(document.update(tree.id("D"), true, [](LumatelLayer& d) { d.version = 7; }));
  EXPECT_EQ(document.layer(IndexPath{1, 1, 1}).version, 8);

  // The path names the layer whose child list is handed over, here H, so the swap reorders C and
  // the renamed D.
  document.withSiblings({1, 1}, [&](std::vector<LumatelLayer>& list) {
    ++calls;
    std::swap(list[0], list[1]);
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(shapeOf(document.layers()), "A G(B H(Dee C)) E");
  // An empty path hands over the top-level list; dropping its last entry removes E together with
  // its child X.
  document.withSiblings({}, [](std::vector<LumatelLayer>& list) { list.pop_back(); });
  EXPECT_EQ(shapeOf(document.layers()), "A G(B H(Dee C))");
  EXPECT_THROW(document.withSiblings({5}, [](std::vector<LumatelLayer>&) {}), std::out_of_range);
  // None of these marks tiles: the caller knows what it changed.
  EXPECT_TRUE(document.takeDirtyTiles().empty());

  // A step keeps the tree it was taken with.
  document.commit("Edit");
  // Undo goes back to the step recorded when the fixture was built, before the rename, the swap
  // and the removal of E. All three return, so none of those in-place edits altered the recorded
  // tree.
  document.undo();
  EXPECT_EQ(shapeOf(document.layers()), "A G(B H(C D)) E");
}

// A unique name is the base followed by the lowest free number from 1, looked for in the whole
// tree.
TEST(LayerTreeTest, UniqueNames) {
  struct Case {
    std::string name;
    std::vector<std::string> layers;  // the last one is nested in a group
    std::string base, expected;
  };
  // Only an exact match takes a number: "Layer 10" doesn't block "Layer 1", and a bare "Layer"
  // blocks nothing. With "Layer 1" and "Layer 3" taken, the gap at 2 is filled.
  const Case cases[] = {
      {"only a background", {"Background"}, "Layer", "Layer 1"},
      {"the first gap", {"Layer 1", "Layer 3"}, "Layer", "Layer 2"},
      {"the bare base blocks nothing", {"Layer"}, "Layer", "Layer 1"},
      {"names inside groups count", {"Background", "Group 1"}, "Group", "Group 2"},
      {"another base", {"Layer 1"}, "Levels", "Levels 1"},
      {"a longer name is another name", {"Layer 10", "Layer 1"}, "Layer", "Layer 2"},
  };
  for (const Case& c : cases) {
    std::vector<LumatelLayer> layers;
    // Stops before the last name, which goes into the group below. A search of the top level alone
    // would miss it, as with "Group 1", where "Group 2" is expected.
    for (std::size_t i = 0; i + 1 < c.layers.size(); ++i) layers.push_back(namedLayer(c.layers[i]));
    std::vector<LumatelLayer> nested;
    nested.push_back(namedLayer(c.layers.back()));
    layers.push_back(groupOf("Folder", std::move(nested)));
    const TreeDocument tree(std::move(layers), "");
    EXPECT_EQ(tree.document.uniqueName(c.base), c.expected) << c.name;
  }
}

// A text layer's name is its text with each line break turned into a space, cut to 24 characters.
// Text of nothing but whitespace gives no name.
TEST(LayerTreeTest, TextLayerNames) {
  struct Case {
    std::string name, text;
    std::optional<std::string> expected;
  };
  // Characters are counted as a reader sees them, not as bytes. In the CRLF case, 22 letters, one
  // space and y make 24, so z is cut. In the combining case, the accented e is the 24th character
  // although it takes three bytes, and f is cut. Spaces at the ends stay, and two breaks in a row
  // give two spaces.
  const Case cases[] = {
      {"a line feed", "Hello\nWorld", "Hello World"},
      {"a carriage return", "Hello\rWorld", "Hello World"},
      {"a CRLF pair is one break", "Hello\r\nWorld", "Hello World"},
      {"two breaks", "a\n\nb\r\rc", "a  b  c"},
      {"24 characters of 30", "abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
      {"a CRLF pair counts as one character", std::string(22, 'x') + "\r\nyz",
       std::string(22, 'x') + " y"},
      {"combining marks stay with their letter", std::string(23, 'e') + "e\xCC\x81" + "f",
       std::string(23, 'e') + "e\xCC\x81"},
      {"untrimmed", "  Title ", "  Title "},
      {"empty", "", std::nullopt},
      {"spaces and tabs", " \t  ", std::nullopt},
      {"only line breaks", "\r\n\n\r", std::nullopt},
  };
  // An absent name differs from an empty string here, so blank text has to yield no value at all.
  for (const Case& c : cases) EXPECT_EQ(textLayerName(c.text), c.expected) << c.name;
}

// Each kind of layer gets its own base name and number, unless a name is given or the text
// supplies one.
TEST(LayerTreeTest, NewLayersAreNamedFromWhatTheyHold) {
  LumatelDocument document(300, 300, 72, OmbrelColor(1, 1, 1, 1));
  struct Case {
    std::string name;
    std::function<Uuid()> add;
    std::string expected;
    LumatelLayerKind kind;
  };
  // The cases share one document and build on each other, so their order matters. The linear
  // gradient gets number 2 because the radial one used "Gradient Fill 1", and the empty text gets
  // "Text 2" after the blank one. Given names and names taken from text may repeat.
  const Case cases[] = {
      {"pixel", [&] { return document.addPixelLayer(); }, "Layer 1", LumatelLayerKind::pixel},
      {"second pixel", [&] { return document.addPixelLayer(); }, "Layer 2",
       LumatelLayerKind::pixel},
      {"a given name is kept as it is", [&] { return document.addPixelLayer("Layer 1"); },
       "Layer 1", LumatelLayerKind::pixel},
      {"levels", [&] { return document.addAdjustment(AdjustmentType::levels); }, "Levels 1",
       LumatelLayerKind::adjustment},
      {"hue/saturation", [&] { return document.addAdjustment(AdjustmentType::hueSaturation); },
       "Hue/Saturation 1", LumatelLayerKind::adjustment},
      {"solid fill", [&] { return document.addFill(FillSpec(FillKind::solid)); }, "Color Fill 1",
       LumatelLayerKind::fill},
      {"radial gradient", [&] { return document.addFill(FillSpec(FillKind::radialGradient)); },
       "Gradient Fill 1", LumatelLayerKind::fill},
      {"linear gradient", [&] { return document.addFill(FillSpec(FillKind::linearGradient)); },
       "Gradient Fill 2", LumatelLayerKind::fill},
      {"pattern", [&] { return document.addFill(FillSpec(FillKind::pattern)); }, "Pattern Fill 1",
       LumatelLayerKind::fill},
      {"rounded rectangle",
       [&] { return document.addShape(ShapeSpec(ShapeKind::roundedRectangle)); },
       "RoundedRectangle 1", LumatelLayerKind::shape},
      {"star", [&] { return document.addShape(ShapeSpec(ShapeKind::star)); }, "Star 1",
       LumatelLayerKind::shape},
      {"text", [&] { return document.addText(TextSpec("Hi\r\nthere")); }, "Hi there",
       LumatelLayerKind::text},
      {"the same text again is not made unique",
       [&] { return document.addText(TextSpec("Hi\nthere")); }, "Hi there", LumatelLayerKind::text},
      {"blank text", [&] { return document.addText(TextSpec(" ")); }, "Text 1",
       LumatelLayerKind::text},
      {"empty text", [&] { return document.addText(TextSpec("")); }, "Text 2",
       LumatelLayerKind::text},
  };
  for (const Case& c : cases) {
    const Uuid id = c.add();
    const std::optional<LumatelLayer> layer = document.layer(std::optional<Uuid>(id));
    ASSERT_TRUE(layer) << c.name;
    EXPECT_EQ(layer->name, c.expected) << c.name;
    EXPECT_EQ(layer->kind, c.kind) << c.name;
    EXPECT_EQ(document.activeID(), id) << c.name;
    // Each new layer becomes active and topmost, so the next one also ends up last in the list.
    EXPECT_EQ(document.layers().back().id, id) << c.name;
    // Taking the tiles empties the list, so from the second case on, the four tiles come from this
    // one addition.
    EXPECT_EQ(document.takeDirtyTiles(), (std::vector<int>{0, 1, 2, 3})) << c.name;
    // Only pixel layers get a raster; the others draw from their settings.
    EXPECT_EQ(layer->pixels.has_value(), c.kind == LumatelLayerKind::pixel) << c.name;
    EXPECT_EQ(layer->adjustment.has_value(), c.kind == LumatelLayerKind::adjustment) << c.name;
    EXPECT_EQ(layer->fill.has_value(), c.kind == LumatelLayerKind::fill) << c.name;
    EXPECT_EQ(layer->text.has_value(), c.kind == LumatelLayerKind::text) << c.name;
    EXPECT_EQ(layer->shape.has_value(), c.kind == LumatelLayerKind::shape) << c.name;
  }
  // Index 4 follows from the table: the background at 0, three pixel layers at 1 to 3, then the
  // levels layer. Adding a case before it would shift the index.
  const LumatelLayer levels = *document.layer(std::optional<Uuid>(document.layers()[4].id));
  EXPECT_EQ(levels.adjustment, AdjustmentSpec(AdjustmentType::levels));
  EXPECT_EQ(document.layers()[0].name, "Background");
}

// A new layer goes right after the active one in the same list, or on top of the whole tree when
// there is no such layer or it isn't asked for.
TEST(LayerTreeTest, InsertGoesAboveTheActiveLayer) {
  struct Case {
    std::string name, active;
    bool aboveActive;
    bool unknownActive;
    std::string shape;
  };
  // With B active at index 0 of G, N lands at index 1 of G and C moves up. With C active on top of
  // G, N stays inside G and doesn't slip out above it.
  const Case cases[] = {
      {"above a top-level layer", "A", true, false, "A N G(B C) D"},
      {"inside the active layer's group", "B", true, false, "A G(B N C) D"},
      {"above the top of a group", "C", true, false, "A G(B C N) D"},
      {"no active layer", "", true, false, "A G(B C) D N"},
      {"an active id that names no layer", "", true, true, "A G(B C) D N"},
      {"not above the active layer", "B", false, false, "A G(B C) D N"},
  };
  for (const Case& c : cases) {
    TreeDocument tree(
        layersOf(namedLayer("A"), groupOf("G", layersOf(namedLayer("B"), namedLayer("C"))),
                 namedLayer("D")),
        c.active);
    // Set after construction, because the fixture looks the active layer up by name and would
    // throw for one it doesn't have.
    if (c.unknownActive) tree.document.setActiveID(Uuid::random());
    const LumatelLayer added = namedLayer("N");
    EXPECT_EQ(tree.document.insert(added, c.aboveActive), added.id) << c.name;
    EXPECT_EQ(shapeOf(tree.document.layers()), c.shape) << c.name;
    EXPECT_EQ(tree.document.activeID(), added.id) << c.name;
    EXPECT_EQ(tree.document.takeDirtyTiles().size(), 4u) << c.name;
  }
}

// Having no selection is a state of its own, and inverting it leaves it as it is.
TEST(LayerTreeTest, WholeCanvasSelectionCommands) {
  // Width and height differ, so swapped axes would show in the bounds.
  LumatelDocument document(300, 200);
  document.invertSelection();
  EXPECT_FALSE(document.selection());

  document.selectAll();
  ASSERT_TRUE(document.selection());
  EXPECT_EQ(document.selection()->bounds(), (IRect{0, 0, 300, 200}));
  EXPECT_EQ(document.selection()->value(299, 199), 255);
  // Everything selected inverts to nothing selected, never to an empty selection.
  document.invertSelection();
  EXPECT_FALSE(document.selection());

  const std::vector<std::uint8_t> half = [] {
    // One byte per pixel, row by row; the first 100 of the 300 columns are selected.
    std::vector<std::uint8_t> mask(300 * 200, 0);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 100; ++x) mask[static_cast<std::size_t>(y * 300 + x)] = 255;
    }
    return mask;
  }();
  document.setSelection(Selection::fromMask(half, 300, 200));
  // Holds on to the old selection to show that inverting builds a new one and doesn't rewrite the
  // one in use.
  const SelectionPtr before = document.selection();
  document.invertSelection();
  ASSERT_TRUE(document.selection());
  // Bounds are an origin and a size: columns 100 to 299 give x 100 and width 200.
  EXPECT_EQ(document.selection()->bounds(), (IRect{100, 0, 200, 200}));
  EXPECT_EQ(before->bounds(), (IRect{0, 0, 100, 200}));

  document.deselect();
  EXPECT_FALSE(document.selection());
  // Nothing above drained the list, so no selection command marked a tile.
  EXPECT_TRUE(document.takeDirtyTiles().empty());
}

// Covers which rasters may be edited, then how an edited raster gets back into its layer.
TEST(LayerTreeTest, EditableRasters) {
  const TileGrid grid(300, 300);
  LumatelLayer pixel = LumatelLayer::pixelLayer("P", grid);
  pixel.pixels->setPixel(1, 1, {9, 9, 9, 255});
  LumatelLayer masked = LumatelLayer::pixelLayer("M", grid);
  masked.mask = TileSet(grid);
  LumatelLayer locked = masked;
  // Copying a layer copies its id too, so it needs a new one to be found apart from M. The new
  // name does the same for the fixture's lookup by name.
  locked.id = Uuid::random();
  locked.name = "L";
  locked.isLocked = true;
  LumatelLayer text = namedLayer("T", LumatelLayerKind::text);
  text.mask = TileSet(grid);
  LumatelLayer shape = namedLayer("S", LumatelLayerKind::shape);
  LumatelLayer group = groupOf("G", {});
  group.mask = TileSet(grid);
  std::vector<LumatelLayer> layers;
  // The order fixes the indices used below: P is at 0 and S at 4.
  for (LumatelLayer* layer : {&pixel, &masked, &locked, &text, &shape, &group}) {
    layers.push_back(*layer);
  }
  TreeDocument tree(std::move(layers), "P");
  LumatelDocument& document = tree.document;

  struct Case {
    std::string name;
    bool mask;
    bool expected;
  };
  // Pixels are editable only on an unlocked pixel layer. A mask is editable on any kind shown that
  // has one, so the text layer and the group qualify, but P and S have none. The lock on L refuses
  // both its pixels and its mask.
  const Case cases[] = {
      {"P", false, true},  {"P", true, false}, {"M", false, true},  {"M", true, true},
      {"L", false, false}, {"L", true, false}, {"T", false, false}, {"T", true, true},
      {"S", false, false}, {"S", true, false}, {"G", false, false}, {"G", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(document.editableRaster(tree.id(c.name), c.mask).has_value(), c.expected)
        << c.name << (c.mask ? " mask" : " pixels");
  }
  EXPECT_FALSE(document.editableRaster(Uuid::random(), false));

  // The raster is a copy: writing it changes the layer only once it is stored back.
  const Uuid p = tree.id("P");
  TileSet raster = *document.editableRaster(p, false);
  raster.setPixel(1, 1, {200, 0, 0, 255});
  EXPECT_EQ(document.layer(IndexPath{0}).pixels->pixel(1, 1), (RGBA8{9, 9, 9, 255}));
  // Stored without a bump, so the pixel changes while the version stays 0.
  document.setRaster(p, false, raster, false);
  EXPECT_EQ(document.layer(IndexPath{0}).pixels->pixel(1, 1), (RGBA8{200, 0, 0, 255}));
  EXPECT_EQ(document.layer(IndexPath{0}).version, 0);
  // P had no mask; storing one adds it, and the bump raises the version to 1.
  document.setRaster(p, true, TileSet(grid), true);
  EXPECT_TRUE(document.layer(IndexPath{0}).hasMask());
  EXPECT_EQ(document.layer(IndexPath{0}).version, 1);
  // Neither the lock nor the kind stops a store.
  document.setRaster(tree.id("S"), false, TileSet(grid), false);
  EXPECT_TRUE(document.layer(IndexPath{4}).pixels.has_value());
  // An unknown id is ignored. As with the other stores, marking tiles is left to the caller, so
  // the list is still empty below.
  document.setRaster(Uuid::random(), false, TileSet(grid), true);
  EXPECT_TRUE(document.takeDirtyTiles().empty());

  // The first step keeps its pixels: the first write copied the frozen tile.
  document.commit("Paint");
  document.undo();
  EXPECT_EQ(document.layer(IndexPath{0}).pixels->pixel(1, 1), (RGBA8{9, 9, 9, 255}));
}

// Versions can repeat after a revert, so the stamp is what tells apart two states that share a
// version.
TEST(LayerTreeTest, EveryBumpTakesAStampNoEarlierBumpHad) {
  TreeDocument tree = nestedTree();
  LumatelDocument& document = tree.document;
  const Uuid id = tree.id("D");
  // Finds the layer anew on each call, since a revert may replace the tree that an earlier
  // reference led into.
  const auto stampOf = [&] { return document.layer(*document.path(id)).versionStamp; };
  // Fixes the state that the revert below returns to; the version and stamp are read after it for
  // comparison.
  document.commit("Start");
  const int startVersion = document.layer(*document.path(id)).version;
  const std::uint64_t startStamp = stampOf();

  // A preview applied, reverted and applied again comes back to the same version; the stamp
  // tells the two applications apart, and the revert brings back the stamp of the state.
  document.update(id, true, [](LumatelLayer&) {});
  const std::uint64_t firstPreview = stampOf();
  document.revertToLastCommit();
  EXPECT_EQ(stampOf(), startStamp);
  document.update(id, true, [](LumatelLayer&) {});
  // Both previews reach the start version plus one, so the version alone can't separate them.
  EXPECT_EQ(document.layer(*document.path(id)).version, startVersion + 1);
  EXPECT_NE(stampOf(), firstPreview);
  EXPECT_NE(stampOf(), startStamp);

  // Without a bump the stamp stays, and copies keep it.
  const std::uint64_t current = stampOf();
  document.update(id, false, [](LumatelLayer& d) { d.name = "Dee"; });
  EXPECT_EQ(stampOf(), current);
  const LumatelLayer copy = document.layer(*document.path(id));
  EXPECT_EQ(copy.versionStamp, current);
}

}  // namespace
}  // namespace lumatel
