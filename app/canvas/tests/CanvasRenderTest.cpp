// What the canvas paints, read from renders through QWidget::render at interface scales 1 and
// 2: the checkerboard, the tiles' filtering and seams, the page shadow and the picture's
// bounds.
#include <gtest/gtest.h>

#include <QColor>
#include <set>

#include "app/canvas/tests/CanvasTestSupport.h"
#include "app/kit/KitScale.h"

namespace lumatel {
namespace {

constexpr QRgb kLight = 0xffdbdbdb;  // white level 0.86
constexpr QRgb kDark = 0xffadadad;   // white level 0.68

// A canvas of `points` at interface scale `scale`, showing the session at `zoom`, centred.
struct Shown {
  Kit::ScaleScope scope;
  CanvasFixture f;
  DocSessionPtr session;
  Shown(DocSessionPtr shown, double scale, QSize points, double zoom)
      : scope(scale), session(shown) {
    f.canvas->resize(points * scale);
    session->needsFit = false;
    session->zoom = zoom;
    f.canvas->showSession(session);
  }
  QImage render() { return renderOf(*f.canvas); }
  // The device pixel of a document point (its centre when given x + 0.5).
  QPoint pixelOf(PointF document) const {
    const PointF view = f.canvas->viewPoint(document);
    const double s = f.canvas->interfaceScale();
    return QPoint(static_cast<int>(std::floor(view.x * s)),
                  static_cast<int>(std::floor(f.canvas->height() - view.y * s)));
  }
};

TEST(CanvasRenderTest, TheCheckerboardHasItsGreysAndSquaresCountedFromTheBottomLeft) {
  for (double scale : {1.0, 2.0}) {
    // 40 x 30 transparent pixels at 100 %: squares of 10 pixels, 3 rows of 4.
    Shown shown(pictureSession(40, 30), scale, {200, 200}, 1);
    const QImage image = shown.render();
    const auto at = [&](double x, double y) { return image.pixel(shown.pixelOf({x, y})); };
    // The bottom-left square (document rows 20 ... 29) is dark, its neighbours light.
    EXPECT_EQ(at(5, 25), kDark) << scale;
    EXPECT_EQ(at(15, 25), kLight) << scale;
    EXPECT_EQ(at(5, 15), kLight) << scale;
    EXPECT_EQ(at(15, 15), kDark) << scale;
    // Square edges fall on document pixel edges: pixel 9 and pixel 10 differ, 0 ... 9 agree.
    EXPECT_EQ(at(9.5, 25), kDark) << scale;
    EXPECT_EQ(at(10.5, 25), kLight) << scale;
    EXPECT_EQ(at(0.5, 29.5), kDark) << scale;
  }
}

TEST(CanvasRenderTest, ACheckerPreferenceOfOneDrawsSquaresOfTwo) {
  Shown shown(pictureSession(8, 8), 1, {100, 100}, 4);
  shown.f.model.updatePrefs([](Prefs& prefs) { prefs.checkerSize = 1; });
  const QImage image = shown.render();
  const auto at = [&](double x, double y) { return image.pixel(shown.pixelOf({x, y})); };
  EXPECT_EQ(at(0.5, 7.5), kDark);
  EXPECT_EQ(at(1.5, 7.5), kDark);
  EXPECT_EQ(at(2.5, 7.5), kLight);
  EXPECT_EQ(at(0.5, 5.5), kLight);
}

TEST(CanvasRenderTest, AHugeCheckerSizeCostsNoMoreMemoryThanTheView) {
  Shown shown(pictureSession(64, 64), 1, {300, 300}, 4);
  const std::size_t usual = shown.f.canvas->cacheBytes();
  shown.render();
  const std::size_t rendered = shown.f.canvas->cacheBytes();
  shown.f.model.updatePrefs([](Prefs& prefs) { prefs.checkerSize = 30000; });
  const QImage image = shown.render();
  EXPECT_LE(shown.f.canvas->cacheBytes(), rendered);
  EXPECT_GE(shown.f.canvas->cacheBytes(), usual);
  // The whole picture lies in the dark bottom-left square.
  EXPECT_EQ(image.pixel(shown.pixelOf({1, 1})), kDark);
  EXPECT_EQ(image.pixel(shown.pixelOf({63, 63})), kDark);
}

// A picture whose pixels alternate black and white.
RGBABuffer pixelChecker(int width, int height) {
  RGBABuffer buffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = (x + y) % 2 == 0 ? 0 : 255;
      setPixel(buffer, x, y, {v, v, v, 255});
    }
  }
  return buffer;
}

