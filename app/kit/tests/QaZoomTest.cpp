/*
 * Checks the interface zoom from its stored factor to the laid-out content. The factor lives in
 * the user defaults, is rounded to hundredths and limited to 0.85 to 2.0, and is changed by the
 * menu commands and the zoom control. A change makes the host build its content anew at that
 * scale, size it from the viewport and scroll back to the corner. HostCase replaces the host's
 * timer with a list, so delayed work runs when a test calls it.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <limits>

#include "app/kit/KitAppearance.h"
#include "app/kit/KitScale.h"
#include "app/kit/MiniRound.h"
#include "app/kit/QaZoom.h"
#include "app/kit/QaZoomCommands.h"
#include "app/kit/QaZoomHost.h"
#include "app/kit/ZoomControl.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

class QaZoomTest : public KitTest {};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Results are compared exactly, so 1.456 has to give the same double as the literal 1.46.
// Infinities go to the nearer limit, while NaN, which has no nearer limit, becomes 1.0.
TEST(QaZoomClampTest, RoundsToHundredthsThenLimits) {
  struct Case {
    double in;
    double out;
  };
  const Case cases[] = {{1.0, 1.0},  {1.3, 1.3},    {1.456, 1.46},     {0.849, 0.85}, {2.004, 2.0},
                        {5.0, 2.0},  {0.2, 0.85},   {-3, 0.85},        {1.155, 1.16}, {kNaN, 1.0},
                        {kInf, 2.0}, {-kInf, 0.85}, {0.85 + 0.15, 1.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(QaZoom::clamp(c.in), c.out) << c.in;
  }
  EXPECT_EQ(QaZoom::levelTitle(130), "130%");
}

TEST_F(QaZoomTest, TheStoredFactorAndItsGarbage) {
  auto& store = UserDefaults::standard();
  EXPECT_EQ(QaZoom::value(), 1.0);
  struct Case {
    const char* stored;
    double read;
  };
  // Text that is no finite number reads as 1.0, even "inf", which clamp alone would turn into 2.0.
  // A "0" also reads as 1.0 and not as the lower limit; other numbers are rounded and limited as
  // usual.
  const Case texts[] = {{"abc", 1.0}, {"nan", 1.0},  {"inf", 1.0},    {"-inf", 1.0},
                        {"5", 2.0},   {"0.1", 0.85}, {"1.456", 1.46}, {"0", 1.0}};
  for (const Case& c : texts) {
    store.setString(QaZoom::key, c.stored);
    EXPECT_EQ(QaZoom::value(), c.read) << c.stored;
    EXPECT_EQ(store.string(QaZoom::key), c.stored) << "never rewritten";
  }
  // Bytes are not read as text: the same characters stored as a string would give 1.5.
  store.setData(QaZoom::key, QByteArray("1.5"));
  EXPECT_EQ(QaZoom::value(), 1.0);
  store.setNumber(QaZoom::key, kNaN);
  EXPECT_EQ(QaZoom::value(), 1.0);

  QaZoom::setValue(1.3);
  EXPECT_NEAR(QaZoom::value(), 1.3, 0.001);
  // Writing limits the factor as well, so the store itself holds 2.0 here, unlike the raw text
  // above, which is limited only when read.
  QaZoom::setValue(5);
  EXPECT_EQ(store.number(QaZoom::key), 2.0);
  QaZoom::setValue(kNaN);
  EXPECT_EQ(store.number(QaZoom::key), 1.0);
}

TEST_F(QaZoomTest, StepsAndMenuItems) {
  QMenu view;
  QaZoomCommands::addTo(&view);
  const QList<QAction*> items = view.actions();
  // Stops the test if the count is wrong, since the items are taken by index below.
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), "Zoom In");
  // On many keyboards the plus sign is the shifted equals key, so the second shortcut works
  // without Shift.
  EXPECT_EQ(items[0]->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")}));
  EXPECT_EQ(items[1]->text(), "Zoom Out");
  EXPECT_EQ(items[1]->shortcut(), QKeySequence("Ctrl+-"));
  EXPECT_EQ(items[2]->text(), "Actual Size (100%)");
  EXPECT_EQ(items[2]->shortcut(), QKeySequence("Ctrl+0"));
  ASSERT_NE(items[3]->menu(), nullptr);
  EXPECT_EQ(items[3]->text(), "Zoom Level");
  EXPECT_TRUE(items[4]->isSeparator());
  QStringList levels;
  for (QAction* level : items[3]->menu()->actions()) {
    levels << level->text();
    EXPECT_FALSE(level->isCheckable());
  }
  EXPECT_EQ(levels, (QStringList{"85%", "100%", "115%", "130%", "150%", "175%", "200%"}));

  // A step is 0.15. After 1.9 the next would be 2.05, which is limited to 2.0, and a further press
  // stays there. The exact comparison also shows that no rounding error builds up over the steps.
  const double up[] = {1.15, 1.3, 1.45, 1.6, 1.75, 1.9, 2.0, 2.0};
  for (double expected : up) {
    items[0]->trigger();
    EXPECT_EQ(QaZoom::value(), expected);
  }
  items[2]->trigger();
  EXPECT_EQ(QaZoom::value(), 1.0);
  items[1]->trigger();
  EXPECT_EQ(QaZoom::value(), 0.85);
  items[1]->trigger();
  EXPECT_EQ(QaZoom::value(), 0.85);
  items[0]->trigger();
  EXPECT_EQ(QaZoom::value(), 1.0) << "exactly 1.0, not just below";
  // Index 5 is the "175%" entry of the list above.
  items[3]->menu()->actions()[5]->trigger();
  EXPECT_EQ(QaZoom::value(), 1.75);
}

TEST_F(QaZoomTest, TheControlShowsAndStepsTheFactor) {
  ZoomControl control;
  EXPECT_EQ(control.shownText(), "100%");
  EXPECT_EQ(control.smaller()->toolTip(), "Smaller interface");
  EXPECT_EQ(control.bigger()->toolTip(), "Bigger interface");
  // Written to the store and not through the control, which still has to show it at once.
  QaZoom::setValue(1.15);
  EXPECT_EQ(control.shownText(), "115%");
  QaZoom::setValue(0.85);
  control.smaller()->click();
  EXPECT_EQ(QaZoom::value(), 0.85);
  EXPECT_EQ(control.shownText(), "85%");
  // At the lower limit the button stays enabled; a click on it just leaves the factor at 0.85.
  EXPECT_TRUE(control.smaller()->isOn());
  control.bigger()->click();
  EXPECT_EQ(control.shownText(), "100%");
  QaZoom::setValue(2);
  control.bigger()->click();
  EXPECT_EQ(QaZoom::value(), 2.0);
  EXPECT_EQ(control.shownText(), "200%");
}

// A host with a plain content that records the scale it was built at.
struct HostCase {
  // With defaultMin set, minSize is ignored and the host uses its own default.
  explicit HostCase(QSizeF minSize = {1180, 720}, bool defaultMin = false) {
    // Both lambdas keep a pointer to this object, so a HostCase must stay where it was created and
    // not be moved.
    auto factory = [this] {
      ++builds;
      builtAt = Kit::scale();
      return new QWidget;
    };
    host = defaultMin ? std::make_unique<QaZoomHost>(factory)
                      : std::make_unique<QaZoomHost>(factory, minSize);
    // Notes the delay and keeps the work without running it, so a test can look at the schedule
    // and run the calls without waiting.
    host->setScheduler([this](int delay, QObject*, std::function<void()> work) {
      scheduled.push_back(delay);
      pending.push_back(std::move(work));
    });
  }
  void show(QSize viewport) {
    host->resize(viewport);
    host->show();
    lumatel::testing::settle();
  }
  std::unique_ptr<QaZoomHost> host;
  int builds = 0;
  double builtAt = 0;
  std::vector<int> scheduled;
  std::vector<std::function<void()>> pending;
};

TEST_F(QaZoomTest, TheHostLaysOutAtTheViewportOverTheFactor) {
  struct Case {
    double zoom;
    QSize viewport;
    QSizeF layout;
    QSize frame;
    bool across, down;
  };
  // The layout size is the viewport divided by the zoom, but at least the minimum. At 2.0 the
  // viewport offers 750 x 450, so the minimum of 1180 x 720 applies and fills 2360 x 1440 pixels,
  // more than the viewport both ways. At 0.85 the layout grows to about 1765 x 1059 and fills the
  // viewport exactly.
  const Case cases[] = {
      {1.0, {1500, 900}, {1500, 900}, {1500, 900}, false, false},
      {2.0, {1500, 900}, {1180, 720}, {2360, 1440}, true, true},
      {0.85, {1500, 900}, {1500 / 0.85, 900 / 0.85}, {1500, 900}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " in " + std::to_string(c.viewport.width()));
    QaZoom::setValue(c.zoom);
    // Made after the zoom is set, because the content is to be built at that scale from the start.
    HostCase h;
    h.show(c.viewport);
    EXPECT_EQ(h.builtAt, c.zoom);
    EXPECT_EQ(h.host->horizontalScrollBar()->isVisible(), c.across);
    EXPECT_EQ(h.host->verticalScrollBar()->isVisible(), c.down);
    EXPECT_NEAR(h.host->layoutSize().width(), c.layout.width(), 0.01);
    EXPECT_NEAR(h.host->layoutSize().height(), c.layout.height(), 0.01);
    EXPECT_EQ(h.host->widget()->size(), c.frame);
  }
  HostCase plain({}, true);
  EXPECT_EQ(plain.host->minSize(), QSizeF(960, 640));
}

TEST_F(QaZoomTest, AShownBarNarrowsTheOtherDirection) {
  // At 2.0 in 2400 x 900 the width fits exactly (1200 points), the height does not; the bar
  // down then narrows the width, which still fits at its new size: one bar.
  QaZoom::setValue(2.0);
  HostCase h;
  h.show({2400, 900});
  EXPECT_TRUE(h.host->verticalScrollBar()->isVisible());
  EXPECT_FALSE(h.host->horizontalScrollBar()->isVisible());
  // The expected single bar holds while it is at most 40 pixels wide: (2400 - 40) / 2 = 1180 is
  // the least width of the layout.
  const int bar = h.host->verticalScrollBar()->width();
  EXPECT_NEAR(h.host->layoutSize().width(), (2400 - bar) / 2.0, 0.01);
  EXPECT_EQ(h.host->widget()->size(), QSize(2400 - bar, 1440));
  EXPECT_EQ(h.host->viewport()->width(), 2400 - bar);
}

TEST_F(QaZoomTest, ANewFactorRebuildsTheContentAndScrollsHome) {
  HostCase h;
  // Smaller than the minimum layout of 1180 x 720 in both directions, so both bars have room to
  // move to the values set below.
  h.show({800, 600});
  ASSERT_EQ(h.builds, 1);
  h.host->horizontalScrollBar()->setValue(200);
  h.host->verticalScrollBar()->setValue(100);
  // Showing the host may already have scheduled calls; they are dropped so that the lists hold
  // just those of the zoom change.
  h.scheduled.clear();
  h.pending.clear();

  QaZoom::setValue(1.3);
  EXPECT_EQ(h.builds, 2);
  EXPECT_EQ(h.builtAt, 1.3);
  EXPECT_EQ(Kit::scaleOf(h.host->content()), 1.3);
  EXPECT_EQ(h.host->horizontalScrollBar()->value(), 0) << "at once";
  EXPECT_EQ(h.scheduled, (std::vector<int>{0, 150, 400, 900, 1600}));
  // The user scrolls away; every scheduled call brings the corner back.
  for (auto& work : h.pending) {
    h.host->verticalScrollBar()->setValue(50);
    work();
    EXPECT_EQ(h.host->verticalScrollBar()->value(), 0);
  }
  // A write that clamps to the same factor builds nothing.
  UserDefaults::standard().setNumber(QaZoom::key, 1.304);
  // 1.304 is rounded to 1.3, the factor already in use.
  EXPECT_EQ(h.builds, 2);
  // A resize scrolls home too, on the same schedule.
  h.scheduled.clear();
  h.host->resize(700, 500);
  lumatel::testing::settle();
  EXPECT_EQ(h.scheduled, (std::vector<int>{0, 150, 400, 900, 1600}));
  lumatel::testing::settle();
}

TEST_F(QaZoomTest, StyleMetricsFollowTheZoomInsideTheContent) {
  Kit::applyAppearance();
  QaZoom::setValue(2.0);
  QSlider* slider = nullptr;
  // The factory runs inside the constructor, so slider is set by the time the next lines use it.
  // The zoom has to be stored before this point for the content to be built at 2.0.
  QaZoomHost host([&] {
    auto* content = new QWidget;
    slider = new QSlider(Qt::Horizontal, content);
    return content;
  });
  QSlider outside(Qt::Horizontal);
  // The slider goes along as the widget argument, so the style knows which control it is asked
  // about; the same metric is then taken for a slider outside the host.
  const int inside = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
  const int plain = outside.style()->pixelMetric(QStyle::PM_SliderLength, nullptr, &outside);
  EXPECT_EQ(inside, 2 * plain);
  // The host's own bars stay at 1.0.
  EXPECT_EQ(
      host.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, host.verticalScrollBar()),
      outside.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &outside));
}

}  // namespace
}  // namespace lumatel
