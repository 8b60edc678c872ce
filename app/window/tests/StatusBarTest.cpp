/*
 * Checks the status bar at two levels: the pure functions that format size, zoom and selection,
 * and the live bar as the model changes. The table tests need no window. The others open one,
 * change the model or session, publish the change, and read back the labels that are visible after
 * settling. They also count view updates, to show that pointer moves touch the bar alone, and
 * compare rendered pixels before and after a resize.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/kit/ElidedLabel.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/LookText.h"
#include "app/kit/ModelView.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/window/StatusBar.h"
#include "app/window/StatusTexts.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/paint/Selection.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;
using windowtest::WindowTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The resolution is cut toward zero, so 299.9 gives 299 and -0.5 gives 0. The limit applies to the
// cut value: 2147483647.9 still fits an int, while 2147483648 doesn't and shows an en dash, as do
// NaN and the infinities.
TEST(StatusTextsTest, SizeTextTruncatesTheResolutionAndStandsInForWhatIsNoInt) {
  struct Case {
    std::int64_t width, height;
    double dpi;
    const char* text;
  };
  const Case cases[] = {
      {4032, 3024, 72, "4032 \u00D7 3024 px \u00B7 72 dpi"},
      {4032, 3024, 299.9, "4032 \u00D7 3024 px \u00B7 299 dpi"},
      {1, 1, 0, "1 \u00D7 1 px \u00B7 0 dpi"},
      {120000, 80000, 0.99, "120000 \u00D7 80000 px \u00B7 0 dpi"},  // no digit grouping
      {10, 10, -0.5, "10 \u00D7 10 px \u00B7 0 dpi"},
      {10, 10, 2147483647.9, "10 \u00D7 10 px \u00B7 2147483647 dpi"},
      {10, 10, 2147483648.0, "10 \u00D7 10 px \u00B7 \u2013 dpi"},
      {10, 10, 1e300, "10 \u00D7 10 px \u00B7 \u2013 dpi"},
      {10, 10, -3e9, "10 \u00D7 10 px \u00B7 \u2013 dpi"},
      {10, 10, kNaN, "10 \u00D7 10 px \u00B7 \u2013 dpi"},
      {10, 10, kInf, "10 \u00D7 10 px \u00B7 \u2013 dpi"},
      {10, 10, -kInf, "10 \u00D7 10 px \u00B7 \u2013 dpi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(sizeText(c.width, c.height, c.dpi), QString::fromUtf8(c.text));
  }
}

TEST(StatusTextsTest, ZoomTextIsTheTruncatedPercentage) {
  struct Case {
    double zoom;
    const char* text;
  };
  // The factor is multiplied by 100 and then cut, so 0.667 gives 66.7 and shows 66%. The last zoom
  // that fits is 21474836.47, which makes 2147483647; a hundredth more is one past the int range
  // and shows the dash before the percent sign.
  const Case cases[] = {
      {1.0, "100%"},
      {0.667, "66%"},
      {0.333, "33%"},
      {0.167, "16%"},
      {0.05, "5%"},
      {32, "3200%"},
      {0, "0%"},
      {0.009, "0%"},
      {21474836.47, "2147483647%"},
      {21474836.48, "\u2013%"},
      {1e10, "\u2013%"},
      {kNaN, "\u2013%"},
      {kInf, "\u2013%"},
      {-kInf, "\u2013%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(zoomText(c.zoom), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(selectionText(640, 480), "Selection 640 \u00D7 480");
}

class StatusBarTest : public WindowTest {
 protected:
  StatusBar& bar() { return *qobject_cast<StatusBar*>(view().statusBar()); }
  // The texts of the right-hand items shown, left to right.
  std::vector<QString> figures() {
    // Settles first, so callers may change the model and read at once. A visible label with empty
    // text still takes a place: cursor, size and zoom stay at 0, 1 and 2, and the selection, when
    // shown, comes last.
    settle();
    std::vector<QString> shown;
    if (!bar().pictureGroup()->isVisible()) return shown;
    for (LookText* item :
         {bar().cursorLabel(), bar().sizeLabel(), bar().zoomLabel(), bar().selectionLabel()}) {
      if (item->isVisible()) shown.push_back(item->shownText());
    }
    return shown;
  }
};

TEST_F(StatusBarTest, TheRightHandGroupComesWithAPictureAndTheSelectionItemWithASelection) {
  open();
  EXPECT_TRUE(figures().empty()) << "no picture: only the symbol and the status";
  EXPECT_TRUE(bar().toolSymbol()->isVisible());

  const DocSessionPtr session = openPicture("Beach", false, 1200, 800);
  session->doc()->setDpi(299.9);
  session->zoom = 0.667;
  // The resolution and zoom were written straight to the document and session; the tick is what
  // makes the bar read them again.
  model.incrementTick();
  // The first entry is the cursor item, present but empty because no pointer position has been
  // set.
  EXPECT_EQ(figures(), (std::vector<QString>{"", "1200 \u00D7 800 px \u00B7 299 dpi", "66%"}));

  session->doc()->setSelection(Selection::all(1200, 800));
  model.incrementTick();
  EXPECT_EQ(figures().back(), "Selection 1200 \u00D7 800");
  session->doc()->setSelection(nullptr);
  model.incrementTick();
  EXPECT_EQ(figures().size(), 3u) << "deselecting removes the selection item";

  // The zoom follows the canvas's announcement alone, with no edit published.
  session->zoom = 0.333;
  model.announceViewChange();
  EXPECT_EQ(figures()[2], "33%");

  // Without a canvas the zoom reads 100 %.
  model.setCanvas(nullptr);
  model.incrementTick();
  EXPECT_EQ(figures()[2], "100%");

  model.setSessions({});
  EXPECT_TRUE(figures().empty());
}

TEST_F(StatusBarTest, APointerMoveSyncsTheStatusBarAndNothingElse) {
  open();
  openPicture("Beach", false, 640, 480);
  // Work left over from opening has to finish here, or it would be counted against the pointer
  // moves below.
  settle();
  std::map<ModelView*, std::pair<int, int>> before;
  for (ModelView* other : view().findChildren<ModelView*>()) {
    before[other] = {other->valueSyncCount(), other->rebuildCount()};
  }
  // Without the bar in the map, the loop at the end would never reach its values-only check.
  ASSERT_TRUE(before.contains(&bar()));
  ASSERT_GT(before.size(), 3u) << "the header, palette and strip are views too";

  // The two moves are settled separately so that each produces a sync of its own, which is where
  // the expected 2 comes from.
  model.setCursorInfo("x 12  y 34");
  settle();
  EXPECT_EQ(figures().front(), "x 12  y 34");
  // A longer text widens its figure: the figures keep their texts' sizes.
  model.setCursorInfo("x 12345  y 67890");
  settle();
  // A label left at its earlier width would be narrower than the hint for the longer text.
  EXPECT_EQ(bar().cursorLabel()->width(), bar().cursorLabel()->sizeHint().width());
  EXPECT_GT(bar().cursorLabel()->width(), 0);
  for (const auto& [other, counts] : before) {
    SCOPED_TRACE(other->objectName().toStdString());
    const std::pair<int, int> now{other->valueSyncCount(), other->rebuildCount()};
    if (other == &bar()) {
      // If the bar stood at 5 syncs and 1 rebuild, it must now stand at 7 and 1; reading the
      // figures in between may not add any.
      EXPECT_EQ(now, std::make_pair(counts.first + 2, counts.second)) << "values only";
    } else {
      EXPECT_EQ(now, counts);
    }
  }
}

TEST_F(StatusBarTest, TheSymbolFollowsTheToolAndALongStatusIsCutWithoutWideningTheWindow) {
  open();
  model.setTool(Tool::brush);
  settle();
  EXPECT_EQ(bar().toolSymbol()->name(), toolSymbol(Tool::brush));
  EXPECT_EQ(bar().statusLabel()->text().toStdString(), toolTip(Tool::brush));

  // Measured under the short tool tip, as the baseline for the overlong status.
  const int width = window->width(), height = bar().height();
  model.setStatus(std::string(2000, 'w'));
  settle();
  EXPECT_EQ(window->width(), width);
  EXPECT_EQ(bar().height(), height) << "one line";
  // The shown text ends in an ellipsis, so it was shortened to fit and not just clipped at the
  // edge.
  EXPECT_TRUE(bar().statusLabel()->shownText().endsWith(QChar(0x2026)));
  EXPECT_LT(bar().statusLabel()->width(), bar().width());

  // An empty status must not take the tool symbol away with it.
  model.setStatus("");
  settle();
  EXPECT_TRUE(bar().toolSymbol()->isVisible());

  // The bar's face is painted afresh for a new size: the window made wider shows the same
  // background at the new right end as at the old one.
  const int y = bar().height() / 2;
  // Rendered before the resize, since the bar itself will have changed size afterwards.
  const QImage before = lumatel::testing::renderWidget(bar(), bar().size());
  resizeContent({1800, 940});
  const QImage wider = lumatel::testing::renderWidget(bar(), bar().size());
  // Makes sure the bar really grew; at an unchanged width the comparison below would prove
  // nothing.
  ASSERT_GT(wider.width(), before.width());
  // Both samples lie 3 pixels from their own right end at mid height. A background stretched or
  // left unpainted from the old width would differ there by more than the 2 allowed.
  EXPECT_LE(kittest::channelDistance(wider.pixel(wider.width() - 3, y),
                                     before.pixel(before.width() - 3, y)),
            2);
}

}  // namespace
}  // namespace lumatel
