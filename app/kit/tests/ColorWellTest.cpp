/*
 * Covers the colour well from its conversion of a picked QColor to a stored WellColor, through the
 * dialog that the wells share, to the swatch as it is painted. The tests bind wells to local
 * WellColor variables, so a write through a binding can be read straight from the variable. The
 * dialog and its current target are reached through static calls and outlast the wells of a test,
 * which is why the fixture hides the dialog afterwards. A pick passes through rounded colour
 * components, so picked values are compared with a tolerance and untouched ones exactly.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <cmath>
#include <limits>
#include <memory>

#include "app/kit/ColorWell.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using kittest::KitTest;

class ColorWellTest : public KitTest {
 protected:
  // The null check matters for a test that opens no dialog, such as the conversion test. The
  // dialog is hidden, not deleted, and that happens before the base class tears down its own part.
  void TearDown() override {
    if (QColorDialog* dialog = ColorWell::dialog()) dialog->hide();
    KitTest::TearDown();
  }
};

// A colour keeps 16 bits per component; the dialog's own fields hold 8.
constexpr double kStep = 1.0 / 65535;
// Alpha 0.5 needs this wider tolerance: in 8 bits it becomes 127 or 128, that is 0.498 or 0.502,
// about 0.002 off. That is far beyond kStep (about 0.000015) but within 1/255 (about 0.0039).
constexpr double kDialogStep = 1.0 / 255;

TEST_F(ColorWellTest, PickedColorsAreSrgbClampedIntoTheUnitRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    QColor picked;
    std::optional<WellColor> stored;
  };
  // The inputs come in several colour specs, the results in RGB. HSV hue 0.5 is 180 degrees, so
  // red is 0 and green and blue are 1; CMYK with full magenta and yellow leaves red alone; HSL
  // with no saturation ignores its hue and gives the lightness, 0.5, three times. A NaN component
  // is expected as 0.
  const Case cases[] = {
      {"invalid", QColor(), std::nullopt},
      {"sRGB at half opacity", QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f),
       WellColor{0.2, 0.4, 0.6, 0.5}},
      {"opaque black", QColor::fromRgbF(0, 0, 0, 1), WellColor{0, 0, 0, 1}},
      {"HSV cyan", QColor::fromHsvF(0.5f, 1, 1), WellColor{0, 1, 1, 1}},
      {"CMYK", QColor::fromCmykF(0, 1, 1, 0), WellColor{1, 0, 0, 1}},
      {"HSL grey", QColor::fromHslF(0.3f, 0, 0.5f, 0.25f), WellColor{0.5, 0.5, 0.5, 0.25}},
      // Wider than sRGB: components outside 0...1 are clipped.
      {"extended", QColor::fromRgbF(1.5f, -0.25f, 0.5f, 0.75f), WellColor{1, 0, 0.5, 0.75}},
      {"NaN component", QColor::fromRgbF(nan, 0.25f, 0.75f, 1), WellColor{0, 0.25, 0.75, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<WellColor> stored = ColorWell::pickedColor(c.picked);
    ASSERT_EQ(stored.has_value(), c.stored.has_value());
    // Both sides are empty here. Past this line c.stored holds a value too, because the assertion
    // above made the two agree.
    if (!stored) continue;
    // These bounds also catch a NaN that slipped through, since every ordered comparison with NaN
    // is false.
    for (const double v : {stored->r, stored->g, stored->b, stored->a}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
    }
    EXPECT_NEAR(stored->r, c.stored->r, kStep);
    EXPECT_NEAR(stored->g, c.stored->g, kStep);
    EXPECT_NEAR(stored->b, c.stored->b, kStep);
    EXPECT_NEAR(stored->a, c.stored->a, kStep);
  }
}

TEST_F(ColorWellTest, OneSharedDialogWritesLiveThroughTheWellThatOpenedItLast) {
  // 0.1234567 lies between two 16-bit steps (it is 8090.7 / 65535), so a round trip through QColor
  // would change it. The exact comparison after opening the dialog therefore notices even a write
  // of the same colour.
  WellColor paint{0.1234567, 0.2, 0.3, 1}, second{1, 1, 1, 1};
  ColorWell paintWell({.color = Binding<WellColor>::to(paint), .help = "Paint color"});
  ColorWell secondWell({.color = Binding<WellColor>::to(second), .help = "Second color"});
  EXPECT_EQ(paintWell.toolTip(), "Paint color");

  clickAt(paintWell, paintWell.rect().center());
  QColorDialog* dialog = ColorWell::dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // The dialog must not be modal, or the second well could not be clicked while it is open.
  EXPECT_FALSE(dialog->isModal());
  EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  EXPECT_EQ(paint.r, 0.1234567) << "opening the dialog writes nothing";

  dialog->setCurrentColor(QColor::fromRgbF(1, 0, 0, 0.5f));
  EXPECT_NEAR(paint.r, 1, kStep);
  EXPECT_NEAR(paint.a, 0.5, kDialogStep);
  EXPECT_EQ(second, (WellColor{1, 1, 1, 1}));

  clickAt(secondWell, secondWell.rect().center());
  EXPECT_EQ(ColorWell::dialog(), dialog) << "one dialog for every well";
  EXPECT_EQ(ColorWell::dialogTarget(), &secondWell);
  dialog->setCurrentColor(QColor::fromRgbF(0, 0, 1, 1));
  EXPECT_NEAR(second.b, 1, kStep);
  EXPECT_NEAR(second.r, 0, kStep);
  EXPECT_NEAR(paint.r, 1, kStep) << "the paint colour is no longer the dialog's";
}

TEST_F(ColorWellTest, TheDialogLetsGoOfADeletedWellAndFollowsTheOneMadeInItsPlace) {
  WellColor paint{0, 0, 0, 1};
  auto first = std::make_unique<ColorWell>(
      ColorWell::Options{.color = Binding<WellColor>::to(paint), .help = "Paint color"});
  first->openDialog();
  QColorDialog* dialog = ColorWell::dialog();

  // The window's content is made again: the new well comes before the old one goes.
  ColorWell other({.color = Binding<WellColor>::to(paint), .help = "Second color"});
  // Construction alone does not claim the dialog, even for a well bound to the same colour.
  EXPECT_EQ(ColorWell::dialogTarget(), first.get()) << "another well leaves the dialog alone";
  auto rebuilt = std::make_unique<ColorWell>(
      ColorWell::Options{.color = Binding<WellColor>::to(paint), .help = "Paint color"});
  first.reset();
  // Both remaining wells are bound to paint, but only rebuilt has the help text of the deleted
  // one.
  EXPECT_EQ(ColorWell::dialogTarget(), rebuilt.get());
  dialog->setCurrentColor(QColor::fromRgbF(0, 1, 0, 1));
  EXPECT_NEAR(paint.g, 1, kStep);

  // With no well left, a pick goes nowhere (and touches no deleted binding).
  rebuilt.reset();
  // The well named other is still alive at this point, yet it does not inherit the dialog: its
  // help text differs.
  EXPECT_EQ(ColorWell::dialogTarget(), nullptr);
  dialog->setCurrentColor(QColor::fromRgbF(1, 1, 0, 1));
  // The last accepted pick was green, so red is 0; the yellow pick would have made it 1.
  EXPECT_NEAR(paint.r, 0, kStep);
}

TEST_F(ColorWellTest, AColourSetElsewhereMovesTheOpenDialog) {
  WellColor paint{0.2, 0.2, 0.2, 1};
  ColorWell well({.color = Binding<WellColor>::to(paint), .help = "Paint color"});
  well.openDialog();
  QColorDialog* dialog = ColorWell::dialog();
  int picks = 0;
  // setCurrentColor() normally emits this signal, and a pick is written to the binding. If
  // refresh() let the signal out, the dialog's rounded colour could replace the exact 0.5 in
  // paint.
  QObject::connect(dialog, &QColorDialog::currentColorChanged, [&] { ++picks; });
  paint = {0, 0.5, 1, 0.75};  // an eyedropper, say
  well.refresh();
  // Blue is 1, which has an exact form at any component depth, so no tolerance is needed.
  EXPECT_EQ(ColorWell::pickedColor(dialog->currentColor())->b, 1);
  EXPECT_EQ(picks, 0) << "moving the dialog is no pick";
  EXPECT_EQ(paint, (WellColor{0, 0.5, 1, 0.75}));
}

TEST_F(ColorWellTest, TheSwatchShowsTheColourAndItsTranslucency) {
  WellColor color{1, 0, 0, 1};
  auto* well = new ColorWell({.color = Binding<WellColor>::to(color)});
  auto [backdrop, opaque] = kittest::renderOnBlack(well, well->size());
  const QPoint middle = well->rect().center(), lower(well->width() - 6, well->height() - 6);
  EXPECT_EQ(opaque.pixel(middle), qRgb(255, 0, 0));

  color.a = 0.25;
  well->update();
  const QImage translucent = lumatel::testing::renderWidget(*backdrop, well->size());
  // The opaque form in the upper left, the colour over the checkerboard in the lower right.
  EXPECT_EQ(translucent.pixel(QPoint(6, 6)), qRgb(255, 0, 0));
  // At opacity 0.25 the red adds nothing to green, which is 0.75 of the checkerboard behind it. A
  // square of 200 would give green 150 and red 0.25 * 255 + 150, about 214, so green stays above
  // 100 and red above green.
  const QRgb over = translucent.pixel(lower);
  EXPECT_GT(qGreen(over), 100) << kittest::describe(over);
  EXPECT_GT(qRed(over), qGreen(over));
}

}  // namespace
}  // namespace lumatel
