/*
 * Holds the menus to a written list of paths, titles, shortcuts, enabled rules and effects.
 * expectedRows() builds the list in table order, taking the adjustment and filter rows from the
 * engine's own lists. TableFixture joins a fresh command table to a model with a recording canvas,
 * scripted panels and a pasteboard in memory. The test pairs row i with item i, runs the item
 * without a picture and again with one, and judges the second run by the row's Effect. A menu item
 * that is added, removed or moved needs the same change in the list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/kit/MenuText.h"
#include "app/window/LumatelCommands.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/core/AdjustmentType.h"
#include "engine/core/FilterCatalog.h"
#include "platform/pasteboard/MemoryPasteboard.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;

// What one item does to the fixture.
struct Effect {
  // The kind picks the check in the test's switch. That switch has no default, so the rows of a
  // new kind without a case there would pass with their effect unchecked.
  enum class Kind {
    step,           // the history gains the named step
    nothing,        // no step, nothing opened, nothing asked
    sheet,          // the model's sheet has the id
    canvas,         // the canvas's last call
    openPanel,      // the open panel is asked
    savePanel,      // the save panel is asked for the type with the extension
    closeQuestion,  // the question before closing is asked
    quit,           // the quit the window was given runs
    redo,           // the history's cursor moved back: Redo names the step
    snapshot,       // one more snapshot
    transform,      // a transform runs
    alert,          // an alert with the title
    status,         // the status line starts with the text
    busy,           // the busy text is up
  };
  Kind kind;
  // Depending on the kind this is the undo or redo name, the sheet's id, the canvas call, the file
  // extension, the alert's title, the busy text or the start of the status line. The kinds
  // nothing, openPanel, closeQuestion, quit, snapshot and transform do not read it.
  std::string text;
};

struct Row {
  // Submenus are joined with a slash, as in "Layer/Layer Mask".
  QString path;
  // The title as it reads with the fixture's picture open, which is why Undo carries the name of
  // the last step.
  QString title;
  // In Qt's portable spelling, empty for an item without a shortcut.
  QString shortcut;
  Effect effect;
  // Runs while a transform is open (Apply and Cancel Transform).
  bool inTransform = false;
};

using K = Effect::Kind;

// Rows are matched to items by position alone, and dividers have no row. The effects hold for the
// fixture's picture, which has no selection, no layer mask and nothing to redo, with an empty
// pasteboard. That is why Invert Selection, Invert Mask and Redo expect nothing and Paste expects
// only a status text.
std::vector<Row> expectedRows() {
  std::vector<Row> rows = {
      {"File", "New Picture\u2026", "Ctrl+N", {K::sheet, "new"}},
      {"File", "Open\u2026", "Ctrl+O", {K::openPanel, ""}},
      {"File", "Place Picture as Layer\u2026", "Ctrl+Shift+P", {K::openPanel, ""}},
      {"File", "Recover Autosaved Work\u2026", "", {K::sheet, "recovery"}},
      {"File", "Close Picture", "Ctrl+W", {K::closeQuestion, ""}},
      {"File", "Save", "Ctrl+S", {K::savePanel, "lumatel"}},
      {"File", "Save As\u2026", "Ctrl+Shift+S", {K::savePanel, "lumatel"}},
      {"File", "Export (JPEG, PNG, TIFF, HEIC)\u2026", "Ctrl+Shift+E", {K::sheet, "export"}},
      {"File", "Export Layered PSD\u2026", "", {K::savePanel, "psd"}},
      {"File", "Quit", "Ctrl+Q", {K::quit, ""}},
      {"Edit", "Undo Duplicate Layer", "Ctrl+Z", {K::redo, "Duplicate Layer"}},
      {"Edit", "Redo", "Ctrl+Shift+Z", {K::nothing, ""}},
      {"Edit", "Take History Snapshot", "", {K::snapshot, ""}},
      {"Edit", "Cut", "Ctrl+X", {K::step, "Clear"}},
      {"Edit", "Copy", "Ctrl+C", {K::status, "Copied 64 \u00D7 64 px"}},
      {"Edit", "Copy Merged", "Ctrl+Shift+C", {K::status, "Copied 64 \u00D7 64 px"}},
      {"Edit", "Paste as New Layer", "Ctrl+V", {K::status, "Nothing to paste."}},
      {"Edit", "Fill with Paint Color", "Alt+Backspace", {K::step, "Fill"}},
      {"Edit", "Fill with Second Color", "Ctrl+Backspace", {K::step, "Fill"}},
      {"Edit", "Clear Pixels", "", {K::step, "Clear"}},
      {"Edit", "Free Transform", "Ctrl+T", {K::transform, ""}},
      {"Edit", "Perspective", "", {K::transform, ""}},
      {"Edit", "Warp", "", {K::transform, ""}},
      {"Edit", "Apply Transform", "", {K::step, "Transform"}, true},
      {"Edit", "Cancel Transform", "", {K::nothing, ""}, true},
      {"Select", "Select All", "Ctrl+A", {K::step, "Select All"}},
      {"Select", "Deselect", "Ctrl+D", {K::nothing, ""}},
      {"Select", "Invert Selection", "Ctrl+Shift+I", {K::nothing, ""}},
      {"Select", "Select Subject", "", {K::busy, "Finding the subject\u2026"}},
      {"Select", "Select Sky", "", {K::busy, "Finding the sky\u2026"}},
      {"Select", "Select Layer Shape", "", {K::step, "Select Layer Shape"}},
      {"Select", "Select Mask Area", "", {K::nothing, ""}},
      {"Select", "Feather\u2026", "Ctrl+Alt+F", {K::sheet, "refine-feather"}},
      {"Select", "Grow\u2026", "", {K::sheet, "refine-grow"}},
      {"Select", "Shrink\u2026", "", {K::sheet, "refine-shrink"}},
      {"Select", "Smooth\u2026", "", {K::sheet, "refine-smooth"}},
      {"Select", "Border\u2026", "", {K::sheet, "refine-border"}},
  };
  // An adjustment type added to the engine is expected in the menu at once, in the order of the
  // enum's cases and with a step named "New " and its display name.
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    const QString name = QString::fromUtf8(displayName(type).data(), displayName(type).size());
    rows.push_back(
        {"Image/New Adjustment Layer", name, "", {K::step, "New " + name.toStdString()}});
  }
  const std::vector<Row> image = {
      {"Image", "Image Size\u2026", "Ctrl+Alt+I", {K::sheet, "imagesize"}},
      {"Image", "Canvas Size\u2026", "Ctrl+Alt+C", {K::sheet, "canvassize"}},
      {"Image", "Crop to Selection", "", {K::canvas, "fit"}},
      {"Image", "Rotate 90\u00B0 Clockwise", "", {K::step, "Rotate"}},
      {"Image", "Rotate 90\u00B0 Counter-clockwise", "", {K::step, "Rotate"}},
      {"Image", "Rotate 180\u00B0", "", {K::step, "Rotate"}},
      {"Image", "Flip Horizontal", "", {K::step, "Flip Horizontal"}},
      {"Image", "Flip Vertical", "", {K::step, "Flip Vertical"}},
      {"Image", "Smart Fill (remove selected object)", "Shift+Backspace", {K::alert, "Smart Fill"}},
      {"Image", "Smooth Skin\u2026", "", {K::sheet, "skin"}},
      {"Image", "Auto Red Eye", "", {K::status, "No red eyes were found"}},
      {"Image", "Flatten Image", "", {K::step, "Flatten Image"}},
      {"Layer", "New Layer", "Ctrl+Shift+N", {K::step, "New Layer"}},
      {"Layer/New Fill Layer", "Solid Color", "", {K::step, "New Fill Layer"}},
      {"Layer/New Fill Layer", "Linear Gradient", "", {K::step, "New Fill Layer"}},
      {"Layer/New Fill Layer", "Radial Gradient", "", {K::step, "New Fill Layer"}},
      {"Layer/New Fill Layer", "Pattern", "", {K::step, "New Fill Layer"}},
      {"Layer", "Duplicate Layer", "Ctrl+J", {K::step, "Duplicate Layer"}},
      {"Layer", "Delete Layer", "", {K::step, "Delete Layer"}},
      {"Layer", "Group Layer", "Ctrl+G", {K::step, "New Group"}},
      {"Layer", "Ungroup", "Ctrl+Shift+G", {K::nothing, ""}},
      {"Layer", "Move Layer Up", "Ctrl+]", {K::step, "Move Layer Up"}},
      {"Layer", "Move Layer Down", "Ctrl+[", {K::step, "Move Layer Down"}},
      {"Layer/Layer Mask", "Reveal All", "", {K::step, "Add Layer Mask"}},
      {"Layer/Layer Mask", "Hide All", "", {K::step, "Add Layer Mask"}},
      {"Layer/Layer Mask", "Reveal Selection", "", {K::step, "Add Layer Mask"}},
      {"Layer/Layer Mask", "Hide Selection", "", {K::step, "Add Layer Mask"}},
      {"Layer/Layer Mask", "Invert Mask", "", {K::nothing, ""}},
      {"Layer/Layer Mask", "Mask On / Off", "", {K::step, "Mask On / Off"}},
      {"Layer/Layer Mask", "Apply Mask", "", {K::nothing, ""}},
      {"Layer/Layer Mask", "Delete Mask", "", {K::nothing, ""}},
      {"Layer", "Create / Release Clipping Mask", "Ctrl+Alt+G", {K::step, "Clipping Mask"}},
      {"Layer", "Layer Effects\u2026", "", {K::sheet, "effects"}},
      {"Layer", "Rasterize Layer", "", {K::nothing, ""}},
      {"Layer", "Merge Down", "Ctrl+E", {K::step, "Merge Down"}},
      {"Layer", "Stamp Visible (new merged layer)", "Ctrl+Alt+Shift+E", {K::step, "Stamp Visible"}},
  };
  rows.insert(rows.end(), image.begin(), image.end());
  // The outer loop goes by category, so filters are grouped by submenu and keep the catalog's
  // order within it. A catalog in the order A1, B1, A2 gives the rows A1, A2, B1.
  for (FilterCategory category : allCases<FilterCategory>()) {
    for (const FilterDef& filter : FilterCatalog::all()) {
      if (filter.category != category) continue;
      rows.push_back({"Filter/" + QString::fromUtf8(rawValue(category).data()),
                      QString::fromStdString(filter.name) + u'\u2026',
                      "",
                      {K::sheet, "filter-" + filter.id}});
    }
  }
  const std::vector<Row> view = {
      {"View", "Canvas: Zoom In", "Ctrl+Alt+=", {K::canvas, "zoomStep in"}},
      {"View", "Canvas: Zoom Out", "Ctrl+Alt+-", {K::canvas, "zoomStep out"}},
      {"View", "Canvas: Fit in Window", "Ctrl+Alt+0", {K::canvas, "fit"}},
      {"View", "Canvas: Actual Pixels (100%)", "Ctrl+Alt+1", {K::canvas, "actualPixels"}},
  };
  // View comes after the filter rows because the list must keep the order of the menus.
  rows.insert(rows.end(), view.begin(), view.end());
  return rows;
}

// A model with a recording canvas and scripted panels, the table built around it, and its
// menus in a bar of their own.
struct TableFixture {
  // The order of the members matters: model refers into base and commands is built on model.
  // Destruction runs the other way, so the menus and commands go before the model they use.
  ModelFixture base;
  LumatelModel& model = base.model;
  int quits = 0;
  // Counts instead of quitting, so the Quit row does not end the test run. The lambda holds this,
  // so a fixture must stay where it was made.
  LumatelCommands commands{model, [this] { ++quits; }};
  QMenuBar bar;

  TableFixture() {
    // With a pasteboard in memory the Copy rows leave the desktop's clipboard alone, and Paste
    // finds nothing whatever the user last copied.
    model.setPasteboard(std::make_shared<MemoryPasteboard>());
    commands.addTo(&bar);
  }

  // A picture with two pixel layers, the duplicate active, history at "Duplicate Layer".
  void openPicture() {
    base.openSession("Fixture", 64, 64);
    model.duplicateLayer();
    // Takes away the calls that opening the picture recorded, so they are not mistaken for an
    // item's.
    base.canvas->take();
  }
  // The non-divider items with their actions, in table order.
  std::vector<std::pair<const CommandItem*, QAction*>> items() const {
    // action() wants the index in the full table, dividers included, so it is asked before the
    // dividers drop out. The place in the returned list is then the row's index. The item pointers
    // refer into commands and last no longer than the fixture.
    std::vector<std::pair<const CommandItem*, QAction*>> list;
    for (std::size_t i = 0; i < commands.items().size(); ++i) {
      if (!commands.items()[i].isDivider())
        list.emplace_back(&commands.items()[i], commands.action(i));
    }
    return list;
  }
};

// Portable text reads "Ctrl+N" on every platform and in every language, where the native text
// would differ.
QString shortcutText(const QAction* action) {
  return action->shortcut().toString(QKeySequence::PortableText);
}

class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override { QaroKit::install(std::nullopt, LumatelHelp::topics()); }
};

TEST_F(CommandTableTest, EveryItemHasItsTitleShortcutEnabledRuleAndEffect) {
  const std::vector<Row> rows = expectedRows();
  TableFixture probe;
  probe.openPicture();
  probe.commands.syncNow();
  // Stops here if the counts differ, since items()[i] below has no bounds check of its own.
  ASSERT_EQ(probe.items().size(), rows.size());

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.path.toStdString() + " > " + row.title.toStdString());
    // "Free Transform" ends the same way but starts a transform, so inTransform is what tells
    // Apply and Cancel apart from it.
    const bool transformItem = row.title.endsWith(" Transform") && row.inTransform;

    // Without a picture: enabled unless it needs a transform, and nothing is recorded.
    {
      // Both halves of each row get a table of their own, so no item sees what another one did.
      TableFixture table;
      table.commands.syncNow();
      auto [item, action] = table.items()[i];
      EXPECT_EQ(item->path, row.path);
      // Without a document there is no step to name, so "Undo Duplicate Layer" is expected as
      // plain "Undo".
      EXPECT_EQ(action->text(), menuText(row.title.startsWith("Undo") ? "Undo" : row.title));
      EXPECT_EQ(shortcutText(action), row.shortcut);
      EXPECT_EQ(action->isEnabled(), !transformItem);
      const std::int64_t tick = table.model.tick();
      // Called directly because QAction::trigger() does nothing on a disabled action. This way the
      // transform items, too, show that their command does no harm without a picture.
      item->action();
      EXPECT_TRUE(table.model.sessions().empty());
      // The filter and Smooth Skin sheets are the model's to open, with a picture only.
      const bool menuSheet = row.effect.kind == K::sheet && row.effect.text != "skin" &&
                             !row.effect.text.starts_with("filter-");
      if (menuSheet) {
        ASSERT_TRUE(table.model.sheet().has_value());
        EXPECT_EQ(table.model.sheet()->id(), row.effect.text);
      } else if (row.effect.kind != K::openPanel && row.effect.kind != K::quit &&
                 row.effect.kind != K::status) {
        // Opening files, quitting and writing a status line can act without a picture, so those
        // kinds are left out. The filter and skin sheets do come through here and must stay shut.
        EXPECT_EQ(table.model.tick(), tick) << "no tick without a picture";
        EXPECT_FALSE(table.model.sheet().has_value());
      }
    }

    // With a picture, and during a transform.
    TableFixture table;
    table.openPicture();
    table.commands.syncNow();
    auto [item, action] = table.items()[i];
    EXPECT_EQ(action->isEnabled(), !transformItem);
    EXPECT_EQ(action->text(), menuText(row.title));
    table.model.beginTransform(TransformMode::free);
    table.commands.syncNow();
    EXPECT_TRUE(action->isEnabled()) << "during a transform";
    // Apply and Cancel Transform need the transform open when they run. For the other rows it is
    // cancelled, so that they start from the plain picture.
    if (!row.inTransform) table.model.cancelTransform();
    // The enabled state must be current before trigger(), which skips a disabled action.
    table.commands.syncNow();
    // Beginning and cancelling the transform may have reached the canvas; the canvas rows look at
    // the item's own calls.
    table.base.canvas->take();

    const std::shared_ptr<LumatelDocument> doc = table.model.doc();
    const std::size_t steps = doc->history().size();
    const std::size_t snapshots = doc->snapshots().size();
    action->trigger();
    // True for exactly one more step: a command that recorded its work as two steps would fail the
    // step rows.
    const bool newStep = doc->history().size() == steps + 1;
    switch (row.effect.kind) {
      case K::step:
        EXPECT_TRUE(newStep);
        EXPECT_EQ(doc->undoName(), row.effect.text);
        break;
      case K::nothing:
        EXPECT_FALSE(newStep);
        // The count alone would miss a move of the history's cursor, which this name shows.
        EXPECT_EQ(doc->undoName(), "Duplicate Layer");
        EXPECT_FALSE(table.model.sheet().has_value());
        EXPECT_TRUE(table.base.panels->openRequests.empty());
        EXPECT_TRUE(table.base.panels->closeQuestions.empty());
        EXPECT_TRUE(table.base.panels->saveRequests.empty());
        // For Cancel Transform, triggered with the transform open, this is the effect itself.
        EXPECT_FALSE(table.model.transform());
        break;
      case K::sheet:
        ASSERT_TRUE(table.model.sheet().has_value());
        EXPECT_EQ(table.model.sheet()->id(), row.effect.text);
        break;
      case K::canvas:
        ASSERT_FALSE(table.base.canvas->calls.empty());
        EXPECT_EQ(table.base.canvas->calls.back(), row.effect.text);
        EXPECT_FALSE(newStep);
        break;
      case K::openPanel:
        ASSERT_EQ(table.base.panels->openRequests.size(), 1u);
        EXPECT_TRUE(table.base.panels->openRequests[0].multipleFiles);
        break;
      case K::savePanel:
        ASSERT_EQ(table.base.panels->saveRequests.size(), 1u);
        ASSERT_FALSE(table.base.panels->saveRequests[0].type.extensions.empty());
        EXPECT_EQ(table.base.panels->saveRequests[0].type.extensions[0], row.effect.text);
        EXPECT_FALSE(newStep);
        break;
      case K::closeQuestion:
        // Duplicating the layer left the picture changed, which is why closing it asks at all.
        ASSERT_EQ(table.base.panels->closeQuestions.size(), 1u);
        EXPECT_EQ(table.model.sessions().size(), 1u) << "Cancel keeps the picture";
        break;
      case K::quit:
        EXPECT_EQ(table.quits, 1);
        break;
      case K::redo:
        EXPECT_EQ(doc->redoName(), row.effect.text);
        table.commands.syncNow();
        // The duplicated layer was the only step to undo, so after it the item loses the name
        // again.
        EXPECT_EQ(action->text(), "Undo");
        break;
      case K::snapshot:
        EXPECT_EQ(doc->snapshots().size(), snapshots + 1);
        break;
      case K::transform:
        EXPECT_TRUE(table.model.transform());
        break;
      case K::alert:
        ASSERT_TRUE(table.model.alert().has_value());
        EXPECT_EQ(table.model.alert()->title, row.effect.text);
        break;
      case K::busy:
        EXPECT_EQ(table.model.busy(), row.effect.text);
        EXPECT_FALSE(newStep) << "the mask comes later";
        break;
      case K::status:
        // Only the start is compared, as more text may follow. The 64 by 64 of the Copy rows is
        // the whole picture, since nothing is selected.
        EXPECT_TRUE(table.model.status().starts_with(row.effect.text)) << table.model.status();
        break;
    }
    // Work that the item put off gets its turn while the table still exists; at the end of the
    // loop body it is gone.
    settle();
  }
}

}  // namespace
}  // namespace lumatel
