/*
 * Opens the main window and checks what it offers before and after changes: its fixed sizes, the
 * scrolling of its content, the remaking of that content for a new theme or zoom, and the menus
 * built from the adjustment and filter lists. Each test calls open() first and then reads the
 * widgets. Menus are found by their place in the menu bar, so moving a menu shifts the indices
 * used here. Changes that the window takes up later, such as a new theme, need settle() before
 * they are read, while the Edit menu can also be refreshed by its aboutToShow signal.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/QaroThemes.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/core/AdjustmentType.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;
using windowtest::WindowTest;

class MainWindowTest : public WindowTest {};

TEST_F(MainWindowTest, HasTheScenesFixedValues) {
  MainWindow& window = open();
  EXPECT_EQ(window.windowTitle(), "Lumatel");
  EXPECT_EQ(window.objectName(), "main");
  EXPECT_EQ(window.centralWidget(), window.themeRoot());
  EXPECT_EQ(window.themeRoot()->size(), QSize(1500, 940)) << "the default size is the content's";
  EXPECT_EQ(window.themeRoot()->minimumSize(), QSize(1000, 640));
  ASSERT_NE(window.zoomHost(), nullptr);
  EXPECT_EQ(window.zoomHost()->minSize(), QSizeF(1180, 720));
  EXPECT_NE(window.mainView(), nullptr);
  EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint)
      << "the window manager's frame stays";
}

TEST_F(MainWindowTest, TheContentCannotBeMadeSmallerThanItsMinimumAndScrollsBelowTheLayoutSize) {
  MainWindow& window = open();
  // 400 x 300 is below both limits, so the theme root stops at 1000 x 640 or more while the main
  // view inside keeps 1180 x 720; the difference is what scrolls.
  resizeContent({400, 300});
  EXPECT_GE(window.themeRoot()->width(), 1000);
  EXPECT_GE(window.themeRoot()->height(), 640);
  // Between the minimum and the layout size the content keeps its layout and scrolls.
  EXPECT_EQ(window.zoomHost()->layoutSize(), QSizeF(1180, 720));
  EXPECT_EQ(window.mainView()->size(), QSize(1180, 720));
}

TEST_F(MainWindowTest, TheContentIsMadeAgainForANewThemeAndZoomWhileTheWindowStays) {
  MainWindow& window = open();
  // Kept for its address alone: the old view may be gone once the content is made again, so it
  // must not be used through this pointer.
  MainView* first = window.mainView();
  QaroThemes::setCurrentID("rose-gold");
  settle();
  MainView* second = window.mainView();
  EXPECT_NE(second, first);
  QaZoom::setValue(1.3);
  settle();
  EXPECT_NE(window.mainView(), second);
  EXPECT_EQ(window.mainView()->rightColumn()->width(), 429) << "330 points at 130 %";
}

// The titles of a menu's items as they read, "-" for a divider.
QStringList itemsOf(const QMenu* menu) {
  QStringList items;
  // With no icon text set, iconText() gives the action's text without its mnemonic marks, so
  // "Black && White" reads "Black & White" and can be compared with plain names.
  for (QAction* item : menu->actions()) items << (item->isSeparator() ? "-" : item->iconText());
  return items;
}

// Looks through the menu's own items, not those nested deeper, and returns null when none matches.
// A null must not reach itemsOf(), which dereferences the menu.
QMenu* submenu(const QMenu* menu, const QString& title) {
  for (QAction* item : menu->actions()) {
    if (item->menu() != nullptr && item->iconText() == title) return item->menu();
  }
  return nullptr;
}

TEST_F(MainWindowTest, TheMenuBarHoldsTheCommandsThenTheThemeAndHelp) {
  MainWindow& window = open();
  QStringList titles;
  for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Select", "Image", "Layer", "Filter",
                                 "Theme", "Help"}))
      << "no application menu";

  QMenu* file = window.menuBar()->actions()[0]->menu();
  EXPECT_EQ(itemsOf(file).mid(itemsOf(file).size() - 2), (QStringList{"-", "Quit"}));
  EXPECT_EQ(file->actions().last()->shortcut(), QKeySequence("Ctrl+Q"));

  // The canvas zoom group and its divider, then the interface zoom.
  QMenu* view = window.menuBar()->actions()[2]->menu();
  EXPECT_EQ(itemsOf(view).mid(0, 6),
            (QStringList{"Canvas: Zoom In", "Canvas: Zoom Out", "Canvas: Fit in Window",
                         "Canvas: Actual Pixels (100%)", "-", "Zoom In"}));

  QMenu* help = window.menuBar()->actions()[8]->menu();
  const QStringList items = itemsOf(help);
  // Guards first() and the slice of the last three below, which need a filled list.
  ASSERT_GE(items.size(), 5);
  EXPECT_EQ(items.first(), "Lumatel Help");
  EXPECT_EQ(items.count("Talvenor Website"), 1) << "the maker's site once";
  EXPECT_EQ(items.mid(items.size() - 3), (QStringList{"-", "About Lumatel", "Talvenor Website"}));
  // The help, a divider, the 17 topics and the kit's two, a divider, About and the site.
  EXPECT_EQ(items.size(), 1 + 1 + 19 + 1 + 2);
}

TEST_F(MainWindowTest, TheGeneratedMenusFollowTheirSources) {
  MainWindow& window = open();
  QMenu* image = window.menuBar()->actions()[4]->menu();
  QMenu* adjustments = submenu(image, "New Adjustment Layer");
  ASSERT_NE(adjustments, nullptr);
  QStringList kinds;
  // The expected names are taken in the order of allCases(), so the comparison also fixes the
  // order of the menu.
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    kinds << QString::fromUtf8(displayName(type).data(), displayName(type).size());
  }
  EXPECT_EQ(itemsOf(adjustments), kinds);
  EXPECT_TRUE(kinds.contains("Black & White")) << "an ampersand shows as written";

  QMenu* filter = window.menuBar()->actions()[6]->menu();
  EXPECT_EQ(itemsOf(filter), (QStringList{"Blur", "Sharpen", "Noise", "Distort", "Stylize"}));
  for (FilterCategory category : allCases<FilterCategory>()) {
    const QString title = QString::fromUtf8(rawValue(category).data());
    QMenu* group = submenu(filter, title);
    ASSERT_NE(group, nullptr) << title.toStdString();
    QStringList names;
    // Keeps the catalog's order within a category, so a new filter must appear in its menu at the
    // matching place, with an ellipsis after its name.
    for (const FilterDef& def : FilterCatalog::all()) {
      if (def.category == category) names << QString::fromStdString(def.name) + u'\u2026';
    }
    EXPECT_EQ(itemsOf(group), names) << title.toStdString();
  }
  EXPECT_EQ(itemsOf(submenu(filter, "Noise")).first(), "Median\u2026");
}

TEST_F(MainWindowTest, UndoAndRedoNameTheStepsAroundTheCursor) {
  MainWindow& window = open();
  QMenu* edit = window.menuBar()->actions()[1]->menu();
  // Refreshes both titles at once, which lets the checks below read them straight after a model
  // change without settle().
  const auto titles = [&] {
    // What the menu shows as it opens.
    Q_EMIT edit->aboutToShow();
    return QStringList{edit->actions()[0]->text(), edit->actions()[1]->text()};
  };
  EXPECT_EQ(titles(), (QStringList{"Undo", "Redo"}));
  openPicture("Picture");
  EXPECT_EQ(titles(), (QStringList{"Undo", "Redo"})) << "a fresh picture";
  model.addLayer();
  EXPECT_EQ(titles(), (QStringList{"Undo New Layer", "Redo"}));
  // Undo moves the cursor back past New Layer, so the step leaves the Undo title and names Redo
  // instead.
  model.undo();
  EXPECT_EQ(titles(), (QStringList{"Undo", "Redo New Layer"}));
  // The titles also follow without the menu opening, once the burst of changes has settled.
  model.redo();
  settle();
  EXPECT_EQ(edit->actions()[0]->text(), "Undo New Layer");
  EXPECT_EQ(edit->actions()[1]->text(), "Redo");
}

}  // namespace
}  // namespace lumatel
