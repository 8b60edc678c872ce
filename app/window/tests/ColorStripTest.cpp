/*
 * Clicks the colour strip's buttons and drives the colour dialog, then checks that the model, the
 * wells and the hex label agree. The model holds both colours, and the strip shows them and writes
 * them back. A theme change makes a new strip, so strip() looks it up again on each call, and
 * hex() settles before it reads the label.
 */
#include <gtest/gtest.h>

#include <QColorDialog>

#include "app/kit/ColorWell.h"
#include "app/kit/LookText.h"
#include "app/kit/MiniRound.h"
#include "app/kit/QaroThemes.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/window/ColorStrip.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using lumatel::testing::settle;
using windowtest::WindowTest;

class ColorStripTest : public WindowTest {
 protected:
  // The dialog is reached through a static call and is not the window's own, so one left open
  // could carry over into the next test.
  void TearDown() override {
    if (QColorDialog* dialog = ColorWell::dialog()) dialog->hide();
    WindowTest::TearDown();
  }
  ColorStrip& strip() { return *qobject_cast<ColorStrip*>(view().colorStrip()); }
  QString hex() {
    settle();
    return strip().hexLabel()->shownText();
  }
  void click(QWidget* button) { clickAt(*button, button->rect().center()); }
};

TEST_F(ColorStripTest, SwapTwiceRestoresBothColoursAndResetGivesBlackAndWhite) {
  open();
  EXPECT_EQ(strip().swapButton()->toolTip(), "Swap paint and second colors");
  EXPECT_EQ(strip().resetButton()->toolTip(), "Black and white");
  EXPECT_EQ(strip().paintWell()->toolTip(), "Paint color");
  EXPECT_EQ(strip().secondWell()->toolTip(), "Second color");
  EXPECT_EQ(hex(), "#14141A") << "the starting paint colour";

  // The label rounds each channel to a byte: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, hence
  // #336699. The two alphas differ so that the comparisons with the model also prove alpha is
  // swapped, which the label cannot show.
  const OmbrelColor paint{0.9, 0.3, 0.1, 0.6}, second{0.2, 0.4, 0.6, 0.25};
  model.setPrimary(paint);
  model.setSecondary(second);
  EXPECT_EQ(hex(), QString::fromStdString(paint.hex()));

  int publishes = 0;
  QObject::connect(&model, &LumatelModel::changed, [&] { ++publishes; });
  click(strip().swapButton());
  EXPECT_EQ(publishes, 2) << "two separate assignments";
  EXPECT_EQ(model.primary(), second);
  EXPECT_EQ(model.secondary(), paint);
  EXPECT_EQ(hex(), "#336699");
  click(strip().swapButton());
  EXPECT_EQ(model.primary(), paint);
  EXPECT_EQ(model.secondary(), second);
  EXPECT_EQ(hex(), "#E64D1A");

  click(strip().resetButton());
  EXPECT_EQ(model.primary(), (OmbrelColor{0, 0, 0, 1}));
  EXPECT_EQ(model.secondary(), OmbrelColor::white);
  EXPECT_EQ(hex(), "#000000");
  click(strip().swapButton());
  EXPECT_EQ(hex(), "#FFFFFF");
  EXPECT_TRUE(model.sessions().empty()) << "no picture needed, none made";
}

TEST_F(ColorStripTest, TheWellsFollowTheModelAndAPickAfterARebuildWritesIt) {
  open();
  click(strip().paintWell());
  QColorDialog* dialog = ColorWell::dialog();
  ASSERT_NE(dialog, nullptr);
  dialog->setCurrentColor(QColor::fromRgbF(1, 0, 0, 0.5f));
  // The tolerance is one step of an 8-bit channel.
  EXPECT_NEAR(model.primary().a, 0.5, 1.0 / 255);
  EXPECT_EQ(hex(), "#FF0000") << "the hex code leaves alpha out";

  // A colour set elsewhere (the eyedropper) shows in the well.
  model.setPrimary({0, 0.5, 1, 1});
  settle();
  EXPECT_NEAR(strip().paintWell()->color().g, 0.5, 1e-9);

  // The theme changes: the window's content is made again, and the open dialog now writes
  // through the new strip's well.
  QaroThemes::setCurrentID("rose-gold");
  settle();
  // The old well went with the old strip, so the dialog must have been handed to the new one for
  // the next pick to reach the model.
  EXPECT_EQ(ColorWell::dialogTarget(), strip().paintWell());
  dialog->setCurrentColor(QColor::fromRgbF(0, 1, 0, 1));
  EXPECT_NEAR(model.primary().g, 1, 1e-4);
  EXPECT_NEAR(model.primary().r, 0, 1e-4);
  EXPECT_EQ(hex(), "#00FF00");
  EXPECT_EQ(model.secondary(), OmbrelColor::white) << "the second colour was not the dialog's";
}

}  // namespace
}  // namespace lumatel
