#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/kit/MiniRound.h"
#include "app/model/tests/LivePictureFixture.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/HistoryRows.h"
#include "app/panels/tests/PanelTestSupport.h"

namespace lumatel {
namespace {

using Place = HistoryStepRow::Place;

// The photo open with a History panel over it, shown at the column's size.
struct HistoryFixture : LivePictureFixture {
  std::unique_ptr<HistoryPanel> panel;

  explicit HistoryFixture(QSize size = {330, 500}) {
    panel = std::make_unique<HistoryPanel>(model);
    panel->resize(size);
    panel->show();
    testing::settle();
  }
  ~HistoryFixture() {
    panel.reset();
    testing::settle();
  }
  void sync() {
    testing::settle();
    panel->syncNow();
  }
  // Adds steps "Edit 1", "Edit 2", ... after the opening one.
  void edit(int count) {
    for (int i = 1; i <= count; ++i) {
      commitEdit("Edit " + std::to_string(i), {i, 0, 1, 1}, {0, 0, 0, 255});
    }
    model.refresh();
    sync();
  }
  std::vector<std::string> rowNames() const {
    std::vector<std::string> names;
    for (const HistoryStepRow* row : panel->stepRows()) names.push_back(row->name().toStdString());
    return names;
  }
};

TEST(HistoryPanelTest, WithoutAPictureOnlyTheHintShows) {
  ModelFixture f;
  HistoryPanel panel(f.model);
  panel.resize(330, 400);
  panel.show();
  testing::settle();
  EXPECT_TRUE(panel.emptyText()->isVisible());
  EXPECT_EQ(panel.emptyText()->shownText(), "Open a picture to see its history.");
  EXPECT_FALSE(panel.takeSnapshotButton()->isVisible());
  EXPECT_FALSE(panel.stepList()->isVisible());
  EXPECT_TRUE(panel.stepRows().empty());

  // A picture opened later shows its one step, current.
  f.openSession("New");
  panel.syncNow();
  EXPECT_FALSE(panel.emptyText()->isVisible());
  ASSERT_EQ(panel.stepRows().size(), 1u);
  EXPECT_EQ(panel.stepRows()[0]->numberText(), "1");
  EXPECT_EQ(panel.stepRows()[0]->place(), Place::current);
}

TEST(HistoryPanelTest, RowsAreStyledByWhereTheyStandFromTheCursor) {
  HistoryFixture f;
  f.edit(4);
  f.model.undo();
  f.model.undo();
  f.sync();
  const Look look = Look::current();
  struct Row {
    const char* number;
    Place place;
    QColor color;
    int weight;
  };
  const int heavy = qaFont(11.5, FontWeight::heavy).weight();
  const int medium = qaFont(11.5, FontWeight::medium).weight();
  const Row expected[] = {
      {"1", Place::before, look.text.color(), medium},
      {"2", Place::before, look.text.color(), medium},
      {"3", Place::current, Qt::white, heavy},
      {"4", Place::after, (look.dim * 0.55).color(), medium},
      {"5", Place::after, (look.dim * 0.55).color(), medium},
  };
  const std::vector<HistoryStepRow*> rows = f.panel->stepRows();
  ASSERT_EQ(rows.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->numberText(), expected[i].number);
    EXPECT_EQ(rows[i]->place(), expected[i].place);
    EXPECT_EQ(rows[i]->nameColor(), expected[i].color);
    EXPECT_EQ(rows[i]->nameFont().weight(), expected[i].weight);
  }
  // The current row stands on the accent glow; the others on nothing.
  const QImage current = testing::renderWidget(*rows[2], rows[2]->size());
  const QImage undone = testing::renderWidget(*rows[3], rows[3]->size());
  const QColor glow = current.pixelColor(current.width() - 4, current.height() / 2);
  const QColor plain = undone.pixelColor(undone.width() - 4, undone.height() / 2);
  EXPECT_NE(glow, plain);

  // A click on row 5 redoes both steps in one jump.
  paneltest::click(*rows[4]);
  f.sync();
  EXPECT_EQ(f.document->cursor(), 4);
  EXPECT_EQ(f.panel->stepRows()[4]->place(), Place::current);
  EXPECT_EQ(f.panel->stepRows()[2]->place(), Place::before);
  // And one on the first row back to the opening.
  paneltest::click(*f.panel->stepRows()[0], QPoint(f.panel->stepRows()[0]->width() - 2, 2));
  f.sync();
  EXPECT_EQ(f.document->cursor(), 0);

