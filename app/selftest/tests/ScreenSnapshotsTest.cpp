#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/CanvasWidget.h"
#include "app/kit/KitScale.h"
#include "app/model/DocSession.h"
#include "app/model/LumatelModel.h"
#include "app/model/Sheet.h"
#include "app/panels/SheetHost.h"
#include "app/panels/SheetView.h"
#include "app/selftest/ScreenSnapshots.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestSwitches.h"
#include "engine/tools/FaceTools.h"
#include "engine/tools/SelectionTools.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;

// Paints its whole area in one colour.
class SolidWidget : public QWidget {
 public:
  explicit SolidWidget(QColor colour) : colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

QImage readPng(const fs::path& file) {
  return QImage(QString::fromStdString(file.string()))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(SnapshotRender, WritesTheViewAtExactlyTheSizeAsPng) {
  QTemporaryDir dir;
  const fs::path target = fs::path(dir.path().toStdString()) / "solid.png";
  const QColor colour(30, 140, 200);
  ASSERT_TRUE(
      ScreenSnapshots::render(std::make_unique<SolidWidget>(colour), QSize(200, 100), target));
  const QImage png = readPng(target);
  ASSERT_EQ(png.size(), QSize(200, 100));
  for (const QPoint at : {QPoint(0, 0), QPoint(199, 99), QPoint(100, 50)}) {
    EXPECT_EQ(png.pixel(at), colour.rgb()) << at.x() << "," << at.y();
  }

  // A second call replaces the file.
  ASSERT_TRUE(
      ScreenSnapshots::render(std::make_unique<SolidWidget>(Qt::red), QSize(20, 10), target));
  EXPECT_EQ(readPng(target).size(), QSize(20, 10));
}

TEST(SnapshotRender, AnUnwritableTargetGivesFalseAndNoFile) {
  QTemporaryDir dir;
  const fs::path file = fs::path(dir.path().toStdString()) / "plain-file";
  std::ofstream(file) << "x";
  const fs::path below = file / "shot.png";
  EXPECT_FALSE(
      ScreenSnapshots::render(std::make_unique<SolidWidget>(Qt::red), QSize(20, 10), below));
  std::error_code error;
  EXPECT_FALSE(fs::exists(below, error));
  // Nothing is left beside the target either (no temporary file).
  const auto entries = std::distance(fs::directory_iterator(dir.path().toStdString()), {});
  EXPECT_EQ(entries, 1);
}

// A host with a light background and, off its centre, a canvas showing a red 60 x 40 picture
// with a rectangular selection, built at interface scale 1.3.
struct CanvasScene {
  LumatelModel model{false};
  DocSessionPtr session;

  CanvasScene() {
    auto doc = std::make_shared<LumatelDocument>(60, 40, 72, OmbrelColor(1, 0, 0, 1));
    std::vector<std::uint8_t> mask(60 * 40, 0);
    for (int y = 8; y < 20; ++y) std::fill_n(mask.begin() + y * 60 + 10, 20, std::uint8_t{255});
    doc->setSelection(SelectionTools::selection(mask, 60, 40, SelectionOp::replace, nullptr));
    session = std::make_shared<DocSession>(doc, "Scene", std::nullopt);
    model.setSessions({session});
    model.setCurrentID(session->id());
  }

  std::unique_ptr<QWidget> host() {
    const Kit::ScaleScope scale(1.3);
    auto host = std::make_unique<QWidget>();
    host->setAutoFillBackground(true);
    QPalette palette = host->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    host->setPalette(palette);
    auto* canvas = new CanvasWidget(host.get());
    canvas->setGeometry(70, 30, 260, 180);
    canvas->setModel(&model);
    model.setCanvas(canvas->view());
    canvas->showSession(session);
    return host;
  }
};

// The smallest rectangle holding the pixels that pass.
template <class Test>
QRect boxOf(const QImage& image, Test test) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (test(QColor::fromRgba(image.pixel(x, y)))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

bool isRed(const QColor& c) { return c.red() > 240 && c.green() < 15 && c.blue() < 15; }
bool isWhite(const QColor& c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

TEST(SnapshotRender, TheCanvasPictureLandsWhereTheCanvasShowsItWithItsOutlineAndShadow) {
  QTemporaryDir dir;
  const fs::path plain = fs::path(dir.path().toStdString()) / "plain.png";
  const fs::path drawn = fs::path(dir.path().toStdString()) / "drawn.png";
  CanvasScene scene;
  const QSize size(400, 260);
  ASSERT_TRUE(ScreenSnapshots::render(scene.host(), size, plain));
  ASSERT_TRUE(ScreenSnapshots::render(scene.host(), size, drawn, &scene.model));
  const QImage canvasOnly = readPng(plain);
  const QImage overdrawn = readPng(drawn);

  // The canvas's own picture and the one drawn over it cover the same pixels, and the white
  // line of the drawn outline lies on the canvas's own.
  const QRect picture = boxOf(canvasOnly, isRed);
  ASSERT_FALSE(picture.isEmpty());
  // Smoothing may tip an edge pixel of fractional coverage either way.
  const QRect drawnPicture = boxOf(overdrawn, isRed);
  for (const auto& [ours, theirs] : {std::pair{drawnPicture.left(), picture.left()},
                                     std::pair{drawnPicture.top(), picture.top()},
                                     std::pair{drawnPicture.right(), picture.right()},
                                     std::pair{drawnPicture.bottom(), picture.bottom()}}) {
    EXPECT_NEAR(ours, theirs, 1);
  }
  const QRect outline = boxOf(canvasOnly, isWhite);
  ASSERT_FALSE(outline.isEmpty());
  EXPECT_EQ(boxOf(overdrawn, isWhite), outline);
  EXPECT_TRUE(picture.contains(outline));
  // The selection is the picture's upper left part: 10 ... 30 of 60 across, 8 ... 20 of 40
  // down, so the outline starts a sixth of the picture in and ends half across.
  EXPECT_NEAR(outline.left() - picture.left(), picture.width() / 6.0, 2);
  EXPECT_NEAR(outline.top() - picture.top(), picture.height() / 5.0, 2);
  EXPECT_NEAR(outline.right() + 1 - picture.left(), picture.width() / 2.0, 2);
  // Black dashes too, on the outline.
  int black = 0;
  for (int x = outline.left(); x <= outline.right(); ++x) {
    if (QColor::fromRgba(overdrawn.pixel(x, outline.top())).lightness() < 10) ++black;
  }
  EXPECT_GT(black, outline.width() / 4);

  // The shadow lies below the picture: darker under its bottom edge than over its top edge.
  const int x = picture.center().x();
  const int below = qGray(overdrawn.pixel(x, picture.bottom() + 6));
  const int above = qGray(overdrawn.pixel(x, picture.top() - 6));
  EXPECT_LT(below + 10, above);
}

TEST(SnapshotRender, WithoutACanvasInTheViewNothingIsDrawnOver) {
  QTemporaryDir dir;
  const fs::path target = fs::path(dir.path().toStdString()) / "solid.png";
  CanvasScene scene;
  // The model's canvas lives elsewhere; the rendered view has none.
  const std::unique_ptr<QWidget> other = scene.host();
  ASSERT_TRUE(ScreenSnapshots::render(std::make_unique<SolidWidget>(Qt::blue), QSize(80, 60),
                                      target, &scene.model));
  const QImage png = readPng(target);
  EXPECT_TRUE(boxOf(png, [](const QColor& c) { return c != QColor(Qt::blue); }).isEmpty());
}

TEST(SnapshotRender, ASheetShotHasTheWindowBackgroundBelowTheSheetAndNoEmptyFrame) {
  LumatelModel model(false);
  auto session = std::make_shared<DocSession>(
      std::make_shared<LumatelDocument>(160, 100, 72, OmbrelColor::white), "Picture", std::nullopt);
  model.setSessions({session});
  model.setCurrentID(session->id());
  struct Case {
    Sheet sheet;
    QSize size;
  };
  const Case cases[] = {{Sheet::filter("unsharp"), {456, 760}},
                        {Sheet::of(Sheet::Kind::exportPicture), {506, 760}}};
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.id());
    const fs::path target = fs::path(dir.path().toStdString()) / (c.sheet.id() + ".png");
    std::unique_ptr<QWidget> shot = ScreenSnapshots::sheetShot(model, c.sheet);
    // Where the sheet lies in the frame, laid out as the renderer will lay it out.
    shot->setAttribute(Qt::WA_DontShowOnScreen, true);
    shot->setFixedSize(c.size);
    shot->show();
    lumatel::testing::settle();
    const auto* host = static_cast<const SheetHost*>(shot.get());
    const QRect sheet(host->view()->mapTo(host, QPoint(0, 0)), host->view()->size());
    EXPECT_LE(sheet.top(), 20) << "the sheet stays at the top";
    EXPECT_LT(sheet.bottom(), c.size.height() / 2);
    ASSERT_TRUE(ScreenSnapshots::render(std::move(shot), c.size, target));
    const QImage png = readPng(target);
    ASSERT_EQ(png.size(), c.size);
    int faults = 0;
    for (int y = 0; y < png.height(); ++y) {
      for (int x = 0; x < png.width(); ++x) {
        const QColor pixel = QColor::fromRgba(png.pixel(x, y));
        const bool empty = pixel.alpha() < 255 || (!sheet.contains(x, y) && isWhite(pixel));
        if (empty && faults++ < 3) ADD_FAILURE() << x << "," << y << " is white or transparent";
      }
    }
    EXPECT_EQ(faults, 0);
    // Below the sheet lies the window background: dark, with its sheen.
    const QRgb low = png.pixel(20, c.size.height() - 10);
    const QRgb high = png.pixel(20, sheet.bottom() + 40);
    EXPECT_LT(qGray(low), 80);
    EXPECT_NE(low, high);
  }
}

std::vector<std::string> names(const std::vector<LumatelLayer>& layers) {
  std::vector<std::string> out;
  for (const LumatelLayer& layer : layers) out.push_back(layer.name);
  return out;
}

TEST(SnapshotSample, ThePosterHasItsLayersStepsAndSnapshot) {
  const auto doc = ScreenSnapshots::sample(std::nullopt);
  EXPECT_EQ(doc->grid().width(), 1600);
  EXPECT_EQ(doc->grid().height(), 1000);
  const auto& layers = doc->layers();
  ASSERT_EQ(layers.size(), 5u);
  EXPECT_EQ(names(layers),
            (std::vector<std::string>{"Photo", "Curves 1", "Vibrance 1", "Vignette", "Titles"}));
  EXPECT_EQ(layers[0].kind, LumatelLayerKind::pixel);
  ASSERT_TRUE(layers[1].adjustment);
  EXPECT_EQ(layers[1].adjustment->type, AdjustmentType::curves);
  const std::vector<CurvePoint> curve{{0, 0}, {0.3, 0.24}, {0.7, 0.8}, {1, 1}};
  EXPECT_EQ(layers[1].adjustment->curves.front(), curve);
  ASSERT_TRUE(layers[2].adjustment);
  EXPECT_EQ(layers[2].adjustment->vibrance, 35);
  ASSERT_TRUE(layers[3].fill);
  EXPECT_EQ(layers[3].fill->kind, FillKind::radialGradient);
  EXPECT_EQ(layers[3].blendMode, BlendMode::multiply);
  EXPECT_DOUBLE_EQ(layers[3].fill->color2.a, 0.55);

  const LumatelLayer& group = layers[4];
  EXPECT_EQ(group.kind, LumatelLayerKind::group);
  EXPECT_TRUE(group.isExpanded);
  EXPECT_EQ(names(group.children),
            (std::vector<std::string>{"VELTMOOR", "Subtitle", "Badge", "Badge text"}));
  const LumatelLayer& title = group.children[0];
  ASSERT_TRUE(title.text);
  EXPECT_EQ(title.text->fontFamily, "Avenir Next");
  EXPECT_EQ(title.text->tracking, 6);
  EXPECT_TRUE(title.effects.shadowOn);
  EXPECT_EQ(title.effects.shadowDistance, 10);
  EXPECT_FALSE(group.children[1].text->bold);
  ASSERT_TRUE(group.children[2].shape);
  EXPECT_EQ(group.children[2].shape->kind, ShapeKind::roundedRectangle);
  EXPECT_TRUE(group.children[2].effects.strokeOn);
  EXPECT_EQ(group.children[3].text->text, "Lumatel");
  EXPECT_EQ(group.children[3].text->fontFamily, "Helvetica Neue");

  EXPECT_EQ(doc->activeID(), layers[1].id);
  EXPECT_EQ(doc->selection(), nullptr);
  std::vector<std::string> steps;
  for (const auto& item : doc->history()) steps.push_back(item.name);
  EXPECT_EQ(steps, (std::vector<std::string>{"Open", "Curves", "Vibrance", "New Text",
                                             "Layer Effects", "New Shape"}));
  EXPECT_EQ(doc->cursor(), 5);
  ASSERT_EQ(doc->snapshots().size(), 1u);
  EXPECT_EQ(doc->snapshots().front().name, "Snapshot 1 — before titles");
}

// A photo of solid bands: `top` rows of red, the rest blue on the left half and green on the
// right, with `edge` columns of yellow at each side.
RGBABuffer bandedSky(int width, int height, int top, int edge) {
  RGBABuffer sky(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = sky.row(y);
    for (int x = 0; x < width; ++x) {
      RGBA8 p{0, 0, 255, 255};
      if (x >= width / 2) p = {0, 255, 0, 255};
      if (x < edge || x >= width - edge) p = {255, 255, 0, 255};
      if (y < top) p = {255, 0, 0, 255};
      std::copy(p.begin(), p.end(), row + x * 4);
    }
  }
  return sky;
}

TEST(SnapshotSample, AWideSkyIsCutAtTheSidesAndCoversTheTopEdge) {
  // 2 : 1 is scaled to the height (s = 1): 200 columns are cut at each side. Lowered at all, it
  // would leave the top rows bare, so it stays centred.
  const RGBABuffer base = ScreenSnapshots::posterBase(bandedSky(2000, 1000, 0, 200));
  using LumatelSelfTest::near;
  using LumatelSelfTest::px;
  EXPECT_TRUE(near(px(base, 700, 0), {0, 0, 255, 255}, 2));
  EXPECT_TRUE(near(px(base, 5, 130), {0, 0, 255, 255}, 2));
  EXPECT_TRUE(near(px(base, 1594, 999), {0, 255, 0, 255}, 2));
  EXPECT_EQ(px(base, 1594, 999)[3], 255);
}

TEST(SnapshotSample, AFourByThreeSkyIsLoweredOnlyUntilItsTopMeetsTheEdge) {
  // 4 : 3 is scaled to the width (s = 4, drawn 1200 high): 12 % would be 144 rows, but 100
  // already bring its top row to the poster's top edge.
  const RGBABuffer base = ScreenSnapshots::posterBase(bandedSky(400, 300, 10, 0));
  using LumatelSelfTest::near;
  using LumatelSelfTest::px;
  for (const int x : {2, 800, 1597}) {
    EXPECT_TRUE(near(px(base, x, 0), {255, 0, 0, 255}, 2)) << x;
    EXPECT_TRUE(near(px(base, x, 36), {255, 0, 0, 255}, 2)) << "the red band's 40 rows show whole";
  }
  EXPECT_FALSE(near(px(base, 800, 44), {255, 0, 0, 255}, 40));
}

TEST(SnapshotSample, ASquareSkyIsScaledToTheWidthAndLowered) {
  // 1 : 1 is scaled to the width (s = 3.2, drawn 1600 high from row -108): the red top band
  // of 60 photo rows keeps 26 of them, 84 pixels; centred it would be cut away.
  const RGBABuffer base = ScreenSnapshots::posterBase(bandedSky(500, 500, 60, 0));
  using LumatelSelfTest::near;
  using LumatelSelfTest::px;
  EXPECT_TRUE(near(px(base, 800, 0), {255, 0, 0, 255}, 2));
  EXPECT_TRUE(near(px(base, 800, 75), {255, 0, 0, 255}, 2));
  EXPECT_FALSE(near(px(base, 10, 95), {255, 0, 0, 255}, 40));
  EXPECT_TRUE(near(px(base, 2, 500), {0, 0, 255, 255}, 2));
  EXPECT_TRUE(near(px(base, 1597, 999), {0, 255, 0, 255}, 2));
}

TEST(SnapshotSample, TheSelectSkyShotSelectsMostOfThePostersTopTenth) {
  const std::optional<RGBABuffer> sky = LumatelSelfTest::load(LumatelSelfTest::skyPhotoName());
  if (!sky) GTEST_SKIP() << "the sky test photo is not in " << LumatelSelfTest::imagesDir();
  const auto poster = ScreenSnapshots::sample(sky);
  ScreenSnapshots::selectSky(*poster);
  const SelectionPtr selection = poster->selection();
  ASSERT_NE(selection, nullptr);
  const int rows = poster->grid().height() / 10;
  const int width = poster->grid().width();
  std::int64_t covered = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) covered += selection->value(x, y) >= 128 ? 1 : 0;
  }
  EXPECT_GT(covered, std::int64_t{width} * rows / 2);
}

