/*
 * Tests the main view through a real window: column geometry at several sizes and zooms, the tab
 * panels, the start screen, the status line, the busy capsule and drawing in two themes. Each test
 * sets up the model, calls open() to build the window, and then changes the model or clicks, with
 * settle() where queued work must finish before widgets are read. State set before open() tests
 * what the view does when first shown; state set after it tests how the view follows the model.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "app/canvas/CanvasHost.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/LumatelWell.h"
#include "app/kit/QaZoom.h"
#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroThemes.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/panels/AdjustPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/window/BusyIndicator.h"
#include "app/window/CanvasStack.h"
#include "app/window/EmptyState.h"
#include "app/window/StatusBar.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using lumatel::testing::renderWidget;
using lumatel::testing::settle;
using windowtest::frameIn;
using windowtest::WindowTest;

class MainViewTest : public WindowTest {};

TEST_F(MainViewTest, TheColumnsKeepTheirWidthsAndTheRightHandPanelsTheirMinimumHeights) {
  // The sizes are in points and become pixels through the zoom. The smallest window shows that the
  // layout stops shrinking: content of 1000 by 640 is still laid out at 1180 by 720.
  struct Case {
    const char* name;
    QSize content;
    double zoom;
    QSizeF layout;  // the main view's size in points; none: as the zoom host lays it out
  };
  const Case cases[] = {
      {"default size", {1500, 940}, 1.0, {1500, 940}},
      {"wider window", {2000, 940}, 1.0, {2000, 940}},
      {"smallest window", {1000, 640}, 1.0, {1180, 720}},
      {"130 % zoom", {1500, 940}, 1.3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before open(), so that the window is built at this zoom and not rebuilt for it.
    QaZoom::setValue(c.zoom);
    open(c.content);
    const MainView& main = view();
    // Each length is rounded by itself: at 130 %, 90 points give 117 pixels and 58 points give 75
    // (from 75.4). Sums therefore add rounded parts, as rounding the total could be a pixel off.
    const auto px = [&](double points) { return static_cast<int>(std::lround(points * c.zoom)); };
    // An empty size in the table means that the expected one is taken from the zoom host.
    const QSizeF layout = c.layout.isEmpty() ? window->zoomHost()->layoutSize() : c.layout;
    EXPECT_EQ(main.size(), QSize(px(layout.width()), px(layout.height())));

    EXPECT_EQ(main.toolPalette()->width(), px(90));
    EXPECT_EQ(main.rightColumn()->width(), px(330));
    // The centre column takes what the margins, spacings and the other two columns leave.
    const int centre = main.width() - px(10) * 2 - px(10) * 2 - px(90) - px(330);
    // At the default size this is 1500 - 20 - 20 - 90 - 330 = 1040.
    EXPECT_EQ(main.well()->width(), centre);
    EXPECT_EQ(main.optionsBar()->width(), centre);
    EXPECT_EQ(frameIn(main.well(), &main).left(), px(10) + px(90) + px(10));

    EXPECT_EQ(main.header()->width(), main.width());
    // The badge and 8 points above and below, or the title block when the fonts make it taller.
    EXPECT_GE(main.header()->height(), px(58));
    EXPECT_EQ(main.header()->height(), main.header()->sizeHint().height());
    EXPECT_EQ(main.statusBar()->width(), main.width());
    // QRect::bottom() is the last row inside the rectangle, one less than the height when it
    // starts at 0.
    EXPECT_EQ(frameIn(main.statusBar(), &main).bottom(), main.height() - 1);
    EXPECT_EQ(main.optionsBar()->height(), px(40));

    const int layers = main.layersPanel()->height(), tabs = main.tabPanel()->height();
    EXPECT_GE(layers, px(250));
    EXPECT_GE(tabs, px(280));
    // An odd number of pixels cannot be halved evenly, hence the tolerance of one.
    EXPECT_LE(std::abs(layers - tabs), 1) << "the two share the column's height";
    EXPECT_EQ(frameIn(main.tabPanel(), &main).bottom(), frameIn(main.well(), &main).bottom());
    // The window goes before the next case changes the zoom, so that no old view reacts to it.
    window.reset();
    settle();
  }
}

TEST_F(MainViewTest, OnlyTheChosenTabsPanelExists) {
  open();
  MainView& main = view();
  EXPECT_EQ(main.rightTab(), 0);
  SegmentedControl* tabs = main.tabSwitch();
  ASSERT_EQ(tabs->segments().size(), 3u);
  EXPECT_EQ(tabs->segments()[0].text, "Properties");
  EXPECT_EQ(tabs->segments()[1].text, "Adjust");
  EXPECT_EQ(tabs->segments()[2].text, "History");

  struct Step {
    int segment;
    const char* panel;
  };
  const Step steps[] = {{0, "propertiesPanel"},
                        {1, "adjustPanel"},
                        {2, "historyPanel"},
                        {1, "adjustPanel"},
                        {0, "propertiesPanel"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.panel);
    clickAt(*tabs, tabs->segmentRect(step.segment).center());
    EXPECT_EQ(main.rightTab(), step.segment);
    // Counts the panels of all three types in the whole view, hidden ones included, so a former
    // panel that was merely hidden would be noticed.
    const int shown = static_cast<int>(main.findChildren<PropertiesPanel*>().size() +
                                       main.findChildren<AdjustPanel*>().size() +
                                       main.findChildren<HistoryPanel*>().size());
    EXPECT_EQ(shown, 1);
    ASSERT_NE(main.chosenPanel(), nullptr);
    EXPECT_EQ(main.chosenPanel()->objectName(), step.panel);
    EXPECT_TRUE(main.tabPanel()->isAncestorOf(main.chosenPanel()));
  }

  // The choice is the view's own: a new view starts at Properties again.
  clickAt(*tabs, tabs->segmentRect(2).center());
  // The window is destroyed with History chosen, so a choice stored outside the view would show up
  // in the next one.
  window.reset();
  open();
  EXPECT_EQ(view().rightTab(), 0);
  EXPECT_EQ(view().chosenPanel()->objectName(), "propertiesPanel");
}

TEST_F(MainViewTest, TheStartScreenShowsOnlyWhileNoPictureIsOpen) {
  open();
  CanvasStack* stack = view().canvasStack();
  CanvasHost* host = stack->canvasHost();
  ASSERT_NE(stack->emptyState(), nullptr);
  EXPECT_TRUE(stack->emptyState()->isVisible());
  const QRect screen = frameIn(stack->emptyState(), stack);
  EXPECT_LE(std::abs(screen.center().x() - stack->rect().center().x()), 1) << "centred";
  EXPECT_LE(std::abs(screen.center().y() - stack->rect().center().y()), 1);

  const DocSessionPtr first = openPicture("Beach");
  settle();
  EXPECT_EQ(stack->emptyState(), nullptr);
  EXPECT_TRUE(view().findChildren<EmptyState*>().isEmpty());
  openPicture("Portrait");
  // Removes the older picture and leaves "Portrait" open, so the start screen must stay away until
  // the last session is gone.
  model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.erase(sessions.begin()); });
  settle();
  EXPECT_EQ(stack->emptyState(), nullptr) << "one picture is still open";

  model.setSessions({});
  settle();
  ASSERT_NE(stack->emptyState(), nullptr);
  EXPECT_EQ(view().findChildren<EmptyState*>().size(), 1);
  // The same pointer as at the start: opening and closing pictures must not replace the host.
  EXPECT_EQ(stack->canvasHost(), host) << "the canvas host stays in place under it";
  EXPECT_TRUE(view().well()->isAncestorOf(host));
}

TEST_F(MainViewTest, TheStatusLineShowsTheToolsHintWhenTheWindowFirstShows) {
  model.setTool(Tool::brush);
  model.setStatus("");
  open();
  // The status was empty before open(), so the hint can only have come from showing the window.
  // The model and the label are checked separately.
  EXPECT_EQ(model.status(), toolTip(Tool::brush));
  auto* status = view().statusBar()->findChild<ElidedLabel*>();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text().toStdString(), toolTip(Tool::brush));

  // The kit's rebuilds on theme and zoom changes leave the status line alone.
  model.setStatus("Saved Beach.lumatel");
  // Both changes rebuild the content. A rebuild treated as a first showing would put the tool's
  // hint over the message.
  QaroThemes::setCurrentID("midnight-black");
  QaZoom::setValue(1.15);
  settle();
  EXPECT_EQ(model.status(), "Saved Beach.lumatel");
}

TEST_F(MainViewTest, TheBusyCapsuleIsCentredAndTakesOnlyItsOwnClicks) {
  open();
  MainView& main = view();
  BusyIndicator* busy = main.busyIndicator();
  EXPECT_FALSE(busy->isVisible());
  // Taken while the capsule is hidden, as the reference for the shadow check below.
  const QImage before = renderWidget(main, main.size());

  model.setBusy("Finding the subject…");
  settle();
  ASSERT_TRUE(busy->isVisible());
  EXPECT_EQ(busy->text(), "Finding the subject…");
  const QRect capsule = busy->capsuleRect();
  EXPECT_LE(std::abs(capsule.center().x() - main.rect().center().x()), 1);
  EXPECT_LE(std::abs(capsule.center().y() - main.rect().center().y()), 1);

  // Clicks on the capsule stop there; beside it, in its shadow or at its rounded ends, they
  // reach the views below.
  EXPECT_EQ(main.childAt(capsule.center()), busy->hitArea());
  // The first two points are inside the capsule's bounding rectangle but outside its rounded ends;
  // the third is just below it, and the last in the corner of the indicator's own area.
  for (const QPoint& beside :
       {capsule.topLeft() + QPoint(1, 1), capsule.bottomRight() - QPoint(1, 1),
        capsule.center() + QPoint(0, capsule.height() / 2 + 4),
        busy->geometry().topLeft() + QPoint(2, 2)}) {
    QWidget* under = main.childAt(beside);
    EXPECT_NE(under, busy->hitArea());
    EXPECT_NE(under, busy);
  }

  // The kit paints its shadow: just below the capsule the view is darker than it was.
  const QImage during = renderWidget(main, main.size());
  const QPoint below = capsule.center() + QPoint(0, capsule.height() / 2 + 3);
  // Compares the brightness of the same pixel with and without the capsule, so the theme's colours
  // do not matter.
  EXPECT_LT(qGray(during.pixel(below)), qGray(before.pixel(below)));

  model.setBusy(std::nullopt);
  settle();
  EXPECT_FALSE(busy->isVisible());
  // The hit area is checked on its own, because one left visible would go on taking clicks.
  EXPECT_FALSE(busy->hitArea()->isVisible());
}

TEST_F(MainViewTest, RendersInTwoThemes) {
  // The whole view drawn offscreen, as the screenshots will: the header, the panels and the
  // well differ between two themes, and nothing is left unpainted.
  open();
  const QImage cobalt = renderWidget(view(), view().size());
  QaroThemes::setCurrentID("rose-gold");
  settle();
  const QImage rose = renderWidget(view(), view().size());
  // Fixed pixels in the first render: one near the top in the header, one at the left in the tool
  // palette, one at the right in the panels. Moving those parts means choosing new points.
  for (const QPoint& at : {QPoint(700, 20), QPoint(40, 400), QPoint(1300, 300)}) {
    EXPECT_EQ(qAlpha(cobalt.pixel(at)), 255);
    EXPECT_GT(kittest::channelDistance(cobalt.pixel(at), rose.pixel(at)), 4)
        << at.x() << "," << at.y();
  }
}

}  // namespace
}  // namespace lumatel