TEST(CanvasRenderTest, PixelsAreSmoothedBelowTwoAndMagnifiedSharpFromTwo) {
  struct Row {
    double scale, zoom;
    bool sharp;
  };
  const Row rows[] = {{1, 1.999, false}, {1, 2, true}, {2, 1.5, false}, {2, 2, true}};
  for (const Row& row : rows) {
    Shown shown(pictureSession(pixelChecker(40, 40)), row.scale, {200, 200}, row.zoom);
    const QImage image = shown.render();
    const QPoint from = shown.pixelOf({5, 5}), to = shown.pixelOf({35, 35});
    std::set<QRgb> colours;
    for (int y = from.y(); y < to.y(); ++y) {
      for (int x = from.x(); x < to.x(); ++x) colours.insert(image.pixel(x, y));
    }
    if (row.sharp) {
      EXPECT_EQ(colours, (std::set<QRgb>{0xff000000, 0xffffffff})) << row.zoom;
    } else {
      EXPECT_GT(colours.size(), 2u) << row.zoom;
    }
  }
}

TEST(CanvasRenderTest, TilesMeetWithoutSeams) {
  for (double scale : {1.0, 2.0}) {
    for (double zoom : {0.333, 0.667, 1.5}) {
      // Nine tiles of one colour, at a pan that puts their edges between device pixels.
      Shown shown(pictureSession(520, 520, OmbrelColor{0.2, 0.4, 0.6, 1}), scale, {900, 900}, zoom);
      shown.session->pan = {0.37, -0.61};
      shown.f.canvas->applyViewTransform();
      const QImage image = shown.render();
      const QPoint from = shown.pixelOf({2, 2}), to = shown.pixelOf({518, 518});
      const QRgb inside = image.pixel(from);
      int odd = 0;
      for (int y = from.y(); y < to.y(); ++y) {
        for (int x = from.x(); x < to.x(); ++x) odd += image.pixel(x, y) != inside;
      }
      EXPECT_EQ(odd, 0) << "scale " << scale << ", zoom " << zoom;
      EXPECT_EQ(qAlpha(inside), 255);
    }
  }
}

TEST(CanvasRenderTest, ThePictureCoversExactlyItsPixelsAndNothingElseIsPainted) {
  struct Row {
    int ratio;
    PointF pan;
    double zoom;  // smoothed below 2, sharp from 2: Qt fills the two ways apart
  };
  // Edges between device pixels and, at ratio 2 with the quarter-point pans, on their centres.
  const Row rows[] = {{1, {0.25, 0.4}, 1.5},   {2, {0.25, 0.4}, 1.5}, {1, {0.5, 0.5}, 1.5},
                      {2, {0.75, -0.25}, 1.5}, {1, {0.3, 0.1}, 3},    {2, {0.25, 0.4}, 3}};
  for (const auto& [ratio, pan, zoom] : rows) {
    // Half transparent: the checkerboard lies under it.
    Shown shown(pictureSession(100, 80, OmbrelColor{1, 0, 0, 0.5}), 1, {400, 400}, zoom);
    shown.session->pan = pan;
    shown.f.canvas->applyViewTransform();
    const QImage image = renderOf(*shown.f.canvas, ratio);
    // No bare checker grey shows at the picture's edges: the checkerboard keeps to the tiles'
    // pixels.
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        ASSERT_TRUE(c != kLight && c != kDark) << x << ", " << y << " at ratio " << ratio;
      }
    }
    // Far from the picture, beyond its shadow, nothing is painted.
    const QPoint middle = shown.pixelOf({50, 40}) * ratio;
    EXPECT_EQ(image.pixel(2, 2), 0u);
    EXPECT_EQ(image.pixel(image.width() - 3, image.height() - 3), 0u);
    EXPECT_EQ(image.pixel(middle.x(), 2), 0u);
    EXPECT_EQ(qAlpha(image.pixel(middle)), 255);
    EXPECT_GT(qRed(image.pixel(middle)), 200);
  }
}

// How far below the picture's bottom edge, in device pixels, the shadow stays visible.
int shadowReachBelow(const QImage& image, QPoint bottomMiddle) {
  int reach = 0;
  for (int y = bottomMiddle.y() + 1; y < image.height(); ++y) {
    if (qAlpha(image.pixel(bottomMiddle.x(), y)) > 8) reach = y - bottomMiddle.y();
  }
  return reach;
}

TEST(CanvasRenderTest, TheShadowIsTheSameSizeAtEveryZoom) {
  for (double scale : {1.0, 2.0}) {
    int reaches[2];
    int i = 0;
    for (auto [side, zoom] : {std::pair{300, 0.5}, std::pair{20, 8.0}}) {
      Shown shown(pictureSession(side, side, OmbrelColor::white), scale, {400, 400}, zoom);
      const QImage image = shown.render();
      const QPoint bottom = shown.pixelOf({side / 2.0, static_cast<double>(side)}) - QPoint(0, 1);
      ASSERT_EQ(image.pixel(bottom), 0xffffffff);
      reaches[i++] = shadowReachBelow(image, bottom);
    }
    EXPECT_EQ(reaches[0], reaches[1]) << scale;
    // A blur of 16 points (sigma 8) dropped by 5: alpha 8 of 255 lies some 13 points past the
    // dropped edge.
    EXPECT_GE(reaches[0], static_cast<int>(16 * scale)) << scale;
    EXPECT_LE(reaches[0], static_cast<int>(21 * scale)) << scale;
  }
}

