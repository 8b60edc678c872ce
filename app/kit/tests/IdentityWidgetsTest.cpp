/*
 * Checks the small identity widgets: the logo badge, the name pill and the row of theme dots. The
 * badge's measures are compared as numbers for several sizes and scales, while the pill and the
 * dots are rendered and judged by single pixels. The theme tests work through the stored theme id:
 * they change it, then check what the widgets report or paint, and finally click a dot to see the
 * id written back.
 */
#include <gtest/gtest.h>

#include "app/kit/KitScale.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/QaroPill.h"
#include "app/kit/ThemeDots.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

class IdentityWidgetsTest : public KitTest {};

TEST(LogoBadgeTest, GeometryFollowsTheSizeButWidthsFollowOnlyTheScale) {
  struct Case {
    double size, scale;
    double factor;  // of every measure that follows the size
  };
  // The factor is size times scale over 40, the size at which the plain numbers below hold. So 20
  // at scale 2 has the same disc as 40 at scale 1, but lines twice as thick.
  const Case cases[] = {{40, 1, 1}, {20, 1, 0.5}, {20, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " at " + std::to_string(c.scale));
    const LogoBadge::Geometry g = LogoBadge::geometry(c.size, c.scale);
    EXPECT_DOUBLE_EQ(g.disc.width(), 40 * c.factor);
    EXPECT_NEAR(g.glow.left(), 4.4 * c.factor, 1e-9);
    EXPECT_NEAR(g.glow.width(), 40 * c.factor - 2 * 4.4 * c.factor, 1e-9);
    EXPECT_NEAR(g.highlight.left(), 4.8 * c.factor, 1e-9);
    EXPECT_NEAR(g.glowEndRadius, 16.8 * c.factor, 1e-9);
    EXPECT_DOUBLE_EQ(g.glowStartRadius, 1 * c.scale);
    EXPECT_DOUBLE_EQ(g.rimWidth, 1.2 * c.scale);
    // The glow's centre is placed relative to the glow, not the disc. At factor 1 the glow starts
    // at 4.4 and is 31.2 wide, so x is 4.4 + 0.42 * 31.2 = 17.504.
    EXPECT_NEAR(g.glowCentre.x(), g.glow.left() + 0.42 * g.glow.width(), 1e-9);
    EXPECT_NEAR(g.glowCentre.y(), g.glow.top() + 0.38 * g.glow.height(), 1e-9);
    for (int i = 0; i < 3; ++i) {
      const LogoBadge::Card& card = g.cards[i];
      EXPECT_NEAR(card.rect.width(), 13.6 * c.factor, 1e-9);
      EXPECT_NEAR(card.rect.height(), 10.4 * c.factor, 1e-9);
      EXPECT_NEAR(card.cornerRadius, 2.4 * c.factor, 1e-9);
      // The cards step along a diagonal through the disc's centre. As y grows downwards, card 0
      // lies 2.8 left and below, card 1 in the middle and card 2 right and above, with opacities
      // 0.18, 0.34 and 0.5.
      EXPECT_NEAR(card.centre.x() - 20 * c.factor, (i - 1) * 2.8 * c.factor, 1e-9);
      EXPECT_NEAR(card.centre.y() - 20 * c.factor, (1 - i) * 2.8 * c.factor, 1e-9);
      EXPECT_EQ(card.angleDegrees, -12);
      EXPECT_DOUBLE_EQ(card.fillOpacity, 0.18 + 0.16 * i);
      EXPECT_DOUBLE_EQ(card.borderWidth, 0.7 * c.scale);
    }
  }
  for (double scale : {1.0, 2.0}) {
    Kit::ScaleScope scope(scale);
    for (double size : {40.0, 20.0}) {
      // The badge is built inside the scope because it takes its scale from there. Its shadow
      // follows that scale alone: both sizes get the same radius and offset.
      const LogoBadge badge(size);
      EXPECT_EQ(badge.size(), QSize(size * scale, size * scale));
      const ShadowSpec shadow = badge.castShadows().front().spec;
      EXPECT_EQ(shadow.radius, 3 * scale);
      EXPECT_EQ(shadow.offset, QPointF(0, 2 * scale));
      EXPECT_NEAR(shadow.color.alphaF(), 0.5, 0.001);
    }
  }
}

