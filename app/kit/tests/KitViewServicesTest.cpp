/*
 * Checks the services that kit views are built on: fonts, interface scale, value bindings, a root
 * that rebuilds its content, and painting helpers. Scale comes from two places: a nested scope
 * that is current while widgets are built, and a factor attached to a host widget and found by
 * walking up from its descendants. The rebuilding root joins them, since it builds its content at
 * the scale of the place where it sits. The painting tests draw into a transparent image and read
 * single pixels back.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/Binding.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/RebuildingRoot.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

TEST(KitFontsTest, FamiliesResolveToTheInstalledFaces) {
  for (const char* family : {kKitSansFamily, kKitMonoFamily}) {
    const QFont font = kitFont(
        std::string(family) == kKitMonoFamily ? FontDesign::monospaced : FontDesign::rounded, 13,
        FontWeight::regular, 1);
    // QFont only states a request, while QFontInfo reports the font really used. A missing family
    // would therefore show up as the substitute's name.
    EXPECT_EQ(QFontInfo(font).family(), family)
        << "the font family " << family << " is missing: run scripts/install-deps.sh";
  }
}

TEST(KitFontsTest, PixelSizesWeightsAndWidthsFollowTheScale) {
  struct Case {
    double size;
    double scale;
    int pixels;
  };
  // The size is rounded to whole pixels before scaling, and the product is rounded again: 12.5
  // becomes 13 and then 26, not 25, and 13.5 becomes 14, then 11.9, then 12. The result is at
  // least 1, as the 0.2 case shows.
  const Case cases[] = {{12.5, 1, 13}, {12.5, 2, 26},    {11, 1.15, 13},
                        {9.5, 1, 10},  {13.5, 0.85, 12}, {0.2, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " at " + std::to_string(c.scale));
    EXPECT_EQ(qaFont(c.size, FontWeight::regular, c.scale).pixelSize(), c.pixels);
  }

  struct WeightCase {
    FontWeight weight;
    bool bold;
  };
  // There are only two outcomes: medium still looks regular, and bold begins at semibold.
  const WeightCase weights[] = {{FontWeight::regular, false}, {FontWeight::medium, false},
                                {FontWeight::semibold, true}, {FontWeight::bold, true},
                                {FontWeight::heavy, true},    {FontWeight::black, true}};
  for (const WeightCase& c : weights) {
    EXPECT_EQ(QFontInfo(qaFont(13, c.weight, 1)).bold(), c.bold) << static_cast<int>(c.weight);
  }

  // Without hinting, a text at 2.0 is twice as wide as at 1.0.
  const QString text = QStringLiteral("Hue/Saturation 42 % Layers");
  for (FontWeight weight : {FontWeight::regular, FontWeight::bold}) {
    // Doubling works because 12.5 gives 13 pixels at scale 1 and exactly 26 at scale 2. Hinting
    // would fit glyph widths to the pixel grid and spoil the proportion.
    const double one = QFontMetricsF(qaFont(12.5, weight, 1)).horizontalAdvance(text);
    const double two = QFontMetricsF(qaFont(12.5, weight, 2)).horizontalAdvance(text);
    EXPECT_NEAR(two, 2 * one, 0.2);
  }
  const QFont mono = qaMono(11, 1);
  EXPECT_TRUE(QFontInfo(mono).fixedPitch());
  EXPECT_EQ(mono.hintingPreference(), QFont::PreferNoHinting);
  EXPECT_TRUE(mono.styleStrategy() & QFont::NoSubpixelAntialias);
}

TEST(KitScaleTest, ScopesNestAndHostsGiveTheirFactor) {
  EXPECT_EQ(Kit::scale(), 1.0);
  {
    Kit::ScaleScope outer(2.0);
    EXPECT_EQ(Kit::pt(10), 20);
    {
      // An inner scope replaces the factor and does not multiply it: 1.15, not 2.3. Leaving it
      // brings back the outer value.
      Kit::ScaleScope inner(1.15);
      EXPECT_EQ(Kit::scale(), 1.15);
    }
    EXPECT_EQ(Kit::scale(), 2.0);
  }
  EXPECT_EQ(Kit::scale(), 1.0);

  QWidget window;
  auto* host = new QWidget(&window);
  // There is an unnamed widget between this one and the host, so the lookup must climb more than
  // one parent.
  auto* inside = new QWidget(new QWidget(host));
  EXPECT_EQ(Kit::scaleOf(inside), 1.0);
  Kit::setHostScale(host, 1.3);
  EXPECT_EQ(Kit::scaleOf(inside), 1.3);
  EXPECT_EQ(Kit::scaleOf(host), 1.3);
  // The factor applies to the host and what is below it, not to its parents.
  EXPECT_EQ(Kit::scaleOf(&window), 1.0);
  // Another window (help, About) is never zoomed by a host it happens to be parented to.
  auto* dialog = new QWidget(inside, Qt::Window);
  EXPECT_EQ(Kit::scaleOf(dialog), 1.0);
}

TEST(BindingTest, ReadsAndWritesTheOwnersValue) {
  double value = 3;
  Binding<double> binding = Binding<double>::to(value);
  binding.set(4.5);
  EXPECT_EQ(value, 4.5);
  // The binding refers to the variable and keeps no copy, so direct writes show up in get(). The
  // variable has to outlive the binding.
  value = 7;
  EXPECT_EQ(binding.get(), 7);
}

class RebuildingRootTest : public KitTest {};

TEST_F(RebuildingRootTest, RebuildsOnlyForANewIdentity) {
  auto& store = UserDefaults::standard();
  int builds = 0;
  double builtAt = 0;
  // Takes the keys to watch, a function giving the identity and one building the content. The
  // first build happens in the constructor. The lambdas refer to locals declared above the root,
  // which therefore outlive it.
  RebuildingRoot root(
      {"kit.test.key"}, [&] { return store.string("kit.test.key").value_or("none"); },
      [&] {
        ++builds;
        builtAt = Kit::scale();
        return new QLabel(QString::number(builds));
      });
  ASSERT_EQ(builds, 1);
  QWidget* first = root.content();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentWidget(), &root);

  // This key is not in the watched list, so writing it must not lead to a build.
  store.setString("kit.test.other", "a");
  store.setString("kit.test.key", "none");  // a new write, but the same identity
  EXPECT_EQ(builds, 1);
  store.setString("kit.test.key", "one");
  EXPECT_EQ(builds, 2);
  store.setString("kit.test.key", "one");
  EXPECT_EQ(builds, 2);
  EXPECT_NE(root.content(), first);
  EXPECT_EQ(root.identity(), "one");
  // Old content may be deleted later than the rebuild, so pending events run before the labels are
  // counted.
  lumatel::testing::settle();
  EXPECT_EQ(root.findChildren<QLabel*>().size(), 1) << "the old content is gone";

  // Content is built at the scale of the root's place.
  QWidget host;
  Kit::setHostScale(&host, 1.75);
  root.setParent(&host);
  // The identity has not changed, so the build at the new place has to be asked for.
  root.rebuild();
  EXPECT_EQ(builtAt, 1.75);
  // The host was declared after the root and is destroyed first. It would delete the root as its
  // child, although the root lives on the stack, so the two must be parted before the function
  // ends.
  root.setParent(nullptr);
  // The fixture clears only the theme and zoom settings, so this test removes its own keys.
  store.remove("kit.test.key");
  store.remove("kit.test.other");
}

// Renders a painting callback into a transparent image.
QImage painted(QSize size, const std::function<void(QPainter&)>& draw) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined content, and the tests rely on untouched pixels having alpha 0.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  draw(painter);
  return image;
}

TEST(KitPaintersTest, BordersLieInsideTheirShape) {
  struct Case {
    const char* name;
    KitShape shape;
  };
  const QRectF frame(10, 10, 60, 30);
  const Case cases[] = {{"rounded", KitShape::roundedRect(frame, 8)},
                        {"capsule", KitShape::capsule(frame)},
                        {"circle", KitShape::circle(QRectF(10, 10, 30, 30))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain 2-pixel pen runs centred on the outline and would put half its width outside, so the
    // helper has to draw further in.
    const QImage image =
        painted({80, 50}, [&](QPainter& p) { strokeInside(p, c.shape, QColor(Qt::white), 2); });
    const QRect bounds = c.shape.rect.toAlignedRect();
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const int alpha = qAlpha(image.pixel(x, y));
        if (!bounds.contains(x, y)) {
          ASSERT_EQ(alpha, 0) << "ink at " << x << "," << y << " outside the shape";
        } else if (alpha > 0) {
          ++inside;
        }
      }
    }
    EXPECT_GT(inside, 0);
    // The outermost row of the frame carries the border.
    EXPECT_GE(qAlpha(image.pixel(bounds.center().x(), bounds.top())), 240);
  }
}

TEST(KitPaintersTest, GradientsRunBetweenTheirGivenPlaces) {
  const QColor red(255, 0, 0), blue(0, 0, 255);
  // Top to centre: the lower half keeps the last colour.
  const QImage linear = painted({4, 100}, [&](QPainter& p) {
    p.fillRect(QRect(0, 0, 4, 100),
               topToCentre(QRectF(0, 0, 4, 100), gradientStops({{0, red}, {1, blue}})));
  });
  EXPECT_LE(kittest::channelDistance(linear.pixel(1, 0), red.rgb()), 4);
  // The gradient ends at row 50, so row 25 is halfway and mixes both colours about equally. From
  // row 50 on it is plain blue.
  EXPECT_LE(kittest::channelDistance(linear.pixel(1, 25), qRgb(128, 0, 128)), 4);
  EXPECT_EQ(linear.pixel(1, 60), blue.rgb());
  EXPECT_EQ(linear.pixel(1, 99), blue.rgb());

  // Radial: the first colour up to the start radius, the last from the end radius on.
  const QImage radial = painted({100, 4}, [&](QPainter& p) {
    p.fillRect(QRect(0, 0, 100, 4),
               radialGradient({0, 0}, 20, 60, gradientStops({{0, red}, {1, blue}})));
  });
  EXPECT_EQ(radial.pixel(10, 0), red.rgb());
  EXPECT_EQ(radial.pixel(80, 0), blue.rgb());
  // x = 40 is halfway between the radii 20 and 60, so red and blue are each near 127.
  const QRgb middle = radial.pixel(40, 1);
  EXPECT_NEAR(qRed(middle), 127, 4);
  EXPECT_NEAR(qBlue(middle), 127, 4);
}

TEST(KitPaintersTest, OpacityMultipliesAndPathClipsAreAntialiased) {
  EXPECT_EQ(withOpacity(QColor(10, 20, 30, 128), 0.5).alpha(), 64);
  // An opacity above 1 is capped and does not overflow the alpha.
  EXPECT_EQ(withOpacity(Qt::white, 2).alpha(), 255);
  const QImage clipped = painted({40, 40}, [&](QPainter& p) {
    clipToShape(p, KitShape::circle(QRectF(0, 0, 40, 40)));
    p.fillRect(QRect(0, 0, 40, 40), Qt::white);
  });
  bool partial = false;
  for (int x = 0; x < 40; ++x) {
    // At this height the circle's edge crosses at about x = 5.2, so pixel 5 is only partly covered
    // and a smooth clip gives it an alpha between 0 and 255.
    const int alpha = qAlpha(clipped.pixel(x, 6));
    partial = partial || (alpha > 0 && alpha < 255);
  }
  EXPECT_TRUE(partial) << "the clip's edge is smooth";
  // This pixel's centre is about 26 from the circle's centre, outside the radius of 20.
  EXPECT_EQ(qAlpha(clipped.pixel(1, 1)), 0);
}

}  // namespace
}  // namespace lumatel
