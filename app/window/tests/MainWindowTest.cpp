#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/QaroThemes.h"
#include "app/window/tests/WindowTestSupport.h"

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
  resizeContent({400, 300});
  EXPECT_GE(window.themeRoot()->width(), 1000);
  EXPECT_GE(window.themeRoot()->height(), 640);
  // Between the minimum and the layout size the content keeps its layout and scrolls.
  EXPECT_EQ(window.zoomHost()->layoutSize(), QSizeF(1180, 720));
  EXPECT_EQ(window.mainView()->size(), QSize(1180, 720));
}

TEST_F(MainWindowTest, TheContentIsMadeAgainForANewThemeAndZoomWhileTheWindowStays) {
  MainWindow& window = open();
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

TEST_F(MainWindowTest, TheMenuBarHoldsTheKitsViewThemeAndHelpMenus) {
  MainWindow& window = open();
  QStringList titles;
  for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"View", "Theme", "Help"}));

  QMenu* view = window.menuBar()->actions()[0]->menu();
  EXPECT_EQ(view->actions().first()->text(), "Zoom In");

  QMenu* help = window.menuBar()->actions()[2]->menu();
  QStringList items;
  for (QAction* item : help->actions()) items << (item->isSeparator() ? "-" : item->text());
  ASSERT_GE(items.size(), 5);
  EXPECT_EQ(items.first(), "Lumatel Help");
  EXPECT_EQ(items.count("Talvenor Website"), 1) << "the maker's site once";
  EXPECT_EQ(items.mid(items.size() - 3), (QStringList{"-", "About Lumatel", "Talvenor Website"}));
  // The help, a divider, the 17 topics and the kit's two, a divider, About and the site.
  EXPECT_EQ(items.size(), 1 + 1 + 19 + 1 + 2);
}

}  // namespace
}  // namespace lumatel