TEST_F(IdentityWidgetsTest, ThePillShowsTheSameTextInEveryThemeOnTheAccent) {
  QaroPill cobalt;
  QaroThemes::setCurrentID("candy-red-titanium");
  QaroPill red;
  EXPECT_EQ(cobalt.shownText(), "QARO");
  EXPECT_EQ(red.shownText(), "QARO");
  // The backdrop owns the new pill and both are destroyed at the end of this statement; only the
  // image is kept.
  const QImage image = kittest::renderOnBlack(new QaroPill, {60, 30}).image;
  // Near the left end, on the middle row: the accent glow, red in this theme.
  const QRgb fill = image.pixel(4, red.sizeHint().height() / 2);
  // Compares channels by ratio, because blending over black dims red and green alike and leaves
  // their proportion unchanged.
  EXPECT_GT(qRed(fill), 2 * qGreen(fill)) << kittest::describe(fill);
}

// Whether a dot's ring (its outermost pixel on the left) is the white one.
bool ringed(const QImage& image, const ThemeDot* dot) {
  // The image shows the dot's whole window, so the middle of its left edge is mapped to window
  // coordinates.
  const QPoint at = dot->mapTo(dot->window(), QPoint(0, dot->height() / 2));
  return qGray(image.pixel(at)) > 200;
}

TEST_F(IdentityWidgetsTest, OneDotPerThemeRingedForTheStoredId) {
  // The extra theme has to be registered before the dots are built. It comes after the six
  // built-in ones, which makes it index 6.
  QaroThemes::registerThemes(
      {QaroTheme("sea", "Sea", Family::extra, {}, {}, {}, {}, {}, {0.1, 0.6, 0.5})});
  ThemeDots dots;
  ASSERT_EQ(dots.dots().size(), 7);
  const ThemeDot* last = dots.dots().back();
  EXPECT_EQ(last->objectName(), "sea");
  EXPECT_EQ(last->toolTip(), "Theme: Sea");
  EXPECT_EQ(last->accessibleName(), "Theme: Sea");
  EXPECT_EQ(dots.dots()[2]->objectName(), "rose-gold");
  EXPECT_EQ(dots.dots().front()->size(), QSize(15, 15));

  struct Case {
    const char* stored;  // nullptr: nothing stored
    int ringedIndex;     // -1: none
  };
  // Having nothing stored selects the first theme, but an unknown id selects none. Ids are
  // compared with case, so "Rose-Gold" does not match "rose-gold" at index 2.
  const Case cases[] = {
      {nullptr, 0}, {"lavender-pearl", 3}, {"sea", 6}, {"Rose-Gold", -1}, {"gone", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
    if (c.stored) {
      QaroThemes::setCurrentID(c.stored);
    } else {
      UserDefaults::standard().remove(QaroThemes::key);
    }
    // The same dots serve all cases, so each new stored id has to reach widgets that already
    // exist.
    const QImage image = lumatel::testing::renderWidget(dots, dots.sizeHint());
    for (int i = 0; i < dots.dots().size(); ++i) {
      EXPECT_EQ(dots.dots()[i]->isSelected(), i == c.ringedIndex) << i;
      EXPECT_EQ(ringed(image, dots.dots()[i]), i == c.ringedIndex) << i;
    }
  }

  // The last case left an unknown id stored, so no dot is selected before this click.
  dots.dots()[2]->click();
  EXPECT_EQ(UserDefaults::standard().string(QaroThemes::key), "rose-gold");
  EXPECT_TRUE(dots.dots()[2]->isSelected());
}

TEST_F(IdentityWidgetsTest, EachSwatchShowsItsOwnThemesAccent) {
  QaroThemes::setCurrentID("midnight-black");
  ThemeDots dots;
  const QImage image = lumatel::testing::renderWidget(dots, dots.sizeHint());
  // The lower right of the swatch is the accent at 0.7 over the well.
  const ThemeDot* red = dots.dots()[1];
  const QRgb pixel = image.pixel(red->mapTo(&dots, QPoint(10, 10)));
  // The stored theme is a different one, so a clear surplus of red can only come from the dot's
  // own theme.
  EXPECT_GT(qRed(pixel), qBlue(pixel) + 40) << kittest::describe(pixel);
}

}  // namespace
}  // namespace lumatel
