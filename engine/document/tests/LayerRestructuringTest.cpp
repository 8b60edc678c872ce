#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/LayerTreeFixture.h"

namespace lumatel {
namespace {

template <class... Layers>
std::vector<LumatelLayer> layersOf(Layers... layers) {
  std::vector<LumatelLayer> out;
  (out.push_back(std::move(layers)), ...);
  return out;
}

// A G(B H(C D) E) F K(), with C active; A carries every field a move must keep.
TreeDocument fixtureTree() {
  LumatelLayer a = LumatelLayer::pixelLayer("A", TileGrid(300, 300));
  a.pixels->setPixel(3, 4, {10, 20, 30, 255});
  a.mask = TileSet(TileGrid(300, 300));
  a.mask->setPixel(5, 5, {0, 0, 0, 128});
  a.opacity = 0.5;
  a.blendMode = BlendMode::screen;
  a.isClipping = true;
  a.isLocked = true;
  a.version = 3;
  return TreeDocument(
      layersOf(std::move(a),
               groupOf("G", layersOf(namedLayer("B"),
                                     groupOf("H", layersOf(namedLayer("C"), namedLayer("D"))),
                                     namedLayer("E"))),
               namedLayer("F"), groupOf("K", {})),
      "C");
}

void collectAll(const std::vector<LumatelLayer>& layers, std::vector<const LumatelLayer*>& out) {
  for (const LumatelLayer& layer : layers) {
    out.push_back(&layer);
    collectAll(layer.children, out);
  }
}

TEST(LayerRestructuringTest, EveryLayerStaysExactlyOnce) {
  using D = LumatelDocument;
  using T = TreeDocument;
  using Op = std::function<void(D&, const T&)>;
  struct Case {
    std::string name;
    Op op;
    std::string shape;
    std::string active;             // "" for none
    std::set<std::string> removed;  // fixture layers that leave the tree
    bool changes = true;            // false: nothing at all changes, no tile is dirty
    std::string bumped;             // the group that received a layer, its version raised
  };
  const std::string same = "A G(B H(C D) E) F K()";
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  const Case cases[] = {
      // Grouping.
      {"group two children of a nested group",
       [](D& d, const T& t) {
         d.group({t.id("D"), t.id("C")});
       },
       "A G(B H(Group 1(C D)) E) F K()",
       "Group 1",
       {},
       true,
       ""},
      {"group only the first id's siblings, where the lowest stood",
       [](D& d, const T& t) {
         d.group({t.id("F"), t.id("B"), t.id("A")});
       },
       "Group 1(A F) G(B H(C D) E) K()",
       "Group 1",
       {},
       true,
       ""},
      {"group under a given name",
       [](D& d, const T& t) { d.group({t.id("E")}, "Mine"); },
       "A G(B H(C D) Mine(E)) F K()",
       "Mine",
       {},
       true,
       ""},
      {"group nothing", [](D& d, const T&) { d.group({}); }, same, "C", {}, false, ""},
      {"group with an unknown first id",
       [](D& d, const T& t) {
         d.group({Uuid::random(), t.id("A")});
       },
       same,
       "C",
       {},
       false,
       ""},
      // Ungrouping.
      {"ungroup a nested group",
       [](D& d, const T& t) { d.ungroup(t.id("H")); },
       "A G(B C D E) F K()",
       "D",
       {"H"},
       true,
       ""},
      {"ungroup an empty group",
       [](D& d, const T& t) { d.ungroup(t.id("K")); },
       "A G(B H(C D) E) F",
       "",
       {"K"},
       true,
       ""},
      {"ungroup a pixel layer",
       [](D& d, const T& t) { d.ungroup(t.id("A")); },
       same,
       "C",
       {},
       false,
       ""},
      {"ungroup an unknown id",
       [](D& d, const T&) { d.ungroup(Uuid::random()); },
       same,
       "C",
       {},
       false,
       ""},
      // Duplicating.
      {"duplicate a group",
       [](D& d, const T& t) { d.duplicate(t.id("H")); },
       "A G(B H(C D) H copy(C D) E) F K()",
       "H copy",
       {},
       true,
       ""},
      {"duplicate a copy",
       [](D& d, const T& t) { d.duplicate(*d.duplicate(t.id("F"))); },
       "A G(B H(C D) E) F F copy F copy copy K()",
       "F copy copy",
       {},
       true,
       ""},
      {"duplicate an unknown id",
       [](D& d, const T&) { d.duplicate(Uuid::random()); },
       same,
       "C",
       {},
       false,
       ""},
      // Deleting.
      {"delete the active bottom child",
       [](D& d, const T& t) { d.deleteLayer(t.id("C")); },
       "A G(B H(D) E) F K()",
       "D",
       {"C"},
       true,
       ""},
      {"delete the active top child",
       [](D& d, const T& t) { d.deleteLayer(t.id("D")); },
       "A G(B H(C) E) F K()",
       "C",
       {"D"},
       true,
       ""},
      {"delete a group holding the active layer",
       [](D& d, const T& t) { d.deleteLayer(t.id("G")); },
       "A F K()",
       "A",
       {"G", "B", "H", "C", "D", "E"},
       true,
       ""},
      {"delete a layer that is not active",
       [](D& d, const T& t) { d.deleteLayer(t.id("A")); },
       "G(B H(C D) E) F K()",
       "C",
       {"A"},
       true,
       ""},
      {"delete an unknown id",
       [](D& d, const T&) { d.deleteLayer(Uuid::random()); },
       same,
       "C",
       {},
       false,
       ""},
      // Moving by steps.
      {"move up one",
       [](D& d, const T& t) { d.move(t.id("C"), 1); },
       "A G(B H(D C) E) F K()",
       "C",
       {},
       true,
       ""},
      {"move down two",
       [](D& d, const T& t) { d.move(t.id("F"), -2); },
       "F A G(B H(C D) E) K()",
       "C",
       {},
       true,
       ""},
      {"move the top up", [](D& d, const T& t) { d.move(t.id("K"), 1); }, same, "C", {}, true, ""},
      {"move the bottom down",
       [](D& d, const T& t) { d.move(t.id("A"), -1); },
       same,
       "C",
       {},
       true,
       ""},
      {"move by nothing", [](D& d, const T& t) { d.move(t.id("F"), 0); }, same, "C", {}, true, ""},
      {"move the bottom far up",
       [](D& d, const T& t) { d.move(t.id("A"), 10); },
       "G(B H(C D) E) F K() A",
       "C",
       {},
       true,
       ""},
      {"move by the largest step",
       [](D& d, const T& t) { d.move(t.id("B"), kMost); },
       "A G(H(C D) E B) F K()",
       "C",
       {},
       true,
       ""},
      {"move by the smallest step",
       [](D& d, const T& t) { d.move(t.id("E"), kLeast); },
       "A G(E B H(C D)) F K()",
       "C",
       {},
       true,
       ""},
      {"move an unknown id",
       [](D& d, const T&) { d.move(Uuid::random(), 1); },
       same,
       "C",
       {},
       false,
       ""},
      // Moving into and out of groups.
      {"move into an empty group",
       [](D& d, const T& t) { d.move(t.id("C"), t.id("K")); },
       "A G(B H(D) E) F K(C)",
       "C",
       {},
       true,
       "K"},
      {"move a group into a group",
       [](D& d, const T& t) { d.move(t.id("H"), t.id("K")); },
       "A G(B E) F K(H(C D))",
       "H",
       {},
       true,
       "K"},
      {"move out to the top",
       [](D& d, const T& t) { d.move(t.id("D"), std::nullopt); },
       "A G(B H(C) E) F K() D",
       "D",
       {},
       true,
       ""},
      {"move to the top of its own group",
       [](D& d, const T& t) { d.move(t.id("B"), t.id("G")); },
       "A G(H(C D) E B) F K()",
       "B",
       {},
       true,
       "G"},
      {"move a group into its own child group",
       [](D& d, const T& t) { d.move(t.id("G"), t.id("H")); },
       same,
       "C",
       {},
       false,
       ""},
      {"move a layer into itself",
       [](D& d, const T& t) { d.move(t.id("K"), t.id("K")); },
       same,
       "C",
       {},
       false,
       ""},
      {"move into an id no layer has",
       [](D& d, const T& t) { d.move(t.id("C"), Uuid::random()); },
       same,
       "C",
       {},
       false,
       ""},
      {"move into a layer that is no group",
       [](D& d, const T& t) { d.move(t.id("C"), t.id("A")); },
       same,
       "C",
       {},
       false,
       ""},
      {"move an unknown id into a group",
       [](D& d, const T& t) { d.move(Uuid::random(), t.id("K")); },
       same,
       "C",
       {},
       false,
       ""},
  };

  for (const Case& c : cases) {
    TreeDocument tree = fixtureTree();
    LumatelDocument& document = tree.document;
    std::map<std::string, std::uint64_t> leafFingerprints;
    std::map<std::string, int> versions;
    std::vector<const LumatelLayer*> before;
    collectAll(document.layers(), before);
    for (const LumatelLayer* layer : before) {
      if (!layer->isGroup()) leafFingerprints[layer->name] = layer->fingerprint();
      versions[layer->name] = layer->version;
    }

    c.op(document, tree);
    EXPECT_EQ(shapeOf(document.layers()), c.shape) << c.name;
    EXPECT_EQ(tree.activeName(), c.active) << c.name;
    EXPECT_EQ(document.takeDirtyTiles().size(), c.changes ? 4u : 0u) << c.name;

    std::vector<const LumatelLayer*> all;
    collectAll(document.layers(), all);
    std::map<Uuid, int> seen;
    for (const LumatelLayer* layer : all) ++seen[layer->id];
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << c.name << ": a repeated id";
    for (const auto& [name, id] : tree.ids) {
      EXPECT_EQ(seen.count(id), c.removed.contains(name) ? 0u : 1u) << c.name << ": " << name;
    }
    // Layers that move keep every field, their versions included.
    for (const LumatelLayer* layer : all) {
      const auto original = tree.ids.find(layer->name);
      if (original == tree.ids.end() || original->second != layer->id) continue;
      if (!layer->isGroup()) {
        EXPECT_EQ(layer->fingerprint(), leafFingerprints[layer->name])
            << c.name << ": " << layer->name;
      }
      EXPECT_EQ(layer->version, versions[layer->name] + (layer->name == c.bumped ? 1 : 0))
          << c.name << ": " << layer->name;
    }
  }
}

TEST(LayerRestructuringTest, DuplicatesShareFrozenTilesUnderFreshIDs) {
  const TileGrid grid(300, 300);
  LumatelLayer painted = LumatelLayer::pixelLayer("P", grid);
  painted.pixels->setPixel(7, 7, {1, 2, 3, 255});
  painted.mask = TileSet(grid);
  painted.mask->setPixel(300 - 1, 300 - 1, {0, 0, 0, 255});
  painted.version = 5;
  TreeDocument tree(
      layersOf(namedLayer("A"),
               groupOf("G", layersOf(std::move(painted), groupOf("H", layersOf(namedLayer("C")))))),
      "A");
  LumatelDocument& document = tree.document;
  // Written since the history's capture, so the tiles are unfrozen again.
  const Uuid p = tree.id("P");
  document.update(p, false, [](LumatelLayer& layer) {
    layer.pixels->setPixel(8, 8, {4, 5, 6, 255});
  });
  ASSERT_FALSE(document.layer(IndexPath{1, 0}).pixels->tile(0)->frozen());

  const std::optional<Uuid> copyID = document.duplicate(tree.id("G"));
  ASSERT_TRUE(copyID);
  EXPECT_EQ(shapeOf(document.layers()), "A G(P H(C)) G copy(P H(C))");
  EXPECT_EQ(document.activeID(), copyID);
  const LumatelLayer& source = document.layer(IndexPath{1});
  const LumatelLayer& copy = document.layer(IndexPath{2});
  EXPECT_EQ(copy.id, *copyID);

  std::vector<const LumatelLayer*> sources, copies;
  collectAll(source.children, sources);
  collectAll(copy.children, copies);
  ASSERT_EQ(sources.size(), copies.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_NE(copies[i]->id, sources[i]->id) << sources[i]->name;
    EXPECT_EQ(copies[i]->name, sources[i]->name);
    EXPECT_EQ(copies[i]->version, sources[i]->version);
  }
  // The same tiles, frozen, so neither side's next write reaches the other.
  const LumatelLayer& sourcePixels = *sources[0];
  const LumatelLayer& copyPixels = *copies[0];
  EXPECT_EQ(copyPixels.pixels->tile(0), sourcePixels.pixels->tile(0));
  EXPECT_EQ(copyPixels.mask->tile(3), sourcePixels.mask->tile(3));
  EXPECT_TRUE(sourcePixels.pixels->tile(0)->frozen());
  EXPECT_TRUE(sourcePixels.mask->tile(3)->frozen());

  const Uuid copiedPixels = copyPixels.id;
  TileSet raster = *document.editableRaster(copiedPixels, false);
  raster.setPixel(7, 7, {200, 0, 0, 255});
  document.setRaster(copiedPixels, false, std::move(raster), true);
  raster = *document.editableRaster(p, false);
  raster.setPixel(8, 8, {0, 200, 0, 255});
  document.setRaster(p, false, std::move(raster), true);

  const TileSet& sourceAfter = *document.layer(*document.path(p)).pixels;
  const TileSet& copyAfter = *document.layer(*document.path(copiedPixels)).pixels;
  EXPECT_EQ(sourceAfter.pixel(7, 7), (RGBA8{1, 2, 3, 255}));
  EXPECT_EQ(sourceAfter.pixel(8, 8), (RGBA8{0, 200, 0, 255}));
  EXPECT_EQ(copyAfter.pixel(7, 7), (RGBA8{200, 0, 0, 255}));
  EXPECT_EQ(copyAfter.pixel(8, 8), (RGBA8{4, 5, 6, 255}));
}

TEST(LayerRestructuringTest, TheTreeIsNeverLeftEmpty) {
  struct Case {
    std::string name;
    std::function<TreeDocument()> make;
    std::string remove;  // deleted, or ungrouped when it is a group
    std::string shape, active;
  };
  const Case cases[] = {
      {"delete the only layer", [] { return TreeDocument(layersOf(namedLayer("A")), "A"); }, "A",
       "Layer 1", "Layer 1"},
      {"delete the only layer, nothing active",
       [] { return TreeDocument(layersOf(namedLayer("A")), ""); }, "A", "Layer 1", "Layer 1"},
      {"delete the only child of a group",
       [] {
         return TreeDocument(layersOf(groupOf("G", layersOf(namedLayer("B"))), namedLayer("C")),
                             "B");
       },
       "B", "G() C", "C"},
      {"delete the active top of three",
       [] {
         return TreeDocument(layersOf(namedLayer("A"), namedLayer("B"), namedLayer("C")), "C");
       },
       "C", "A B", "B"},
      {"delete the active bottom of three",
       [] {
         return TreeDocument(layersOf(namedLayer("A"), namedLayer("B"), namedLayer("C")), "A");
       },
       "A", "B C", "B"},
      {"ungroup the only layer, an empty group",
       [] { return TreeDocument(layersOf(groupOf("G", {})), "G"); }, "G", "Layer 1", "Layer 1"},
  };
  for (const Case& c : cases) {
    TreeDocument tree = c.make();
    LumatelDocument& document = tree.document;
    if (document.layer(std::optional<Uuid>(tree.id(c.remove)))->isGroup()) {
      document.ungroup(tree.id(c.remove));
    } else {
      document.deleteLayer(tree.id(c.remove));
    }
    EXPECT_EQ(shapeOf(document.layers()), c.shape) << c.name;
    EXPECT_EQ(tree.activeName(), c.active) << c.name;
    EXPECT_EQ(document.takeDirtyTiles().size(), 4u) << c.name;
    if (c.shape == "Layer 1") {
      const LumatelLayer& fresh = document.layers()[0];
      EXPECT_EQ(fresh.kind, LumatelLayerKind::pixel) << c.name;
      ASSERT_TRUE(fresh.pixels) << c.name;
      EXPECT_EQ(fresh.pixels->grid(), document.grid()) << c.name;
    }
  }
}

}  // namespace
}  // namespace lumatel
