/*
 * Checks the colours derived from a theme, and the grain and caption widgets. A theme goes through
 * Look::of, which yields flat colours, an outline colour and gradients, and these are compared
 * with values worked out by hand. The grain is painted into an image at ten pixels per point and
 * read back row by row, while the caption is checked for its text and its painted colour. Tests
 * that store a theme id change settings that outlive them, so they clear those settings before and
 * after.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QPainter>
#include <limits>

#include "app/kit/BrushedGrain.h"
#include "app/kit/Caption.h"
#include "app/kit/Look.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

// The text colour is fixed at a 0.95 grey. The outline cases below count on that value, so
// changing it here changes which colour they should expect.
QaroTheme themeWith(RGB bg, RGB panelTop, RGB panelBottom, RGB dim, RGB accent = {0.1, 0.3, 0.9}) {
  return QaroTheme("look-test", "Look Test", Family::extra, bg, panelTop, panelBottom,
                   {0.95, 0.95, 0.95}, dim, accent);
}

// Compares the channels within a few rounding steps but wants an opacity of exactly 1. A NaN
// channel can never pass, since NaN equals nothing; such a channel needs std::isnan instead.
void expectColour(const LookColor& got, double r, double g, double b, const char* field) {
  SCOPED_TRACE(field);
  EXPECT_DOUBLE_EQ(got.r, r);
  EXPECT_DOUBLE_EQ(got.g, g);
  EXPECT_DOUBLE_EQ(got.b, b);
  EXPECT_EQ(got.opacity, 1);
}

TEST(LookTest, FieldsMixTheThemeColours) {
  const Look white =
      Look::of(themeWith({1, 1, 1}, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}, {0.6, 0.6, 0.6}));
  expectColour(white.bg, 1, 1, 1, "bg");
  expectColour(white.deep, 0.55, 0.55, 0.55, "deep");
  expectColour(white.well, 0.4, 0.4, 0.4, "well");
  expectColour(white.metalLo, 0.13, 0.13, 0.13, "metalLo");
  // The dim colour moved three quarters of the way to white: 0.6 + (1 - 0.6) * 0.75 = 0.9.
  expectColour(white.metalHi, 0.9, 0.9, 0.9, "metalHi");
  expectColour(white.metalMid, 0.42, 0.42, 0.42, "metalMid");
  expectColour(white.panel, 0.2, 0.2, 0.2, "panel");
  expectColour(white.raised, 0.2, 0.2, 0.2, "raised");
  expectColour(white.accent, 0.1, 0.3, 0.9, "accent");

  // Both panel colours of the theme above are 0.2, so it cannot tell panel from raised. This theme
  // has two different ones and shows which field takes which.
  const Look cobalt = Look::of(QaroThemes::named("cobalt-gunmetal"));
  EXPECT_EQ(cobalt.panel, LookColor::of(RGB::fromHex(0x1C2129)));
  EXPECT_EQ(cobalt.raised, LookColor::of(RGB::fromHex(0x353C48)));
  EXPECT_EQ(cobalt.dim, LookColor::of(RGB::fromHex(0xA3AEC0)));
}

TEST(LookTest, OnlyTheDirectFieldsAreCappedAndOnlyAtOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The red of bg, dim and accent lies above 1, the green of bg below 0, and the blue of dim is
  // NaN, so one theme covers both ends of the range and a value that has no order.
  const Look look = Look::of(
      themeWith({1.5, -0.5, 0.5}, {0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}, {2, 0.5, nan}, {3, 0.5, 0.5}));
  expectColour(look.bg, 1, -0.5, 0.5, "bg: capped at 1, nothing below");
  expectColour(look.accent, 1, 0.5, 0.5, "accent");
  // Mixed from the raw values.
  expectColour(look.deep, 1.5 * 0.55, -0.5 * 0.55, 0.5 * 0.55, "deep");
  // Gives 1.25, which shows two things: the mix starts from the raw red of 2 (a capped 1 would
  // give 1), and the result of a mix is not capped either.
  EXPECT_DOUBLE_EQ(look.metalHi.r, 2 + (1 - 2) * 0.75);
  EXPECT_EQ(look.dim.r, 1);
  EXPECT_TRUE(std::isnan(look.dim.b));
  // Clamped only on the way into a colour.
  EXPECT_EQ(look.bg.color(), QColor::fromRgbF(1, 0, 0.5f));
  EXPECT_EQ(look.metalHi.color().red(), 255);
  EXPECT_EQ(look.dim.color().blue(), 0) << "NaN paints as 0";
}

// The dim colour is tried before the text colour: in the first case both stand out from the dark
// panel, yet dim is expected. In the second, dim equals the panel, a contrast of one to one, so
// the choice moves on.
TEST(LookTest, TheControlOutlineTakesTheFirstColourThatStandsOutThreeToOne) {
  struct Case {
    const char* name;
    RGB bg, panelTop, panelBottom, dim;
    LookColor outline;
  };
  const RGB grey{0.3, 0.3, 0.3};
  const Case cases[] = {
      {"the dim colour on a dark theme",
       {0.05, 0.05, 0.06},
       {0.2, 0.22, 0.25},
       {0.1, 0.12, 0.15},
       {0.65, 0.68, 0.75},
       {0.65, 0.68, 0.75, 1}},
      {"dim like the panel: the text colour",
       {0.05, 0.05, 0.05},
       grey,
       grey,
       grey,
       {0.95, 0.95, 0.95, 1}},
      // Text (0.95) and dim both stand out too little from a light panel: black does.
      {"a light theme: black",
       {0.9, 0.9, 0.9},
       {0.85, 0.85, 0.85},
       {0.8, 0.8, 0.8},
       {0.7, 0.7, 0.7},
       {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Look::of(themeWith(c.bg, c.panelTop, c.panelBottom, c.dim)).controlOutline(),
              c.outline);
  }
}

// Multiplying a colour by a number scales its opacity and leaves its channels alone. Stops are
// compared as whole lists, so their count, order and exact positions matter; thirds are therefore
// written as 1.0 / 3 and not as rounded decimals.
TEST(LookTest, GradientsUseTheirStopsAndMultiplyOpacity) {
  const Look l = Look::of(QaroThemes::named("rose-gold"));
  using Stops = std::vector<std::pair<double, LookColor>>;
  struct Case {
    const char* name;
    LookGradient gradient;
    Stops stops;
  };
  const Case cases[] = {
      {"chrome",
       l.chrome(),
       {{0, l.metalHi},
        {0.2, l.metalHi * 0.85},
        {0.5, l.metalMid},
        {0.53, l.metalLo},
        {0.82, l.metalMid},
        {1, l.metalHi * 0.9}}},
      {"chromeSoft",
       l.chromeSoft(),
       {{0, l.metalHi * 0.95}, {0.55, l.metalMid * 0.95}, {0.92, l.metalLo}, {1, l.metalMid}}},
      {"anodized",
       l.anodized(),
       {{0, l.raised}, {1.0 / 3, l.panel}, {2.0 / 3, l.panel * 0.96}, {1, l.deep}}},
      {"rim",
       l.rim(),
       {{0, l.metalHi * 0.9},
        {1.0 / 3, l.metalMid * 0.55},
        {2.0 / 3, l.metalLo},
        {1, l.metalMid * 0.75}}},
      {"accentGlow", l.accentGlow(), {{0, l.accent}, {1, l.accent * 0.62}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.gradient.stops, c.stops);
  }
  EXPECT_DOUBLE_EQ((l.accent * 0.5 * 0.5).opacity, 0.25);
  // The gradient runs down the middle of the rectangle: x is 10 + 30 / 2 = 25, and y goes from 20
  // to 20 + 40 = 60.
  const QLinearGradient qt = l.accentGlow().over(QRectF(10, 20, 30, 40));
  EXPECT_EQ(qt.start(), QPointF(25, 20));
  EXPECT_EQ(qt.finalStop(), QPointF(25, 60));
}

TEST(LookTest, TheLookFollowsTheStoredTheme) {
  // The default theme is expected next, so no theme id may be left over from an earlier test.
  kittest::forgetKitSettings();
  EXPECT_EQ(Look::current(), Look::of(QaroThemes::named("cobalt-gunmetal")));
  QaroThemes::setCurrentID("midnight-black");
  EXPECT_EQ(Look::current().accent, LookColor::of(RGB::fromHex(0x5AA9FF)));
  kittest::forgetKitSettings();
}

TEST(GrainTest, LinesFollowTheThirteenStepCycle) {
  // At 10 pixels per point a line (0.6 points) covers six whole rows from 17 k.
  constexpr double kScale = 10;
  struct Case {
    double height;
    int lines;
  };
  // Line k starts at 1.7 k points and is drawn if that lies below the height. For 3.5 the starts
  // are 0, 1.7 and 3.4, so three lines; for 1.7 the second start is not below the height, so one.
  // 44.2 gives 26 lines, two full cycles.
  const Case cases[] = {{0, 0}, {1.7, 1}, {3.5, 3}, {44.2, 26}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    // The 20 spare rows leave room for a last line that runs past the height: at 3.5 points it
    // starts at row 34 and is still expected at row 38, beyond row 35. The lower bound of one row
    // keeps the image valid for a height of -3.
    const int rows = std::max(1, static_cast<int>(std::lround(c.height * kScale)) + 20);
    QImage image(4, rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The painter lives in its own block so that it has finished with the image before the
      // pixels are read.
      QPainter painter(&image);
      BrushedGrain::paint(painter, QSizeF(4, c.height * kScale), kScale);
    }
    // Goes one step past the last line, where the expected alpha is 0, to catch a line too many.
    for (int k = 0; k < c.lines + 1; ++k) {
      const int top = 17 * k;
      const int expected =
          k < c.lines ? static_cast<int>(std::lround(255.0 * ((7919 * k) % 13) / 13)) : 0;
      for (int row : {top + 1, top + 4}) {
        if (row >= rows) continue;
        EXPECT_NEAR(qAlpha(image.pixel(2, row)), expected, 1) << "line " << k << " row " << row;
        // The image stores premultiplied colours, in which white has a red equal to its alpha.
        EXPECT_EQ(qRed(image.pixel(2, row)), qAlpha(image.pixel(2, row))) << "white";
      }
      if (top + 9 < rows) {
        EXPECT_EQ(qAlpha(image.pixel(2, top + 9)), 0) << "between lines";
      }
    }
  }
}

TEST(GrainTest, ClicksPassThrough) {
  BrushedGrain grain;
  EXPECT_TRUE(grain.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(CaptionTest, ShowsItsTextInCapitalsWhateverTheLocale) {
  const QLocale saved;
  // Turkish rules turn a small i into a capital with a dot, so "title" would come out wrong if the
  // caption used the default locale. The accessible name keeps the original spelling.
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {{"Layers", "LAYERS"},
                        {"history", "HISTORY"},
                        {"mIxEd 2", "MIXED 2"},
                        {"title", "TITLE"},
                        {"", ""}};
  for (const Case& c : cases) {
    const Caption caption(c.text);
    EXPECT_EQ(caption.shownText(), c.shown) << c.text;
    EXPECT_EQ(caption.accessibleName(), c.text);
  }
  QLocale::setDefault(saved);
  EXPECT_EQ(qaPlain(""), "");
  EXPECT_EQ(qaPlain("About %1 & more"), "About %1 & more");
}

TEST(CaptionTest, IsDrawnInTheLooksSecondaryColour) {
  kittest::forgetKitSettings();
  QaroThemes::setCurrentID("candy-red-titanium");
  const auto [backdrop, image] = kittest::renderOnBlack(new Caption("Layers"), {80, 20});
  // The most opaque pixel of the text is the look's dim colour.
  QRgb strongest = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) > qGray(strongest)) strongest = image.pixel(x, y);
    }
  }
  EXPECT_LE(kittest::channelDistance(strongest, 0xFFC2AAA7u), 3) << kittest::describe(strongest);
  kittest::forgetKitSettings();
}

}  // namespace
}  // namespace lumatel
