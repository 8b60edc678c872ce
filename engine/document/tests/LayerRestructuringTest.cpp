/*
 * Checks the commands that restructure a layer tree: group, ungroup, duplicate, delete and move. A
 * table of short text commands runs on fresh copies of one nested tree, and after each one the
 * shape, the active layer, the dirty tiles, the ids, and the kept layers' content and versions are
 * compared with the expected ones. Two further tests look at what a duplicate shares with its
 * source and at what remains once the last layer goes. The fixture's constructor records the ids
 * by name and drains the dirty tiles, so a count taken after a command belongs to that command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/document/tests/LayerTreeFixture.h"

namespace lumatel {
namespace {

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
  // Named layers start at version 0, so a version reset by a move would go unnoticed without this
  // one.
  a.version = 3;
  return TreeDocument(
      layersOf(std::move(a),
               groupOf("G", layersOf(namedLayer("B"),
                                     groupOf("H", layersOf(namedLayer("C"), namedLayer("D"))),
                                     namedLayer("E"))),
               namedLayer("F"), groupOf("K", {})),
      "C");
}

// Walks bottom first, a parent before its children. The pointers lead into the given vectors, so
// they hold only until the tree changes.
void collectAll(const std::vector<LumatelLayer>& layers, std::vector<const LumatelLayer*>& out) {
  for (const LumatelLayer& layer : layers) {
    out.push_back(&layer);
    collectAll(layer.children, out);
  }
}

// Runs one restructuring command on the fixture, its layers named by letter and "?" for an id
// no layer has: "group D C", "group E as Mine", "ungroup H", "duplicate H", "duplicate F twice",
// "delete C", "move C by 1" (or by max, by min), "move C into K", "move D out".
void run(const std::string& command, TreeDocument& tree) {
  std::istringstream words(command);
  std::string verb, name;
  words >> verb >> name;
  // Names resolve through the map recorded when the fixture was built, so a letter still means its
  // first layer after the tree changes. A letter the fixture lacks throws from the map lookup.
  const auto id = [&](const std::string& n) { return n == "?" ? Uuid::random() : tree.id(n); };
  LumatelDocument& document = tree.document;
  if (verb == "group") {
    std::vector<Uuid> ids;
    std::optional<std::string> groupName;
    // At the end of the input a failed read leaves the word as it was, so without the clear the
    // last id would repeat forever. A bare "group" leaves the name empty and passes no ids.
    for (std::string word = name; !word.empty(); word.clear(), words >> word) {
      if (word == "as") {
        words >> word;
        groupName = word;
      } else {
        ids.push_back(id(word));
      }
    }
    document.group(ids, groupName);
    return;
  }
  std::string how, what;
  words >> how >> what;
  if (verb == "ungroup") {
    document.ungroup(id(name));
  } else if (verb == "duplicate") {
    // The first copy's id is the only handle on it, since the recorded names cover fixture layers
    // alone. Duplicating F twice therefore gives "F copy", then "F copy copy".
    const std::optional<Uuid> copy = document.duplicate(id(name));
    if (how == "twice") document.duplicate(*copy);
  } else if (verb == "delete") {
    document.deleteLayer(id(name));
  } else if (how == "by") {
    // Steps beyond the siblings are expected to stop at the end of the list: B by max ends on top
    // of G, and E by min at its bottom.
    const int steps = what == "max"   ? std::numeric_limits<int>::max()
                      : what == "min" ? std::numeric_limits<int>::min()
                                      : std::stoi(what);
    document.move(id(name), steps);
  } else if (how == "into") {
    document.move(id(name), id(what));
  } else {
    // A command that matches no form above fails here and leaves the document alone. The assertion
    // returns from this helper only, so the caller's checks still run.
    ASSERT_EQ(how, "out") << command;
    document.move(id(name), std::nullopt);
  }
}

std::set<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> out;
  for (std::string word; in >> word;) out.insert(word);
  return out;
}

// Each case gets its own document, so the order of the table doesn't matter.
TEST(LayerRestructuringTest, EveryLayerStaysExactlyOnce) {
  struct Case {
    std::string command;
    std::string shape;
    std::string active;   // "" for none
    bool changes;         // false: nothing at all changes, no tile is dirty
    std::string removed;  // fixture layers that leave the tree
    std::string bumped;   // the group that received a layer, its version raised
  };
  // An unchanged shape doesn't imply an untouched document: "move K by 1" finds K already on top,
  // yet is expected to mark tiles.
  const std::string same = "A G(B H(C D) E) F K()";
  // The expected active layer follows the command. Grouping activates the new group, and
  // ungrouping the topmost freed child, or nothing when the group was empty. A deletion that takes
  // the active layer picks the sibling below, or the one above if there is none: without C it is
  // D, without G it is A. Moving by steps leaves C active, while moving into a group or out to the
  // top level activates the moved layer.
  const Case cases[] = {
      {"group D C", "A G(B H(Group 1(C D)) E) F K()", "Group 1", true, "", ""},
      // Only the first id's siblings go into the group, which stands where the lowest stood.
      {"group F B A", "Group 1(A F) G(B H(C D) E) K()", "Group 1", true, "", ""},
      {"group E as Mine", "A G(B H(C D) Mine(E)) F K()", "Mine", true, "", ""},
      {"group", same, "C", false, "", ""},
      {"group ? A", same, "C", false, "", ""},
      {"ungroup H", "A G(B C D E) F K()", "D", true, "H", ""},
      {"ungroup K", "A G(B H(C D) E) F", "", true, "K", ""},
      {"ungroup A", same, "C", false, "", ""},
      {"ungroup ?", same, "C", false, "", ""},
      {"duplicate H", "A G(B H(C D) H copy(C D) E) F K()", "H copy", true, "", ""},
      {"duplicate F twice", "A G(B H(C D) E) F F copy F copy copy K()", "F copy copy", true, "",
       ""},
      {"duplicate ?", same, "C", false, "", ""},
      {"delete C", "A G(B H(D) E) F K()", "D", true, "C", ""},
      {"delete D", "A G(B H(C) E) F K()", "C", true, "D", ""},
      {"delete G", "A F K()", "A", true, "G B H C D E", ""},
      {"delete A", "G(B H(C D) E) F K()", "C", true, "A", ""},
      {"delete ?", same, "C", false, "", ""},
      {"move C by 1", "A G(B H(D C) E) F K()", "C", true, "", ""},
      {"move F by -2", "F A G(B H(C D) E) K()", "C", true, "", ""},
      {"move K by 1", same, "C", true, "", ""},
      {"move A by -1", same, "C", true, "", ""},
      {"move F by 0", same, "C", true, "", ""},
      {"move A by 10", "G(B H(C D) E) F K() A", "C", true, "", ""},
      {"move B by max", "A G(H(C D) E B) F K()", "C", true, "", ""},
      {"move E by min", "A G(E B H(C D)) F K()", "C", true, "", ""},
      {"move ? by 1", same, "C", false, "", ""},
      {"move C into K", "A G(B H(D) E) F K(C)", "C", true, "", "K"},
      {"move H into K", "A G(B E) F K(H(C D))", "H", true, "", "K"},
      {"move B into G", "A G(H(C D) E B) F K()", "B", true, "", "G"},
      {"move D out", "A G(B H(C) E) F K() D", "D", true, "", ""},
      {"move G into H", same, "C", false, "", ""},
      {"move K into K", same, "C", false, "", ""},
      {"move C into ?", same, "C", false, "", ""},
      {"move C into A", same, "C", false, "", ""},
      {"move ? into K", same, "C", false, "", ""},
  };
  for (const Case& c : cases) {
    TreeDocument tree = fixtureTree();
    LumatelDocument& document = tree.document;
    std::map<std::string, std::uint64_t> leafFingerprints;
    std::map<std::string, int> versions;
    std::vector<const LumatelLayer*> before;
    collectAll(document.layers(), before);
    for (const LumatelLayer* layer : before) {
      // Must be read before the command runs, as it may shift the layers these pointers lead to.
      // Groups are left out because a command can change their children. Names can serve as keys
      // since the fixture repeats none.
      if (!layer->isGroup()) leafFingerprints[layer->name] = layer->fingerprint();
      versions[layer->name] = layer->version;
    }

    run(c.command, tree);
    const std::set<std::string> removed = wordsOf(c.removed);
    EXPECT_EQ(shapeOf(document.layers()), c.shape) << c.command;
    // An active id left pointing at a removed layer reads as "?", which no case expects.
    EXPECT_EQ(tree.activeName(), c.active) << c.command;
    // The 300 x 300 canvas has four tiles, so a change is expected to mark the whole canvas,
    // however small the layer.
    EXPECT_EQ(document.takeDirtyTiles().size(), c.changes ? 4u : 0u) << c.command;

    std::vector<const LumatelLayer*> all;
    collectAll(document.layers(), all);
    std::map<Uuid, int> seen;
    // Counting by id covers copies and new groups as well, so a copy that kept its source's id
    // shows up as a count of 2.
    for (const LumatelLayer* layer : all) ++seen[layer->id];
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << c.command << ": a repeated id";
    for (const auto& [name, id] : tree.ids) {
      EXPECT_EQ(seen.count(id), removed.contains(name) ? 0u : 1u) << c.command << ": " << name;
    }
    // Layers that move keep every field, their versions included.
    for (const LumatelLayer* layer : all) {
      // Both name and id must match the fixture. New groups and copies of groups or layers are
      // thus passed over, including the C and D inside "H copy", which share only their names.
      const auto original = tree.ids.find(layer->name);
      if (original == tree.ids.end() || original->second != layer->id) continue;
      if (!layer->isGroup()) {
        EXPECT_EQ(layer->fingerprint(), leafFingerprints[layer->name])
            << c.command << ": " << layer->name;
      }
      // Only the receiving group goes up by one: "move C into K" raises K but not H, which lost C.
      // "move B into G" raises G although B was already in it.
      EXPECT_EQ(layer->version, versions[layer->name] + (layer->name == c.bumped ? 1 : 0))
          << c.command << ": " << layer->name;
    }
  }
}

// Duplicates a nested group, then writes to both sides to show that sharing tiles doesn't tie them
// together.
TEST(LayerRestructuringTest, DuplicatesShareFrozenTilesUnderFreshIDs) {
  const TileGrid grid(300, 300);
  LumatelLayer painted = LumatelLayer::pixelLayer("P", grid);
  painted.pixels->setPixel(7, 7, {1, 2, 3, 255});
  painted.mask = TileSet(grid);
  // The last pixel of the canvas lies in the last tile, index 3, which is the mask tile compared
  // below.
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
  // Without this precondition, the frozen checks further down would prove nothing about the
  // duplication.
  ASSERT_FALSE(document.layer(IndexPath{1, 0}).pixels->tile(0)->frozen());

  const std::optional<Uuid> copyID = document.duplicate(tree.id("G"));
  ASSERT_TRUE(copyID);
  // The copy stands right above its source, and only the outer group's name gains " copy".
  EXPECT_EQ(shapeOf(document.layers()), "A G(P H(C)) G copy(P H(C))");
  EXPECT_EQ(document.activeID(), copyID);
  const LumatelLayer& source = document.layer(IndexPath{1});
  const LumatelLayer& copy = document.layer(IndexPath{2});
  EXPECT_EQ(copy.id, *copyID);

  // Both subtrees are walked in the same order, P H C, so equal indices pair a layer with its
  // copy.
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

  // Kept as a value, since the writes below may invalidate references into the tree; the layers
  // are looked up again by id.
  const Uuid copiedPixels = copyPixels.id;
  TileSet raster = *document.editableRaster(copiedPixels, false);
  raster.setPixel(7, 7, {200, 0, 0, 255});
  document.setRaster(copiedPixels, false, std::move(raster), true);
  // The raster was moved away, so it is filled anew before use. This side writes a different pixel
  // than the copy did, which lets each side show whether the other's write leaked in.
  raster = *document.editableRaster(p, false);
  raster.setPixel(8, 8, {0, 200, 0, 255});
  document.setRaster(p, false, std::move(raster), true);

  const TileSet& sourceAfter = *document.layer(*document.path(p)).pixels;
  const TileSet& copyAfter = *document.layer(*document.path(copiedPixels)).pixels;
  // The source keeps 1, 2, 3 where the copy wrote 200, 0, 0, and the copy keeps 4, 5, 6 where the
  // source wrote 0, 200, 0.
  EXPECT_EQ(sourceAfter.pixel(7, 7), (RGBA8{1, 2, 3, 255}));
  EXPECT_EQ(sourceAfter.pixel(8, 8), (RGBA8{0, 200, 0, 255}));
  EXPECT_EQ(copyAfter.pixel(7, 7), (RGBA8{200, 0, 0, 255}));
  EXPECT_EQ(copyAfter.pixel(8, 8), (RGBA8{4, 5, 6, 255}));
}

// Removing the last top-level layer must leave a new pixel layer, active and named "Layer 1". A
// group may become empty, though.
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
         // With no sibling left inside G, the choice falls on the top-level C and not on the
         // emptied G.
         return TreeDocument(layersOf(groupOf("G", layersOf(namedLayer("B"))), namedLayer("C")),
                             "B");
       },
       "B", "G() C", "C"},
      {"delete the active top of three",
       [] {
         // The layer below takes over.
         return TreeDocument(layersOf(namedLayer("A"), namedLayer("B"), namedLayer("C")), "C");
       },
       "C", "A B", "B"},
      {"delete the active bottom of three",
       [] {
         // Nothing lies below A, so B, which slides down into its place, takes over.
         return TreeDocument(layersOf(namedLayer("A"), namedLayer("B"), namedLayer("C")), "A");
       },
       "A", "B C", "B"},
      {"ungroup the only layer, an empty group",
       [] { return TreeDocument(layersOf(groupOf("G", {})), "G"); }, "G", "Layer 1", "Layer 1"},
  };
  for (const Case& c : cases) {
    TreeDocument tree = c.make();
    LumatelDocument& document = tree.document;
    // The explicit optional picks the lookup by id over the one by path.
    if (document.layer(std::optional<Uuid>(tree.id(c.remove)))->isGroup()) {
      document.ungroup(tree.id(c.remove));
    } else {
      document.deleteLayer(tree.id(c.remove));
    }
    EXPECT_EQ(shapeOf(document.layers()), c.shape) << c.name;
    EXPECT_EQ(tree.activeName(), c.active) << c.name;
    EXPECT_EQ(document.takeDirtyTiles().size(), 4u) << c.name;
    // This shape appears only in the cases where a replacement layer was made.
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