  // A new edit after an undo drops the undone rows and adds the new one as current.
  f.model.redo();
  f.edit(1);
  EXPECT_EQ(f.rowNames(), (std::vector<std::string>{"Open", "Edit 1", "Edit 1"}));
  EXPECT_EQ(f.panel->stepRows().back()->place(), Place::current);
}

TEST(HistoryPanelTest, SnapshotsAreTakenRestoredAndDeleted) {
  HistoryFixture f;
  f.edit(2);
  for (int i = 0; i < 3; ++i) paneltest::click(*f.panel->takeSnapshotButton());
  f.sync();
  std::vector<SnapshotRow*> rows = f.panel->snapshotRows();
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(rows[i]->name().startsWith(QStringLiteral("Snapshot %1 \u2014 ").arg(i + 1)))
        << rows[i]->name().toStdString();
    EXPECT_EQ(rows[i]->snapshotID(), f.document->snapshots()[i].id);
    EXPECT_EQ(rows[i]->deleteButton()->toolTip(), "Delete snapshot");
  }
  EXPECT_EQ(f.document->history().size(), 3u) << "snapshots are no steps";

  // Restore, after undoing one step: one new step after the cursor, the snapshot stays.
  f.model.undo();
  const std::string second = f.document->snapshots()[1].name;
  paneltest::click(*rows[1]->restoreButton());
  f.sync();
  EXPECT_EQ(f.rowNames(), (std::vector<std::string>{"Open", "Edit 1", "Snapshot: " + second}));
  EXPECT_EQ(f.panel->snapshotRows().size(), 3u);

  // Delete the first: its row goes, nothing else changes, and the panels hear of it.
  const std::int64_t tick = f.model.tick();
  const std::size_t steps = f.document->history().size();
  paneltest::click(*f.panel->snapshotRows()[0]->deleteButton());
  EXPECT_EQ(f.model.tick(), tick + 1);
  f.sync();
  rows = f.panel->snapshotRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0]->name().startsWith("Snapshot 2 "));
  EXPECT_TRUE(rows[1]->name().startsWith("Snapshot 3 "));
  EXPECT_EQ(rows[0]->snapshotID(), f.document->snapshots()[0].id);
  EXPECT_EQ(f.document->history().size(), steps);
  // The next is numbered by the count: Snapshot 3 again.
  paneltest::click(*f.panel->takeSnapshotButton());
  f.sync();
  ASSERT_EQ(f.panel->snapshotRows().size(), 3u);
  EXPECT_TRUE(f.panel->snapshotRows()[2]->name().startsWith("Snapshot 3 "));
}

TEST(HistoryPanelTest, CoalescedWritesRenameTheLastRowWithoutMakingOne) {
  HistoryFixture f;
  f.model.setLayer(f.photo, "Opacity", true, [](LumatelLayer& layer) { layer.opacity = 0.9; });
  f.sync();
  ASSERT_EQ(f.panel->stepRows().size(), 2u);
  const int made = f.panel->rowsMade();
  const int rebuilds = f.panel->rebuildCount();
  HistoryStepRow* last = f.panel->stepRows().back();
  for (int i = 0; i < 20; ++i) {
    const Uuid before = f.document->history().back().id;
    f.model.setLayer(f.photo, "Opacity", true,
                     [i](LumatelLayer& layer) { layer.opacity = 0.5 + i / 100.0; });
    EXPECT_NE(f.document->history().back().id, before) << "a merged step has a fresh id";
    f.sync();
  }
  EXPECT_EQ(f.document->history().size(), 2u);
  EXPECT_EQ(f.panel->rowsMade(), made);
  EXPECT_EQ(f.panel->rebuildCount(), rebuilds);
  EXPECT_EQ(f.panel->stepRows().back(), last);
  EXPECT_EQ(last->name(), "Opacity");
}

TEST(HistoryPanelTest, ShowingTheListScrollsToTheLastStepOnce) {
  HistoryFixture f({330, 300});
  f.edit(59);
  f.panel->hide();
  f.model.jumpHistory(3);  // the cursor far above the end
  f.sync();
  f.panel->show();
  testing::settle();
  QScrollBar* bar = f.panel->stepList()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  HistoryStepRow* last = f.panel->stepRows().back();
  const QRect inView(last->mapTo(f.panel->stepList()->viewport(), QPoint(0, 0)), last->size());
  EXPECT_TRUE(f.panel->stepList()->viewport()->rect().contains(inView));

  // While it stays on screen it leaves the list where the user puts it.
  bar->setValue(0);
  f.edit(3);
  testing::settle();
  EXPECT_EQ(bar->value(), 0);

  // A panel made afresh, as the page switch makes it, comes on screen scrolled.
  f.edit(59);
  HistoryPanel fresh(f.model);
  fresh.resize(330, 300);
  fresh.show();
  testing::settle();
  QScrollBar* freshBar = fresh.stepList()->verticalScrollBar();
  EXPECT_GT(freshBar->maximum(), 0);
  EXPECT_EQ(freshBar->value(), freshBar->maximum());
}

}  // namespace
}  // namespace lumatel
