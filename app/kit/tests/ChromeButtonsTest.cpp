/*
 * Tests three kinds of button for size, shadow, colour and clicks, partly through their getters
 * and partly by reading pixels. renderOnBlack() draws a button over black, where a colour at
 * partial opacity reads as that fraction of itself, so the dimming of a held or disabled button
 * can be worked out from its normal pixel. The backdrop it returns can be rendered again once the
 * button's state has changed. Expected sizes are those of scale 1, except where a ScaleScope is
 * opened.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/kit/Look.h"
#include "app/kit/MiniRound.h"
#include "app/kit/RoundToolButton.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using kittest::KitTest;
using kittest::renderOnBlack;

class ChromeButtonsTest : public KitTest {};

TEST_F(ChromeButtonsTest, RoundToolButtonsSizeSymbolShadowAndClicks) {
  struct Case {
    double size;  // < 0: the default
    bool selected;
    int side;
    double symbolPoints;
  };
  // The symbol takes 0.42 of the side: 34 * 0.42 = 14.28 and 50 * 0.42 = 21. Being selected
  // changes neither number.
  const Case cases[] = {{-1, false, 34, 14.28}, {50, false, 50, 21}, {-1, true, 34, 14.28}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + (c.selected ? " selected" : ""));
    int runs = 0;
    RoundToolButton::Options options{
        .symbol = "xmark.circle.fill", .selected = c.selected, .action = [&] { ++runs; }};
    // For a negative size the option is left alone, so that the button's own default of 34 is what
    // gets tested.
    if (c.size > 0) options.size = c.size;
    auto* button = new RoundToolButton(options);
    EXPECT_EQ(button->size(), QSize(c.side, c.side));
    EXPECT_DOUBLE_EQ(button->symbolPoints(), c.symbolPoints);
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);

    const ShadowSpec shadow = button->castShadows().front().spec;
    if (c.selected) {
      EXPECT_EQ(shadow.radius, 6);
      EXPECT_EQ(shadow.offset, QPointF(0, 0));
      // rgb() leaves the alpha out, so the colour is compared exactly here and the opacity apart
      // from it, with a small tolerance.
      EXPECT_EQ(shadow.color.rgb(), (Look::current().accent * 0.7).color().rgb());
      EXPECT_NEAR(shadow.color.alphaF(), 0.7, 0.01);
    } else {
      EXPECT_EQ(shadow.radius, 2);
      EXPECT_EQ(shadow.offset, QPointF(0, 1.5));
      EXPECT_NEAR(shadow.color.alphaF(), 0.45, 0.01);
    }

    // The symbol is white on the glow when selected, dark on chrome otherwise.
    auto [backdrop, image] = renderOnBlack(button, {c.side, c.side});
    const double side = c.symbolPoints;
    // A point on the middle column, a fifth of the symbol's height below its top, so that it meets
    // ink and not the symbol's centre. For side 34 that is 17 - 7.14 + 2.86 = 12.72, so row 12.
    const QPoint ink(c.side / 2, static_cast<int>(c.side / 2.0 - side / 2 + 0.2 * side));
    const QRgb symbol = image.pixel(ink);
    if (c.selected) {
      EXPECT_GT(qGray(symbol), 235) << kittest::describe(symbol);
    } else {
      EXPECT_LT(qGray(symbol), 90) << kittest::describe(symbol);
    }

    clickAt(*button, QPoint(1, 1));  // the corner of the square frame, outside the circle
    EXPECT_EQ(runs, 0);
    clickAt(*button, QPoint(c.side / 2, c.side / 2));
    EXPECT_EQ(runs, 1);
  }
  // The help text serves both as tooltip and as accessible name; the buttons above were given
  // none, so their tooltips are empty.
  RoundToolButton helped({.symbol = "magnifyingglass", .help = "Zoom (Z)"});
  EXPECT_EQ(helped.toolTip(), "Zoom (Z)");
  EXPECT_EQ(helped.accessibleName(), "Zoom (Z)");
}

TEST_F(ChromeButtonsTest, ARoundToolButtonLitInPlaceLooksAsIfMadeLit) {
  auto* lit = new RoundToolButton({.symbol = "crop", .selected = true});
  auto* later = new RoundToolButton({.symbol = "crop"});
  later->setSelected(true);
  EXPECT_TRUE(later->isSelected());
  EXPECT_EQ(later->castShadows().front().spec.radius, lit->castShadows().front().spec.radius);
  auto [litBackdrop, litImage] = renderOnBlack(lit, lit->size());
  auto [laterBackdrop, laterImage] = renderOnBlack(later, later->size());
  // Compares every pixel of the frame, so nothing of the unlit look may remain after
  // setSelected().
  EXPECT_EQ(laterImage, litImage);
  later->setSelected(false);
  // `laterImage` was taken while the button was lit, so the backdrop has to be rendered afresh to
  // see it switched off.
  EXPECT_NE(lumatel::testing::renderWidget(*laterBackdrop, later->size()), litImage);
}

TEST_F(ChromeButtonsTest, ChromeButtonsInTheirSizesAndWhileHeld) {
  struct Case {
    bool prominent, compact;
    int pixelSize;
    QSizeF padding;
    double shadowRadius;
  };
  // Compactness decides the font and the padding, prominence the shadow. The four rows cross the
  // two to show that neither affects the other.
  const Case cases[] = {{false, false, 13, {15, 7}, 2.5},
                        {false, true, 11, {10, 4}, 2.5},
                        {true, false, 13, {15, 7}, 5},
                        {true, true, 11, {10, 4}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prominent ? "prominent" : "plain") +
                 (c.compact ? " compact" : " regular"));
    const QString title = QStringLiteral("Export the layered picture");
    auto* button = new ChromeButton(title, c.prominent, c.compact);
    EXPECT_EQ(button->labelFont().pixelSize(), c.pixelSize);
    const QFontMetricsF metrics(button->labelFont());
    const QSize size = button->sizeHint();
    // One pixel of slack, since font metrics are fractional and a size hint is whole.
    EXPECT_NEAR(size.width(), metrics.horizontalAdvance(title) + 2 * c.padding.width(), 1);
    EXPECT_NEAR(size.height(), metrics.height() + 2 * c.padding.height(), 1);
    EXPECT_EQ(button->castShadows().front().spec.radius, c.shadowRadius);
    EXPECT_EQ(button->castShadows().front().spec.offset, QPointF(0, 1.5));

    auto [backdrop, released] = renderOnBlack(button, size);
    // Gives the held look without a mouse event; setDown() emits neither pressed() nor clicked().
    button->setDown(true);
    const QImage held = lumatel::testing::renderWidget(*backdrop, size);
    // Prominent faces are blue; plain ones grey.
    const QPoint face(3 + static_cast<int>(c.padding.width() / 2), size.height() / 2);
    const QRgb up = released.pixel(face), down = held.pixel(face);
    if (c.prominent) {
      EXPECT_GT(qBlue(up), qRed(up) + 60) << kittest::describe(up);
    } else {
      EXPECT_LE(std::abs(qRed(up) - qBlue(up)), 30) << kittest::describe(up);
    }
    // Held: three quarters of the colour over black, and 98 % of the size about the centre.
    EXPECT_NEAR(qGreen(down), qGreen(up) * 0.75, 4);
    // Measures from the first to the last column of the middle row that is brighter than 8, so
    // dark letters in between don't shorten the face. The black around it falls under the limit.
    const auto faceWidth = [&](const QImage& image) {
      int first = -1, last = -1;
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, size.height() / 2)) > 8) {
          if (first < 0) first = x;
          last = x;
        }
      }
      return last - first + 1;
    };
    // Antialiased ends blur a measure of whole pixels by up to one at each end.
    EXPECT_NEAR(faceWidth(held), 0.98 * faceWidth(released), 2);
    // Released before the next checks, so that the shadow is measured at its full strength and the
    // disabled look isn't mixed with the held one.
    button->setDown(false);
    EXPECT_NEAR(button->castShadows().front().spec.color.alphaF(), c.prominent ? 0.55 : 0.4, 0.01);
    // Disabled: greyed to 0.45 of the colour over black, its shadow with it.
    button->setEnabled(false);
    const QRgb greyed = lumatel::testing::renderWidget(*backdrop, size).pixel(face);
    EXPECT_NEAR(qGreen(greyed), qGreen(up) * 0.45, 4);
    // Prominent gives 0.55 * 0.45 = 0.2475, plain 0.4 * 0.45 = 0.18.
    EXPECT_NEAR(button->castShadows().front().spec.color.alphaF(),
                (c.prominent ? 0.55 : 0.4) * 0.45, 0.01);
  }
}

TEST_F(ChromeButtonsTest, MiniRoundSymbolColours) {
  const Look look = Look::current();
  struct Case {
    bool on;
    std::optional<QColor> tint;
    QColor expected;
  };
  // A tint counts only while the button is on. Off, the dim colour at half strength is used,
  // whether there is a tint or not.
  const Case cases[] = {{true, std::nullopt, look.text.color()},
                        {true, QColor(Qt::red), QColor(Qt::red)},
                        {false, QColor(Qt::red), (look.dim * 0.5).color()},
                        {false, std::nullopt, (look.dim * 0.5).color()}};
  for (const Case& c : cases) {
    MiniRound mini({.symbol = "plus.magnifyingglass", .on = c.on, .tint = c.tint});
    EXPECT_EQ(mini.symbolColor(), c.expected);
    EXPECT_EQ(mini.size(), QSize(22, 22));
  }
  MiniRound plain({.symbol = "minus.magnifyingglass"});
  // `on` was left out of the options, so this is its default.
  EXPECT_TRUE(plain.isOn());
  // Lasts to the end of the test. The 22 of a button made at scale 1 becomes 44 for one made from
  // here on.
  Kit::ScaleScope scope(2);
  MiniRound big({.symbol = "minus.magnifyingglass"});
  EXPECT_EQ(big.size(), QSize(44, 44));
}

}  // namespace
}  // namespace lumatel