TEST(CanvasRenderTest, AFlushShowsTheChangedTileAndLeavesTheOthers) {
  Shown shown(pictureSession(600, 300, OmbrelColor::white), 1, {700, 400}, 1);
  LumatelDocument& document = *shown.f.canvas->doc();
  const Uuid layer = *document.activeID();
  const RGBABuffer blue = solidBuffer(10, 10, OmbrelColor{0, 0, 1, 1});
  document.update(layer, false, [&](LumatelLayer& l) {
    l.pixels->write(blue, IRect{300, 100, 10, 10});
  });
  document.markDirty(IRect{300, 100, 10, 10});
  shown.f.renderer.take();
  shown.f.canvas->refresh();
  EXPECT_EQ(shown.f.renderer.take(), (std::vector<std::vector<int>>{{1}}));
  const QImage image = shown.render();
  EXPECT_EQ(image.pixel(shown.pixelOf({305, 105})), qRgba(0, 0, 255, 255));
  EXPECT_EQ(image.pixel(shown.pixelOf({295, 105})), qRgba(255, 255, 255, 255));
}

// Paints over a picture that holds still copy it from what was last painted; a flush, a new
// checkerboard, a pan or another device ratio shows through all the same.
TEST(CanvasRenderTest, RepaintsFromTheKeptPictureShowEveryChange) {
  Shown shown(pictureSession(300, 200), 1, {400, 300}, 1);
  LumatelDocument& document = *shown.f.canvas->doc();
  const Uuid layer = *document.activeID();
  const QImage first = shown.render();
  EXPECT_EQ(shown.render(), first);

  document.update(layer, false, [&](LumatelLayer& l) {
    l.pixels->write(solidBuffer(10, 10, OmbrelColor{0, 0, 1, 1}), IRect{100, 100, 10, 10});
  });
  document.markDirty(IRect{100, 100, 10, 10});
  shown.f.canvas->refresh();
  const QImage flushed = shown.render();
  EXPECT_EQ(flushed.pixel(shown.pixelOf({105, 105})), qRgba(0, 0, 255, 255));
  EXPECT_EQ(flushed.pixel(shown.pixelOf({5.5, 5.5})), first.pixel(shown.pixelOf({5.5, 5.5})));

  shown.f.model.updatePrefs([](Prefs& prefs) { prefs.checkerSize = 40; });
  const QImage checkered = shown.render();
  EXPECT_NE(checkered.pixel(shown.pixelOf({5.5, 5.5})),
            checkered.pixel(shown.pixelOf({45.5, 5.5})));

  const QPoint before = shown.pixelOf({105, 105});
  shown.session->pan.x += 30;
  shown.f.canvas->applyViewTransform();
  const QImage panned = shown.render();
  EXPECT_EQ(panned.pixel(before + QPoint(30, 0)), qRgba(0, 0, 255, 255));
  EXPECT_NE(panned.pixel(before - QPoint(2, 0)), qRgba(0, 0, 255, 255));

  const QImage sharp = renderOf(*shown.f.canvas, 2);
  EXPECT_EQ(sharp.pixel(shown.pixelOf({105, 105}) * 2), qRgba(0, 0, 255, 255));
  EXPECT_EQ(renderOf(*shown.f.canvas, 2), sharp);
}

TEST(CanvasRenderTest, AClearedCanvasPaintsNothing) {
  Shown shown(pictureSession(100, 100, OmbrelColor::white), 1, {200, 200}, 1);
  shown.f.canvas->clear();
  const QImage image = shown.render();
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(image.pixel(x, y), 0u);
  }
}

// The ghost is cut at the picture's edge, as the moved pixels will be; the overlay is not, so
// that handles on the edge and a transform reaching beyond it show whole.
TEST(CanvasRenderTest, TheGhostDrawsInsideThePictureAndTheOverlayBeyondIt) {
  Shown shown(pictureSession(100, 100, OmbrelColor{0, 0, 0, 1}), 1, {300, 300}, 2);
  CanvasWidget::Ghost& ghost = CanvasWidgetTestAccess::ghost(*shown.f.canvas);
  ghost.image = QImage(3, 2, QImage::Format_ARGB32_Premultiplied);
  ghost.image.fill(Qt::green);
  ghost.frame = IRect{-1, 10, 3, 2};  // one column left of the picture
  ghost.hidden = false;
  // A crop frame reaching above the picture, its lines a quarter pixel off the borders, so they
  // cover whole device pixels.
  shown.f.model.setCropRect(RectF(0.25, -19.75, 60, 100));
  shown.f.canvas->updateOverlay();
  const QImage image = shown.render();
  EXPECT_EQ(image.pixel(shown.pixelOf({1.5, 11})), qRgba(0, 255, 0, 255));
  EXPECT_NE(image.pixel(shown.pixelOf({-0.5, 11})), qRgba(0, 255, 0, 255));
  EXPECT_EQ(image.pixel(shown.pixelOf({0.25, 50})), qRgba(255, 255, 255, 255));
  EXPECT_EQ(image.pixel(shown.pixelOf({30, -19.75})), qRgba(255, 255, 255, 255));
}

}  // namespace
}  // namespace lumatel
