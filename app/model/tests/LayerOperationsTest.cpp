/*
 * Runs the model's layer, mask, selection and picture operations one at a time and checks
 * everything each leaves behind. Most of the work is in tables: a row gives a starting state, one
 * call and the expected outcome, and a loop builds a fresh fixture for it, so no row sees what
 * another did. The tree is compared as one line of text, undo steps by name, and the canvas by the
 * ordered list of calls it recorded. That list has to be emptied after the setup and before the
 * call under test, or the setup's own calls would be counted. The model's tick is tied to the same
 * list: it must rise by as many as there are "refresh" entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/LayerTreeFixture.h"

namespace lumatel {
namespace {

using Operation = std::function<void(LayerTreeFixture&)>;
using Check = std::function<void(const LayerTreeFixture&)>;

// The canvas lists are compared whole, so an extra, missing or reordered call fails a row.
const std::vector<std::string> kRefresh{"refresh"};
// The order counts: the operations that set mask editing refresh first and update the overlay
// afterwards, while choosing a layer, tested further down, does it the other way round.
const std::vector<std::string> kRefreshThenOverlay{"refresh", "updateOverlay"};

// The fixture's tree as it starts.
const std::string kTree =
    "Photo Title{text,mask} Levels{adjustment} Group{group}(Leaf A{mask} Leaf B) Locked{locked}";

// The fixture's tree with one part replaced.
std::string treeWith(const std::string& from, const std::string& to) {
  // Works on a copy and replaces the first match only, so the part must be long enough to be found
  // in the right place. Separating spaces belong to the part when a layer goes away: replacing
  // "Levels{adjustment} " with nothing leaves "Title{text,mask} Group{group}(...", with a single
  // space between the two.
  std::string tree = kTree;
  const std::size_t at = tree.find(from);
  // An ASSERT cannot be used in a function that returns a value. The part is printed because the
  // rows are built before the loop sets its trace, so no row name would show which one is
  // misspelt.
  EXPECT_NE(at, std::string::npos) << from;
  // The position is tested again because the failed expectation does not stop the function, and
  // replace throws when it is given npos.
  return at == std::string::npos ? tree : tree.replace(at, from.size(), to);
}

// Makes a row's operation from a model method that takes a layer's id.
Operation on(const std::string& name, void (LumatelModel::*op)(const Uuid&)) {
  // Captures copies, since the operation runs long after this call has returned. The id is looked
  // up only when it runs: each fixture draws new random ids, so one fetched while the table is
  // built would belong to no layer of the row's tree.
  return [=](LayerTreeFixture& f) { (f.model.*op)(f.ids.at(name)); };
}

// Every operation on the layer tree and on masks, from the fixture's tree with the row's layer
// active and mask editing as the row says: the step made (or none), mask editing afterwards,
// the tree and the active layer, and what the canvas was told. Each funnel run ticks once and
// refreshes once; an undo of the step gives back the picture and the active layer.
TEST(LayerOperationsTest, EveryOperationOnTheFixtureTree) {
  // The rows fill this by position, so a field added or moved here shifts the values of every row;
  // a new one belongs at the end with a default, as `check` has.
  struct Case {
    std::string name;
    std::string active;  // "" none, "?" an id no layer has
    bool editMask;
    Operation run;
    // The name of the one step expected after "Open"; nullopt means that the history must still
    // hold "Open" alone, and the undo part is then left out.
    std::optional<std::string> step;
    bool editMaskAfter;
    std::string tree;
    std::string activeAfter;
    std::vector<std::string> canvas;
    // Looks at what the tree line cannot show, such as pixels, mask values and fill colours; empty
    // for rows where the line says enough.
    Check check = {};
  };
  // The ASSERT leaves only this lambda, which is enough to keep the next line from reading through
  // a missing active layer; the loop then goes on to the undo.
  const auto fillSpecIs = [](FillSpec expected) -> Check {
    return [=](const LayerTreeFixture& f) {
      ASSERT_TRUE(f.document->activeLayer());
      EXPECT_EQ(f.document->activeLayer()->fill, expected);
    };
  };
  // Matches the colours its row sets on the model: the primary one must arrive as color1 and the
  // secondary one as color2.
  FillSpec redToBlue(FillKind::linearGradient);
  redToBlue.color1 = RGBA(1, 0, 0, 1);
  redToBlue.color2 = RGBA(0, 0, 1, 1);
  // A colour of every component, so a swapped or dropped one shows.
  FillSpec solidOfTheDefaults(FillKind::solid);
  // The row using this sets no colours, so these are the ones a new model starts with; if those
  // change, these have to change too.
  solidOfTheDefaults.color1 = RGBA(0.08, 0.08, 0.1, 1);
  solidOfTheDefaults.color2 = RGBA(1, 1, 1, 1);
  // Reads the mask at height 10, where 0 is hidden and 255 visible. The fixture's masks hide x
  // from 0 to 149 of 300, so x = 10 lies in the hidden half and x = 250 in the visible one.
  const auto maskValueIs = [](std::string layer, int x, std::uint8_t visible) -> Check {
    return [=](const LayerTreeFixture& f) { EXPECT_EQ(f.layer(layer).maskValue(x, 10), visible); };
  };
  // A step and a changed tree are separate expectations: moving the top layer up records "Move
  // Layer Up" though the tree stays kTree, while ungrouping a pixel layer records nothing. Without
  // an active layer, adding a layer or an empty group still makes a step; the operations that need
  // a layer to work on make none.
  const Case cases[] = {
      // Adding layers.
      {"a pixel layer", "Photo", false, [](auto& f) { f.model.addLayer(); }, "New Layer", false,
       treeWith("Photo", "Photo Layer 1"), "Layer 1", kRefresh},
      {"a pixel layer without an active one", "", false, [](auto& f) { f.model.addLayer(); },
       "New Layer", false, kTree + " Layer 1", "Layer 1", kRefresh},
      {"an adjustment", "Locked", false,
       [](auto& f) { f.model.addAdjustment(AdjustmentType::hueSaturation); }, "New Hue/Saturation",
       false, kTree + " Hue/Saturation 1{adjustment}", "Hue/Saturation 1", kRefresh},
      {"a gradient fill from the paint colours", "Levels", false,
       [](auto& f) {
         // Setting the colours is part of the operation under test, so it must neither record a
         // step nor refresh: the row allows one step and one refresh, both for the fill layer.
         f.model.setPrimary(OmbrelColor(1, 0, 0, 1));
         f.model.setSecondary(OmbrelColor(0, 0, 1, 1));
         f.model.addFill(FillKind::linearGradient);
       },
       "New Fill Layer", false,
       treeWith("Levels{adjustment}", "Levels{adjustment} Gradient Fill 1{fill}"),
       "Gradient Fill 1", kRefresh, fillSpecIs(redToBlue)},
      {"a solid fill from the starting colours", "Locked", false,
       [](auto& f) { f.model.addFill(FillKind::solid); }, "New Fill Layer", false,
       kTree + " Color Fill 1{fill}", "Color Fill 1", kRefresh, fillSpecIs(solidOfTheDefaults)},
      // Groups.
      {"a group around the active layer", "Levels", false, [](auto& f) { f.model.addGroup(); },
       "New Group", false, treeWith("Levels{adjustment}", "Group 1{group}(Levels{adjustment})"),
       "Group 1", kRefresh},
      {"a group around a child", "Leaf B", false, [](auto& f) { f.model.addGroup(); }, "New Group",
       false, treeWith("Leaf B", "Group 1{group}(Leaf B)"), "Group 1", kRefresh},
      {"an empty group without an active layer", "", false, [](auto& f) { f.model.addGroup(); },
       "New Group", false, kTree + " Group 1{group}()", "Group 1", kRefresh},
      {"a group of an id no layer has", "?", false, [](auto& f) { f.model.addGroup(); },
       "New Group", false, kTree, "?", kRefresh},
      {"ungrouping a group", "Group", false, [](auto& f) { f.model.ungroup(); }, "Ungroup", false,
       treeWith("Group{group}(Leaf A{mask} Leaf B)", "Leaf A{mask} Leaf B"), "Leaf B", kRefresh},
      {"ungrouping a pixel layer", "Photo", false, [](auto& f) { f.model.ungroup(); }, std::nullopt,
       false, kTree, "Photo", kRefresh},
      {"ungrouping an id no layer has", "?", false, [](auto& f) { f.model.ungroup(); },
       std::nullopt, false, kTree, "?", kRefresh},
      {"ungrouping without an active layer", "", false, [](auto& f) { f.model.ungroup(); },
       std::nullopt, false, kTree, "", kRefresh},
      // Duplicating and deleting.
      {"duplicating the text layer", "Title", false, [](auto& f) { f.model.duplicateLayer(); },
       "Duplicate Layer", false,
       treeWith("Title{text,mask}", "Title{text,mask} Title copy{text,mask}"), "Title copy",
       kRefresh},
      {"duplicating an id no layer has", "?", false, [](auto& f) { f.model.duplicateLayer(); },
       std::nullopt, false, kTree, "?", kRefresh},
      {"duplicating without an active layer", "", false, [](auto& f) { f.model.duplicateLayer(); },
       std::nullopt, false, kTree, "", kRefresh},
      {"deleting the active layer", "Levels", false, [](auto& f) { f.model.deleteLayer(); },
       "Delete Layer", false, treeWith("Levels{adjustment} ", ""), "Title", kRefresh},
      {"deleting the locked layer by its id", "Photo", false,
       [](auto& f) { f.model.deleteLayer(f.ids.at("Locked")); }, "Delete Layer", false,
       treeWith(" Locked{locked}", ""), "Photo", kRefresh},
      {"deleting an id no layer has", "Photo", false,
       [](auto& f) { f.model.deleteLayer(f.ids.at("?")); }, "Delete Layer", false, kTree, "Photo",
       kRefresh},
      {"deleting without an active layer", "", false, [](auto& f) { f.model.deleteLayer(); },
       std::nullopt, false, kTree, "", kRefresh},
      // Moving.
      {"moving the top layer up", "Locked", false, [](auto& f) { f.model.moveLayer(true); },
       "Move Layer Up", false, kTree, "Locked", kRefresh},
      {"moving the bottom layer down", "Photo", false, [](auto& f) { f.model.moveLayer(false); },
       "Move Layer Down", false, kTree, "Photo", kRefresh},
      {"moving a layer down", "Levels", false, [](auto& f) { f.model.moveLayer(false); },
       "Move Layer Down", false,
       treeWith("Title{text,mask} Levels{adjustment}", "Levels{adjustment} Title{text,mask}"),
       "Levels", kRefresh},
      {"moving a child up in its group", "Leaf A", false, [](auto& f) { f.model.moveLayer(true); },
       "Move Layer Up", false, treeWith("Leaf A{mask} Leaf B", "Leaf B Leaf A{mask}"), "Leaf A",
       kRefresh},
      {"moving without an active layer", "", false, [](auto& f) { f.model.moveLayer(true); },
       std::nullopt, false, kTree, "", kRefresh},
      // Compositing.
      {"merging the bottom layer down", "Photo", false, [](auto& f) { f.model.mergeDown(); },
       "Merge Down", false, kTree, "Photo", kRefresh},
      {"merging a child into the one below", "Leaf B", false, [](auto& f) { f.model.mergeDown(); },
       "Merge Down", false, treeWith("Leaf A{mask} Leaf B", "Leaf A"), "Leaf A", kRefresh,
       [](const LayerTreeFixture& f) {
         // Leaf A is blue with its left half hidden, and Leaf B above it has one red pixel painted
         // at (200, 20). The result keeps the lower layer's name but no mask, so the hiding has to
         // be found in the pixels themselves.
         const LumatelLayer merged = f.layer("Leaf A");
         EXPECT_EQ(merged.pixels->pixel(200, 20), LayerTreeFixture::kRed);
         EXPECT_EQ(merged.pixels->pixel(10, 10)[3], 0);  // hidden by the mask it had
       }},
      {"merging without an active layer", "", false, [](auto& f) { f.model.mergeDown(); },
       std::nullopt, false, kTree, "", kRefresh},
      {"flattening", "Title", false, [](auto& f) { f.model.flatten(); }, "Flatten Image", false,
       "Background", "Background", kRefresh},
      {"stamping", "Photo", false, [](auto& f) { f.model.stampVisible(); }, "Stamp Visible", false,
       kTree + " Stamp 1", "Stamp 1", kRefresh},
      {"rasterizing the text layer", "Title", false, [](auto& f) { f.model.rasterize(); },
       "Rasterize Layer", false, treeWith("Title{text,mask}", "Title{mask}"), "Title", kRefresh},
      {"rasterizing the group", "Group", false, [](auto& f) { f.model.rasterize(); },
       "Rasterize Layer", false, treeWith("Group{group}(Leaf A{mask} Leaf B)", "Group"), "Group",
       kRefresh},
      {"rasterizing a pixel layer", "Photo", false, [](auto& f) { f.model.rasterize(); },
       std::nullopt, false, kTree, "Photo", kRefresh},
      {"rasterizing an adjustment", "Levels", false, [](auto& f) { f.model.rasterize(); },
       std::nullopt, false, kTree, "Levels", kRefresh},
      {"rasterizing an id no layer has", "?", false, [](auto& f) { f.model.rasterize(); },
       std::nullopt, false, kTree, "?", kRefresh},
      {"rasterizing without an active layer", "", false, [](auto& f) { f.model.rasterize(); },
       std::nullopt, false, kTree, "", kRefresh},
      // One layer's flags and name, whatever is active and whatever the lock.
      {"hiding the locked layer", "Photo", false, on("Locked", &LumatelModel::toggleVisible),
       "Show / Hide", false, treeWith("Locked{locked}", "Locked{hidden,locked}"), "Photo",
       kRefresh},
      {"unlocking", "Photo", false, on("Locked", &LumatelModel::toggleLock), "Lock", false,
       treeWith("Locked{locked}", "Locked"), "Photo", kRefresh},
      {"locking", "", false, on("Photo", &LumatelModel::toggleLock), "Lock", false,
       treeWith("Photo", "Photo{locked}"), "", kRefresh},
      {"clipping", "Photo", false, on("Title", &LumatelModel::toggleClip), "Clipping Mask", false,
       treeWith("Title{text,mask}", "Title{text,mask,clip}"), "Photo", kRefresh},
      {"showing an id no layer has", "Photo", false, on("?", &LumatelModel::toggleVisible),
       "Show / Hide", false, kTree, "Photo", kRefresh},
      {"renaming the locked layer to nothing", "Photo", false,
       [](auto& f) { f.model.rename(f.ids.at("Locked"), ""); }, "Rename Layer", false,
       treeWith("Locked{locked}", "{locked}"), "Photo", kRefresh},
      {"renaming an id no layer has", "Photo", false,
       [](auto& f) { f.model.rename(f.ids.at("?"), "Sky"); }, "Rename Layer", false, kTree, "Photo",
       kRefresh},
      // Masks: mask editing follows whether or not a step was made.
      {"hiding all of a layer without a mask", "Photo", false,
       [](auto& f) { f.model.addMask(NewMask::hideAll); }, "Add Layer Mask", true,
       treeWith("Photo", "Photo{mask}"), "Photo", kRefreshThenOverlay,
       maskValueIs("Photo", 250, 0)},
      {"revealing all of the locked layer", "Locked", false,
       [](auto& f) { f.model.addMask(NewMask::revealAll); }, "Add Layer Mask", true,
       treeWith("Locked{locked}", "Locked{mask,locked}"), "Locked", kRefreshThenOverlay,
       maskValueIs("Locked", 10, 255)},
      {"replacing the text layer's mask", "Title", false,
       [](auto& f) { f.model.addMask(NewMask::revealAll); }, "Add Layer Mask", true, kTree, "Title",
       kRefreshThenOverlay, maskValueIs("Title", 10, 255)},
      {"a mask without an active layer", "", false,
       [](auto& f) { f.model.addMask(NewMask::hideAll); }, std::nullopt, true, kTree, "",
       kRefreshThenOverlay},
      {"deleting the text layer's mask", "Title", true, [](auto& f) { f.model.deleteMask(); },
       "Delete Mask", false, treeWith("Title{text,mask}", "Title{text}"), "Title",
       kRefreshThenOverlay},
      {"deleting a mask the layer lacks", "Photo", true, [](auto& f) { f.model.deleteMask(); },
       std::nullopt, false, kTree, "Photo", kRefreshThenOverlay},
      {"deleting a mask of an id no layer has", "?", true, [](auto& f) { f.model.deleteMask(); },
       std::nullopt, false, kTree, "?", kRefreshThenOverlay},
      {"applying a pixel layer's mask", "Leaf A", true, [](auto& f) { f.model.applyMask(); },
       "Apply Mask", false, treeWith("Leaf A{mask}", "Leaf A"), "Leaf A", kRefreshThenOverlay,
       [](const LayerTreeFixture& f) {
         // Applying moves the mask into the pixels' alpha: x = 10 was in the hidden half and
         // becomes transparent, x = 250 was visible and keeps its blue.
         const LumatelLayer leaf = f.layer("Leaf A");
         EXPECT_EQ(leaf.pixels->pixel(10, 10)[3], 0);  // was hidden
         EXPECT_EQ(leaf.pixels->pixel(250, 10), LayerTreeFixture::kBlue);
       }},
      {"applying the text layer's mask", "Title", true, [](auto& f) { f.model.applyMask(); },
       "Apply Mask", false, kTree, "Title", kRefreshThenOverlay, maskValueIs("Title", 10, 0)},
      {"applying a mask the layer lacks", "Photo", true, [](auto& f) { f.model.applyMask(); },
       std::nullopt, false, kTree, "Photo", kRefreshThenOverlay},
      {"inverting while editing the mask", "Title", true, [](auto& f) { f.model.invertMask(); },
       "Invert Mask", true, kTree, "Title", kRefresh,
       [](const LayerTreeFixture& f) {
         // Both halves are read, because a mask merely filled with 255 would pass the first check
         // alone: 0 turns into 255 at x = 10 and 255 into 0 at x = 250.
         EXPECT_EQ(f.layer("Title").maskValue(10, 10), 255);
         EXPECT_EQ(f.layer("Title").maskValue(250, 10), 0);
       }},
      {"inverting while editing pixels", "Leaf A", false, [](auto& f) { f.model.invertMask(); },
       "Invert Mask", false, kTree, "Leaf A", kRefresh, maskValueIs("Leaf A", 10, 255)},
      {"inverting a mask the layer lacks", "Photo", true, [](auto& f) { f.model.invertMask(); },
       std::nullopt, true, kTree, "Photo", kRefresh},
      {"switching the text layer's mask off", "Title", true,
       [](auto& f) { f.model.toggleMaskEnabled(); }, "Mask On / Off", true,
       treeWith("Title{text,mask}", "Title{text,mask off}"), "Title", kRefresh},
      {"switching a layer without a mask", "Photo", false,
       [](auto& f) { f.model.toggleMaskEnabled(); }, "Mask On / Off", false, kTree, "Photo",
       kRefresh, [](const LayerTreeFixture& f) { EXPECT_FALSE(f.layer("Photo").maskEnabled); }},
      {"switching the mask of an id no layer has", "?", false,
       [](auto& f) { f.model.toggleMaskEnabled(); }, "Mask On / Off", false, kTree, "?", kRefresh},
      {"switching without an active layer",
       "",
       true,
       [](auto& f) { f.model.toggleMaskEnabled(); },
       std::nullopt,
       true,
       kTree,
       "",
       {}},
  };
  for (const Case& c : cases) {
    // Adds the row's name to each failure below, which would otherwise show only a line shared by
    // all rows.
    SCOPED_TRACE(c.name);
    LayerTreeFixture f(c.active);
    f.model.setEditMask(c.editMask);
    // Drops what the setup told the canvas, so that the list taken later holds the operation's
    // calls alone.
    f.canvas->take();
    // Taken after the setup and before the operation, as the state that the undo has to come back
    // to.
    const std::uint64_t fingerprint = f.document->fingerprint();
    const std::int64_t tick = f.model.tick();

    c.run(f);

    // "Open" is the opening state that the fixture records when it resets the history.
    std::vector<std::string> steps{"Open"};
    if (c.step) steps.push_back(*c.step);
    EXPECT_EQ(f.stepNames(), steps);
    EXPECT_EQ(f.model.editMask(), c.editMaskAfter);
    EXPECT_EQ(f.tree(), c.tree);
    EXPECT_EQ(f.activeName(), c.activeAfter);
    const std::vector<std::string> calls = f.canvas->take();
    EXPECT_EQ(calls, c.canvas);
    // Counting the refreshes instead of expecting 1 covers the row that switches a mask without an
    // active layer too: it has no canvas calls, so the tick must stand still.
    EXPECT_EQ(f.model.tick() - tick, std::count(calls.begin(), calls.end(), "refresh"));
    // Has to come before the undo, which takes away what the check looks at.
    if (c.check) c.check(f);

    // Without a step only the opening state is in the history, so there is nothing to undo.
    if (c.step) {
      // A single undo must be enough; an operation that spread its change over several steps would
      // not be back at the start here.
      f.document->undo();
      EXPECT_EQ(f.document->fingerprint(), fingerprint);
      EXPECT_EQ(f.tree(), kTree);
      // Compared with the layer active before the operation, not after it. For instance, deleting
      // Levels makes Title active, and the undo must make Levels active again. An id that no layer
      // has reads as "?", so those rows need no case of their own.
      EXPECT_EQ(f.activeName(), c.active);
    }
  }
}

// Toggles are steps of their own: repeating one is two steps and gives back the flag.
TEST(LayerOperationsTest, RepeatedTogglesAreSeparateSteps) {
  // Title is active because toggleMaskEnabled works on the active layer, while toggleLock is given
  // its layer by id; the two pairs so touch different layers.
  LayerTreeFixture f("Title");
  f.model.toggleLock(f.ids.at("Photo"));
  f.model.toggleLock(f.ids.at("Photo"));
  f.model.toggleMaskEnabled();
  f.model.toggleMaskEnabled();
  // Two equal steps in a row must not be joined into one, nor may the second cancel the first:
  // four toggles leave four entries after "Open".
  EXPECT_EQ(f.stepNames(),
            (std::vector<std::string>{"Open", "Lock", "Lock", "Mask On / Off", "Mask On / Off"}));
  // The line shows both flags: Photo without "locked", and Title with "mask" rather than "mask
  // off".
  EXPECT_EQ(f.tree(), kTree);
}

// Adding three layers to a picture of one names them in turn, each above the last and active.
TEST(LayerOperationsTest, NewLayersAreNumberedAndStackUpwards) {
  ModelFixture f;
  const DocSessionPtr session = f.openSession("A");
  for (int i = 0; i < 3; ++i) f.model.addLayer();
  // The line runs from the bottom up, so the last name is the top layer. It would also show any
  // flag, so the new layers must be plain, visible, unlocked pixel layers without masks.
  EXPECT_EQ(LayerTreeFixture::describe(session->doc()->layers()),
            "Background Layer 1 Layer 2 Layer 3");
  EXPECT_EQ(session->doc()->activeLayer()->name, "Layer 3");
  // The opening state and one step for each of the three layers.
  EXPECT_EQ(session->doc()->history().size(), 4u);
}

// Choosing a layer is no step; mask editing stays only for a layer with a mask; choosing the
// active layer again does nothing at all.
TEST(LayerOperationsTest, SelectingALayer) {
  // `editMask` is the setting before the choice and `editMaskAfter` the one after it; `canvas` is
  // empty where the choice must do nothing.
  struct Case {
    std::string name;
    std::string active;
    bool editMask;
    std::string chosen;
    std::string activeAfter;
    bool editMaskAfter;
    std::vector<std::string> canvas;
  };
  // In these rows the overlay is updated, ahead of the refresh, when the newly chosen layer has no
  // mask. The Locked row shows that this does not depend on mask editing having been on, and
  // choosing a masked layer only refreshes. An id that no layer has counts as a layer without a
  // mask.
  const Case cases[] = {
      {"the active layer again", "Title", false, "Title", "Title", false, {}},
      {"the active layer again, editing its mask", "Title", true, "Title", "Title", true, {}},
      {"a layer without a mask while editing masks",
       "Title",
       true,
       "Photo",
       "Photo",
       false,
       {"updateOverlay", "refresh"}},
      {"a layer with a mask while editing masks",
       "Photo",
       true,
       "Leaf A",
       "Leaf A",
       true,
       {"refresh"}},
      {"a layer with a mask while editing pixels",
       "Photo",
       false,
       "Title",
       "Title",
       false,
       {"refresh"}},
      {"the locked layer", "", false, "Locked", "Locked", false, {"updateOverlay", "refresh"}},
      {"an id no layer has", "Title", true, "?", "?", false, {"updateOverlay", "refresh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerTreeFixture f(c.active);
    f.model.setEditMask(c.editMask);
    f.canvas->take();
    const std::int64_t tick = f.model.tick();
    // Read beside the history because a change to the document could pass without a step; choosing
    // a layer must be neither.
    const std::int64_t changes = f.document->changeCount();

    f.model.select(f.ids.at(c.chosen));

    EXPECT_EQ(f.activeName(), c.activeAfter);
    // The name alone is not enough: "?" stands for any id without a layer, so the id itself is
    // compared to show that the one asked for was kept.
    EXPECT_EQ(f.model.activeID(), f.ids.at(c.chosen));
    EXPECT_EQ(f.model.editMask(), c.editMaskAfter);
    const std::vector<std::string> calls = f.canvas->take();
    EXPECT_EQ(calls, c.canvas);
    // No refresh and so no tick when the active layer is chosen again; one of each in the other
    // rows.
    EXPECT_EQ(f.model.tick() - tick, std::count(calls.begin(), calls.end(), "refresh"));
    EXPECT_EQ(f.stepNames(), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(f.document->changeCount(), changes);
  }
}

// Without a picture no operation ticks, refreshes or records anything; what follows the funnel
// still happens: mask editing is set and the view fits.
TEST(LayerOperationsTest, EveryOperationWithoutAPicture) {
  struct Case {
    std::string name;
    std::function<void(LumatelModel&)> run;
    std::vector<std::string> canvas;
    // The loop turns mask editing on before each call, so true means left on or set again. Only
    // deleteMask and applyMask turn it off, even with no mask to work on. That addMask turns it on
    // shows in the tree test's row without an active layer, which starts with it off.
    bool editMaskAfter = true;  // mask editing starts on
  };
  // The rows capture this by reference, so it has to be declared before them and live until the
  // loop ends.
  const Uuid id = Uuid::random();
  const Case cases[] = {
      {"addLayer", [](auto& m) { m.addLayer(); }, {}},
      {"addAdjustment", [](auto& m) { m.addAdjustment(AdjustmentType::curves); }, {}},
      {"addFill", [](auto& m) { m.addFill(FillKind::pattern); }, {}},
      {"addGroup", [](auto& m) { m.addGroup(); }, {}},
      {"ungroup", [](auto& m) { m.ungroup(); }, {}},
      {"duplicateLayer", [](auto& m) { m.duplicateLayer(); }, {}},
      {"deleteLayer", [](auto& m) { m.deleteLayer(); }, {}},
      {"deleteLayer with an id", [&](auto& m) { m.deleteLayer(id); }, {}},
      {"moveLayer", [](auto& m) { m.moveLayer(true); }, {}},
      {"mergeDown", [](auto& m) { m.mergeDown(); }, {}},
      {"flatten", [](auto& m) { m.flatten(); }, {}},
      {"stampVisible", [](auto& m) { m.stampVisible(); }, {}},
      {"rasterize", [](auto& m) { m.rasterize(); }, {}},
      {"select", [&](auto& m) { m.select(id); }, {}},
      {"toggleVisible", [&](auto& m) { m.toggleVisible(id); }, {}},
      {"toggleLock", [&](auto& m) { m.toggleLock(id); }, {}},
      {"toggleClip", [&](auto& m) { m.toggleClip(id); }, {}},
      {"rename", [&](auto& m) { m.rename(id, "Sky"); }, {}},
      {"addMask", [](auto& m) { m.addMask(NewMask::hideSelection); }, {"updateOverlay"}},
      {"deleteMask", [](auto& m) { m.deleteMask(); }, {"updateOverlay"}, false},
      {"applyMask", [](auto& m) { m.applyMask(); }, {"updateOverlay"}, false},
      {"invertMask", [](auto& m) { m.invertMask(); }, {}},
      {"toggleMaskEnabled", [](auto& m) { m.toggleMaskEnabled(); }, {}},
      {"resizeImage", [](auto& m) { m.resizeImage(100, 100); }, {"fit"}},
      {"resizeCanvas", [](auto& m) { m.resizeCanvas(100, 100, 0.5, 0.5); }, {"fit"}},
      {"rotate", [](auto& m) { m.rotate(1); }, {"fit"}},
      {"flip", [](auto& m) { m.flip(true); }, {}},
      {"cropToSelection", [](auto& m) { m.cropToSelection(); }, {"fit"}},
      {"applyCrop", [](auto& m) { m.applyCrop(); }, {"fit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    // Set before the canvas is emptied, so its calls do not count. Starting from true makes the
    // two operations that turn mask editing off stand out.
    f.model.setEditMask(true);
    // Gives applyCrop a rectangle to let go and the other operations one that they must leave
    // alone.
    f.model.setCropRect(RectF(0, 0, 10, 10));
    f.canvas->take();
    c.run(f.model);
    // The model is new, so its tick is compared with 0 directly; this also means that the two
    // settings made above must not tick.
    EXPECT_EQ(f.model.tick(), 0);
    EXPECT_EQ(f.canvas->take(), c.canvas);
    EXPECT_EQ(f.model.editMask(), c.editMaskAfter);
    // Holds for the select row as well: without a picture the id passed to it is not kept.
    EXPECT_EQ(f.model.activeID(), std::nullopt);
    // Only applyCrop lets the crop tool's rectangle go.
    EXPECT_EQ(f.model.cropRect().has_value(), c.name != "applyCrop");
  }
}

}  // namespace
}  // namespace lumatel