TEST(SmartFillDemo, TheHoleLiesOnPlainBackgroundBesideTheFace) {
  const std::optional<RGBABuffer> portrait =
      LumatelSelfTest::load(LumatelSelfTest::portraitPhotoName());
  if (!portrait) GTEST_SKIP() << "the portrait is not in " << LumatelSelfTest::imagesDir();
  const ScreenSnapshots::SmartFillDemo demo = ScreenSnapshots::smartFillDemo(*portrait);
  const QImage& picture = demo.picture;
  EXPECT_EQ(demo.hole.size(), QSize(185, 480));
  // Inside the picture with surroundings on every side to fill from.
  EXPECT_TRUE(picture.rect().adjusted(10, 10, -10, -10).contains(demo.hole))
      << demo.hole.x() << "," << demo.hole.y() << " in " << picture.width() << " x "
      << picture.height();

  // Plain: every channel varies little inside the hole (over the jacket and the teal figure
  // of this portrait it varies four times as much).
  double sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
  for (int y = demo.hole.top(); y <= demo.hole.bottom(); ++y) {
    for (int x = demo.hole.left(); x <= demo.hole.right(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
      for (int c = 0; c < 3; ++c) {
        sum[c] += channels[c];
        squares[c] += double(channels[c]) * channels[c];
      }
    }
  }
  const double n = double(demo.hole.width()) * demo.hole.height();
  for (int c = 0; c < 3; ++c) {
    const double mean = sum[c] / n;
    EXPECT_LT(std::sqrt(squares[c] / n - mean * mean), 35) << "channel " << c;
  }

  // Beside the face, not across it: the face found on the photo, as far across as the
  // demonstration's picture is scaled.
  std::vector<FaceInfo> faces;
  try {
    faces = FaceTools::faces(*portrait);
  } catch (const std::exception& error) {
    GTEST_SKIP() << "no face detection here: " << error.what();
  }
  ASSERT_EQ(faces.size(), 1u);
  const double scale = double(picture.width()) / portrait->width();
  const double left = faces.front().bounds.minX() * scale;
  const double right = faces.front().bounds.maxX() * scale;
  EXPECT_TRUE(demo.hole.right() < left || demo.hole.left() > right)
      << "the face spans " << left << " ... " << right;
}

TEST(SnapshotSample, WithoutAPhotoThePosterIsStriped) {
  const RGBABuffer base = ScreenSnapshots::posterBase(std::nullopt);
  EXPECT_EQ(LumatelSelfTest::maxDiff(base, LumatelSelfTest::texture(1600, 1000, 12)), 0);
}

}  // namespace
}  // namespace lumatel
