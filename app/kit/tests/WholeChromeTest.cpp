/*
 * Draws the same sample chrome at zoom 1 and zoom 2 and checks that the second is the first at
 * twice the size, in widget frames and in pixels. renderSample builds the widgets, draws them and
 * records the visible frames; halved shrinks the larger picture for the comparison. Frames are
 * paired by index, which works because both builds create the same widgets in the same order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <iostream>

#include "app/kit/KitAppearance.h"
#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/kit/tests/SampleChrome.h"

namespace lumatel {
namespace {

struct Render {
  QImage image;
  std::vector<std::pair<std::string, QRect>> frames;  // every widget, in the content's space
};

Render renderSample(double zoom, QSize size, kittest::SampleValues& values) {
  // The zoom is shared state and is set before the widgets are built, since buildSampleChrome
  // works out its pixel sizes while it builds.
  QaZoom::setValue(zoom);
  QaroThemeRoot root([&] {
    return new QaZoomHost([&] { return kittest::buildSampleChrome(values); }, {1180, 720});
  });
  Render render;
  render.image = lumatel::testing::renderWidget(root, size);
  auto* host = qobject_cast<QaZoomHost*>(root.content());
  QWidget* content = host->content();
  for (QWidget* widget : content->findChildren<QWidget*>()) {
    if (widget->isHidden()) continue;
    // Stored as plain values, because the widgets go away with `root` when this function returns.
    render.frames.emplace_back(widget->metaObject()->className(),
                               QRect(widget->mapTo(content, QPoint(0, 0)), widget->size()));
  }
  return render;
}

// The mean of 2 x 2 blocks.
QImage halved(const QImage& image) {
  QImage half(image.width() / 2, image.height() / 2, QImage::Format_ARGB32);
  for (int y = 0; y < half.height(); ++y) {
    for (int x = 0; x < half.width(); ++x) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const QRgb p = image.pixel(2 * x + dx, 2 * y + dy);
          r += qRed(p);
          g += qGreen(p);
          b += qBlue(p);
        }
      }
      // Adding 2 rounds the mean to the nearest level: a sum of 10 gives 12 / 4 = 3, where plain
      // division would give 2.
      half.setPixel(x, y, qRgb((r + 2) / 4, (g + 2) / 4, (b + 2) / 4));
    }
  }
  return half;
}

TEST(WholeChromeTest, TwiceTheZoomIsTwiceTheChrome) {
  kittest::forgetKitSettings();
  Kit::applyAppearance();
  kittest::SampleValues values;
  const Render one = renderSample(1.0, {1180, 720}, values);
  const Render two = renderSample(2.0, {2360, 1440}, values);
  // Fatal, since the loop uses one index for both lists.
  ASSERT_EQ(one.frames.size(), two.frames.size());
  ASSERT_GT(one.frames.size(), 100u);
  for (std::size_t i = 0; i < one.frames.size(); ++i) {
    const QRect a = one.frames[i].second, b = two.frames[i].second;
    SCOPED_TRACE(one.frames[i].first + " #" + std::to_string(i));
    // Rounding to whole pixels can part the two by one: 4.5 rounded up to 5 doubles to 10, while
    // twice 4.5 is 9.
    EXPECT_NEAR(b.x(), 2 * a.x(), 1);
    EXPECT_NEAR(b.y(), 2 * a.y(), 1);
    EXPECT_NEAR(b.width(), 2 * a.width(), 1);
    EXPECT_NEAR(b.height(), 2 * a.height(), 1);
  }

  // Halving takes 2360 x 1440 to 1180 x 720, so the same x and y address both pictures.
  const QImage half = halved(two.image);
  double sum = 0;
  for (int y = 0; y < half.height(); ++y) {
    for (int x = 0; x < half.width(); ++x) {
      const QRgb p = half.pixel(x, y), q = one.image.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q));
    }
  }
  // Three channels for each pixel, so the mean is in levels of 0 to 255.
  const double mean = sum / (3.0 * half.width() * half.height());
  std::cout << "[ chrome  ] mean difference of the halved 2.0 render from the 1.0 render: " << mean
            << " levels per channel\n";
  ::testing::Test::RecordProperty("halvedMeanDifference", std::to_string(mean));
  EXPECT_LT(mean, 4);
  kittest::forgetKitSettings();
  lumatel::testing::settle();
}

}  // namespace
}  // namespace lumatel
