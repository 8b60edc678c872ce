// The canvas's session, tile records, flushing and view transform, read through its records,
// a counting renderer and the model's announcements.
#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/tests/CanvasTestSupport.h"
#include "app/kit/KitScale.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

// Tiles are 256 square and numbered along the rows, and the last column and row take what is left:
// 257 wide gives a second tile 1 wide. Frames count y from the bottom, so tile 8 of 600 x 600,
// which starts at document row 512 and is 88 high, has its frame at y = 600 - 512 - 88 = 0.
TEST(CanvasTileRecordsTest, OneRecordPerTileWithItsFrameInThePlane) {
  struct Row {
    int width, height;
    std::size_t count;
    int index;
    RectF frame;
  };
  const Row rows[] = {
      {1, 1, 1, 0, RectF(0, 0, 1, 1)},
      {257, 256, 2, 1, RectF(256, 0, 1, 256)},
      // Tile 0 holds document rows 0 ... 255: the top of a plane 600 high.
      {600, 600, 9, 0, RectF(0, 344, 256, 256)},
      {600, 600, 9, 8, RectF(512, 0, 88, 88)},
  };
  for (const Row& row : rows) {
    CanvasFixture f;
    f.canvas->showSession(pictureSession(row.width, row.height));
    ASSERT_EQ(f.canvas->tileLayers().size(), row.count) << row.width << " x " << row.height;
    EXPECT_EQ(f.canvas->tileLayers()[static_cast<std::size_t>(row.index)].frame, row.frame)
        << row.width << " x " << row.height << ", tile " << row.index;
  }
}

TEST(CanvasTileRecordsTest, RecordsHoldTheRenderedTilesAndTransparencyWhereThereIsNone) {
  CanvasFixture f;
  RGBABuffer pixels(300, 10);
  setPixel(pixels, 5, 3, {10, 20, 30, 255});
  setPixel(pixels, 290, 9, {255, 0, 0, 255});
  f.canvas->showSession(pictureSession(pixels));
  // A reference, not a copy: the checks after the flush below read the same records, so a flush
  // has to replace the images in place.
  const auto& records = f.canvas->tileLayers();
  ASSERT_EQ(records.size(), 2u);
  ASSERT_FALSE(records[0].image.isNull());
  EXPECT_EQ(records[0].image.size(), QSize(256, 10));
  EXPECT_EQ(records[0].image.pixel(5, 3), qRgba(10, 20, 30, 255));
  // Tile 1 starts at column 256, so document column 290 is its column 34 of 44.
  EXPECT_EQ(records[1].image.pixel(290 - 256, 9), qRgba(255, 0, 0, 255));

  // A tile the renderer answers nothing for is shown empty.
  f.renderer.answer = [](const LumatelDocument&, std::span<const int>) {
    return std::map<int, Image>{};
  };
  // One dirty pixel puts only tile 0 in the request. The empty answer therefore blanks tile 0,
  // while tile 1, which was not asked for, keeps its image.
  f.canvas->doc()->markDirty(IRect{0, 0, 1, 1});
  f.canvas->flush();
  EXPECT_TRUE(records[0].image.isNull());
  EXPECT_FALSE(records[1].image.isNull());
}

// A 300 x 300 picture has 2 x 2 tiles: 256 x 256, 44 x 256, 256 x 44 and 44 x 44. A record keeps
// the size of its tile whatever the renderer returns, so an image is placed at the tile's top
// left, cut where it is too large and left transparent where it is too small.
TEST(CanvasTileRecordsTest, AnImageOfTheWrongSizeIsCutOrPadded) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(300, 300));
  const auto solid = [](int w, int h) {
    return *solidBuffer(w, h, OmbrelColor{0, 0, 1, 1}).makeCGImage();
  };
  // Tile 0 is 256 square, tile 1 is 44 wide: one too small, one far too large.
  f.renderer.answer = [&](const LumatelDocument&, std::span<const int>) {
    return std::map<int, Image>{{0, solid(100, 300)}, {1, solid(1000, 1000)}};
  };
  // These ten rows cross tiles 0 and 1 but not the row of tiles below, so tiles 2 and 3 must come
  // through the flush untouched.
  f.canvas->session()->doc()->markDirty(IRect{0, 0, 300, 10});
  f.canvas->flush();
  const QImage& small = f.canvas->tileLayers()[0].image;
  // The 100 x 300 answer is too narrow and too tall at once: column 99 is its last one, and its
  // rows from 256 on are cut off.
  EXPECT_EQ(small.size(), QSize(256, 256));
  EXPECT_EQ(small.pixel(99, 255), qRgba(0, 0, 255, 255));
  EXPECT_EQ(small.pixel(100, 0), 0u);  // padded
  const QImage& large = f.canvas->tileLayers()[1].image;
  EXPECT_EQ(large.size(), QSize(44, 256));
  EXPECT_EQ(large.pixel(43, 255), qRgba(0, 0, 255, 255));
  // The neighbour below, tile 3, kept its own pixels (transparent): nothing spilled over.
  EXPECT_EQ(f.canvas->tileLayers()[3].image.pixel(0, 0), 0u);
}

// Works on the cache directly, so that image formats and single alpha values can be chosen freely.
// A tile counts as opaque only if the whole of its area is covered with alpha 255. Neighbouring
// tiles of a row that are not opaque join into one rectangle in document coordinates, cut to the
// picture's size.
TEST(CanvasTileRecordsTest, TilesThatLetTheCheckerboardThroughRunAlongTheRows) {
  // 4 x 3 tiles: the last column 32 wide, the last row 88 high.
  TileCache cache;
  cache.rebuild(TileGrid(800, 600));
  const auto filled = [](QImage::Format format, QSize size, QColor colour) {
    QImage image(size, format);
    image.fill(colour);
    return image;
  };
  const QSize tile(256, 256);
  const QImage white = filled(QImage::Format_RGBA8888_Premultiplied, tile, Qt::white);
  const QImage grey = filled(QImage::Format_ARGB32_Premultiplied, tile, Qt::gray);
  // The single translucent pixel is the last one of the tile, so a test of opacity that samples or
  // stops early would miss it. The copy keeps the grey image itself opaque for the other tiles.
  QImage nearly = grey.copy();
  nearly.setPixel(255, 255, qRgba(64, 64, 64, 254));
  const QImage small = filled(QImage::Format_RGBA8888_Premultiplied, {10, 10}, Qt::white);
  const std::vector<std::pair<int, QImage>> tiles = {
      {0, white},    {1, nearly},   {2, grey},  {3, small},    // one alpha of 254; padded
      {4, white},    {5, grey},     {6, white}, {7, white},    // all opaque, 7 cut to 32
      {8, QImage()}, {9, QImage()}, {10, grey}, {11, white}};  // nothing given for two
  // The returned rectangle spans the stored tiles. Tiles 8 and 9 are stored too, although their
  // images are null.
  EXPECT_EQ(cache.store(tiles), (IRect{0, 0, 800, 600}));
  std::vector<bool> opaque;
  for (const TileRecord& record : cache.records()) opaque.push_back(record.opaque);
  EXPECT_EQ(opaque, (std::vector<bool>{true, false, true, false, true, true, true, true, false,
                                       false, true, true}));
  // Tile 2 is opaque and keeps 1 and 3 apart. Tiles 8 and 9 touch and become one run 2 * 256 = 512
  // wide and 600 - 512 = 88 high.
  EXPECT_EQ(cache.translucentRuns(),
            (std::vector<IRect>{{256, 0, 256, 256}, {768, 0, 32, 256}, {0, 512, 512, 88}}));
}

// A QImage copy shares its pixels with the record it came from. They have to stay valid for the
// holder of the copy after the record is replaced and the canvas cleared, so the cache must not
// reuse or free them underneath it.
TEST(CanvasTileRecordsTest, ARecordOutlivesTheRebuildThatReplacedIt) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(64, 64, OmbrelColor::white));
  const QImage kept = f.canvas->tileLayers()[0].image;
  f.canvas->showSession(pictureSession(32, 32));
  f.canvas->clear();
  EXPECT_EQ(kept.pixel(63, 63), qRgba(255, 255, 255, 255));
}

TEST(CanvasFlushTest, OnlyTheDirtyTilesAreRendered) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(600, 600));
  // Showing a session renders the nine tiles in a single request. Taking it here also empties the
  // count for the next step.
  EXPECT_EQ(f.renderer.take(), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5, 6, 7, 8}}));

  LumatelDocument& document = *f.canvas->doc();
  // The rectangle covers columns and rows 250 to 259 and so crosses the tile edge at 256 both
  // ways, which touches four tiles.
  document.markDirty(IRect{250, 250, 10, 10});
  f.canvas->refresh();
  EXPECT_EQ(f.renderer.take(), (std::vector<std::vector<int>>{{0, 1, 3, 4}}));

  // Nothing dirty: the renderer is not asked.
  f.canvas->flush();
  EXPECT_TRUE(f.renderer.take().empty());
}

TEST(CanvasFlushTest, ScheduledFlushesCoalesceIntoOne) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(600, 600));
  f.renderer.take();
  LumatelDocument& document = *f.canvas->doc();

  // The marks lie at columns 0, 60 and so on up to 540, which fall in tiles 0, 1 and 2. Ten
  // requests must end in one call that names each tile once.
  for (int i = 0; i < 10; ++i) {
    document.markDirty(IRect{i * 60, 0, 1, 1});
    f.canvas->scheduleFlush();
  }
  EXPECT_TRUE(f.renderer.calls.empty()) << "flushes wait for the event loop";
  testing::settle();
  EXPECT_EQ(f.renderer.take(), (std::vector<std::vector<int>>{{0, 1, 2}}));

  // A flush in between leaves the queued block nothing to do; the next request queues again.
  document.markDirty(IRect{0, 0, 1, 1});
  f.canvas->scheduleFlush();
  f.canvas->flush();
  testing::settle();
  EXPECT_EQ(f.renderer.take().size(), 1u);
  document.markDirty(IRect{0, 0, 1, 1});
  f.canvas->scheduleFlush();
  testing::settle();
  EXPECT_EQ(f.renderer.take().size(), 1u);
}

// The flush is still queued when the widget is destroyed, so running the event loop must not reach
// the dead canvas. The picture is marked dirty first, because a flush with nothing to do would not
// call the renderer anyway.
TEST(CanvasFlushTest, AScheduledFlushOfACanvasThatIsGoneDoesNothing) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(64, 64));
  f.canvas->doc()->markAllDirty();
  f.canvas->scheduleFlush();
  f.renderer.take();
  f.canvas.reset();
  testing::settle();
  EXPECT_TRUE(f.renderer.calls.empty());
}

// The exception must not leave flush, and the tile must stay in the dirty set so that a later
// flush can try it again. A picture of 64 x 64 has only tile 0.
TEST(CanvasFlushTest, ARendererThatFailsLeavesTheTilesDirty) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(64, 64));
  f.renderer.answer = [](const LumatelDocument&, std::span<const int>) -> std::map<int, Image> {
    throw std::bad_alloc();
  };
  f.canvas->doc()->markAllDirty();
  f.canvas->flush();
  EXPECT_EQ(f.canvas->doc()->dirtyTiles(), (std::set<int>{0}));
}

// Resizing the document reaches the canvas without a flush or a new showSession: 600 columns need
// three tiles. The canvas has to stop listening when it shows another picture and when it is
// destroyed.
TEST(CanvasSessionTest, AGridChangeRebuildsTheTilesOfTheShownPictureOnly) {
  CanvasFixture f;
  DocSessionPtr first = pictureSession(100, 100);
  f.canvas->showSession(first);
  first->doc()->resizeCanvas(600, 100, 0, 0);
  EXPECT_EQ(f.canvas->tileLayers().size(), 3u);

  // Once another picture is shown, the first one's grid is none of the canvas's business.
  f.canvas->showSession(pictureSession(50, 50));
  f.renderer.take();
  first->doc()->resizeCanvas(1000, 1000, 0, 0);
  EXPECT_EQ(f.canvas->tileLayers().size(), 1u);
  EXPECT_TRUE(f.renderer.calls.empty());

  // And a canvas that is gone is not called.
  DocSessionPtr second = f.canvas->session();
  f.canvas.reset();
  second->doc()->resizeCanvas(70, 70, 0, 0);
  EXPECT_TRUE(f.renderer.calls.empty());
}

// A drag belongs to the widget and not to the session, so the canvas stays busy after clear until
// the drag itself ends. The model's reference must report the same state as the widget.
TEST(CanvasSessionTest, ClearDropsTheSessionButNotTheDrag) {
  CanvasFixture f;
  f.canvas->showSession(pictureSession(64, 64));
  CanvasWidgetTestAccess::drag(*f.canvas) = drag::Pan{};
  f.canvas->clear();
  EXPECT_EQ(f.canvas->doc(), nullptr);
  EXPECT_TRUE(f.canvas->tileLayers().empty());
  EXPECT_TRUE(f.canvas->isBusy());
  EXPECT_TRUE(f.model.canvas()->isBusy());
  CanvasWidgetTestAccess::drag(*f.canvas) = drag::None{};
  EXPECT_FALSE(f.model.canvas()->isBusy());
}

// The model does not own the canvas. Its reference turns null when the widget is destroyed, so
// callers have to check it.
TEST(CanvasSessionTest, TheModelsReferenceExpiresWithTheWidget) {
  CanvasFixture f;
  EXPECT_NE(f.model.canvas(), nullptr);
  f.canvas.reset();
  EXPECT_EQ(f.model.canvas(), nullptr);
}

// The fit is put off, with needsFit left set and the zoom at 1, while the view is too narrow. At
// 850 x 650 a margin of 50 comes off both sides, so 800 / 400 and 600 / 300 both give 2.
TEST(CanvasSessionTest, ThePictureIsFittedOnceTheViewIsWideEnough) {
  CanvasFixture f;
  DocSessionPtr session = pictureSession(400, 300);
  f.canvas->resize(0, 650);
  f.canvas->showSession(session);
  EXPECT_TRUE(session->needsFit);
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 1);

  f.canvas->resize(10, 650);
  f.canvas->show();
  testing::settle();
  EXPECT_TRUE(session->needsFit) << "10 points are not wide enough";

  f.canvas->resize(850, 650);
  testing::settle();
  EXPECT_FALSE(session->needsFit);
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 2.0);

  // Once fitted, a new size keeps the zoom.
  f.canvas->resize(500, 400);
  testing::settle();
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 2.0);
}

// Qt holds back the resize event of a hidden widget until it is shown, so showSession has to fit
// from the current size itself.
TEST(CanvasSessionTest, AWidgetThatIsOnlyResizedFitsWhenItShowsTheSession) {
  CanvasFixture f;
  f.canvas->resize(850, 650);
  DocSessionPtr session = pictureSession(400, 300, OmbrelColor::white);
  f.canvas->showSession(session);
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 2.0);
  EXPECT_FALSE(session->needsFit);
  // The live widget shows the white page in its middle, never having been on screen.
  EXPECT_EQ(renderOf(*f.canvas).pixel(425, 325), qRgba(255, 255, 255, 255));
}

// Sizes below 2 are raised to 2, values that are not finite become the default of 10, and there is
// no upper limit.
TEST(CanvasSessionTest, ACheckerSizeFromThePreferences) {
  struct Row {
    double preferred;
    double side;
  };
  const Row rows[] = {{10, 10}, {1, 2}, {-5, 2}, {NAN, 10}, {INFINITY, 10}, {30000, 30000}};
  for (const Row& row : rows) {
    CanvasFixture f;
    f.model.updatePrefs([&](Prefs& prefs) { prefs.checkerSize = row.preferred; });
    EXPECT_DOUBLE_EQ(f.canvas->checkerSize(), row.side) << row.preferred;
  }
  // Without a model: 10.
  CanvasWidget lone;
  lone.showSession(pictureSession(8, 8));
  EXPECT_DOUBLE_EQ(lone.checkerSize(), 10);
}

struct ViewFixture : CanvasFixture {
  DocSessionPtr session = pictureSession(1000, 500);
  ViewFixture() {
    canvas->resize(850, 650);
    canvas->showSession(session);
  }
};

TEST(CanvasViewTest, PointsConvertBothWaysThroughTheZoomAndPan) {
  ViewFixture f;
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 0.8);
  const PointF centre = f.canvas->canvasPoint({425, 325});
  EXPECT_DOUBLE_EQ(centre.x, 500);
  EXPECT_DOUBLE_EQ(centre.y, 250);
  // The top-left pixel lies up and left: y grows downwards in the picture, upwards in the view.
  const PointF corner = f.canvas->viewPoint({0, 0});
  EXPECT_DOUBLE_EQ(corner.x, 425 - 400);
  EXPECT_DOUBLE_EQ(corner.y, 325 + 200);
  f.session->pan = {30, -7};
  const PointF moved = f.canvas->canvasPoint(f.canvas->viewPoint({123.5, 77.25}));
  EXPECT_NEAR(moved.x, 123.5, 1e-9);
  EXPECT_NEAR(moved.y, 77.25, 1e-9);
}

// The pan makes up for the change of zoom. At 0.8 the anchor (100, 600) lies over picture point
// (93.75, -93.75), outside the picture. Zooming to 3 needs a pan of (893.75, -756.25) to keep it
// there. When the zoom is clamped, the pan must be worked out from the clamped value, or the point
// would drift.
TEST(CanvasViewTest, ZoomingKeepsTheAnchoredPointAndClamps) {
  struct Row {
    double wanted;
    double zoom;
  };
  const Row rows[] = {{3, 3}, {100, 64}, {0, 0.01}, {-2, 0.01}, {0.5, 0.5}};
  for (const Row& row : rows) {
    ViewFixture f;
    const PointF anchor{100, 600};
    const PointF under = f.canvas->canvasPoint(anchor);
    f.canvas->setZoom(row.wanted, anchor);
    EXPECT_DOUBLE_EQ(f.canvas->zoom(), row.zoom) << row.wanted;
    const PointF after = f.canvas->canvasPoint(anchor);
    EXPECT_NEAR(after.x, under.x, 1e-9) << row.wanted;
    EXPECT_NEAR(after.y, under.y, 1e-9) << row.wanted;
  }
}

// INFINITY is refused, not clamped to 64 as 100 is. A bad anchor refuses the whole call even with
// a valid zoom, since a NAN that reached the pan would spoil later point conversions.
TEST(CanvasViewTest, AZoomOrAnchorThatIsNotFiniteChangesNothing) {
  ViewFixture f;
  f.canvas->setZoom(3);
  const PointF pan = f.session->pan;
  f.canvas->setZoom(NAN);
  f.canvas->setZoom(INFINITY, PointF{1, 1});
  f.canvas->setZoom(2, PointF{NAN, 5});
  f.canvas->setZoom(2, PointF{5, -INFINITY});
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 3);
  EXPECT_EQ(f.session->pan, pan);
}

TEST(CanvasViewTest, StepsFitAndActualSize) {
  ViewFixture f;
  f.canvas->zoomStep(true);
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 1);
  f.canvas->zoomStep(true, PointF{10, 10});
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 1.5);
  EXPECT_NE(f.session->pan, PointF{});
  // Besides setting the zoom to 1, this drops the pan that the anchored step left behind.
  f.canvas->actualPixels();
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 1);
  EXPECT_EQ(f.session->pan, PointF{});
  f.canvas->zoomStep(false);
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 0.667);
  f.canvas->fit();
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 0.8);

  // Without a session everything is quiet.
  CanvasWidget lone;
  lone.resize(850, 650);
  lone.zoomStep(true);
  lone.fit();
  EXPECT_DOUBLE_EQ(lone.zoom(), 1);
  EXPECT_TRUE(lone.viewTransform().isIdentity());
  // Although the transform is the identity, the conversion gives the origin and not the point
  // passed in.
  EXPECT_EQ(lone.canvasPoint({5, 5}), PointF{});
}

TEST(CanvasViewTest, TheFilterFollowsTheZoom) {
  ViewFixture f;
  f.canvas->setZoom(1.999);
  EXPECT_FALSE(f.canvas->magnifiesNearest());
  f.canvas->setZoom(2);
  EXPECT_TRUE(f.canvas->magnifiesNearest());
  // Without a session the zoom is 1, below the limit of 2, so applying the view has to take back
  // the choice made for the closed picture.
  f.canvas->clear();
  f.canvas->applyViewTransform();
  EXPECT_FALSE(f.canvas->magnifiesNearest());
}

// Panning and zooming change only how the picture is seen, so listeners to changed must not run
// and the tick must stand still. The counters are made after the fixture, which keeps its own
// announcements out of the counts.
TEST(CanvasViewTest, ViewChangesAreAnnouncedWithoutTicking) {
  ViewFixture f;
  SignalCount view(&f.model, &LumatelModel::viewChanged);
  SignalCount changed(&f.model, &LumatelModel::changed);
  const std::int64_t tick = f.model.tick();
  // The pan is written straight into the session, so it is applyViewTransform that announces it. A
  // zoom step may announce more than once, hence the lower bound further down.
  f.session->pan.x += 12;
  f.canvas->applyViewTransform();
  EXPECT_EQ(view.count, 1);
  f.canvas->zoomStep(true);
  EXPECT_GE(view.count, 2);
  EXPECT_EQ(changed.count, 0);
  EXPECT_EQ(f.model.tick(), tick);
}

// The scale is set before the fixture so that the canvas is built under it. Sizes and events come
// in logical pixels, while view points are those divided by the scale.
TEST(CanvasViewTest, ViewPointsAreLogicalPixelsOverTheInterfaceScale) {
  Kit::ScaleScope scope(2);
  CanvasFixture f;
  EXPECT_DOUBLE_EQ(f.canvas->interfaceScale(), 2);
  f.canvas->resize(1700, 1300);
  DocSessionPtr session = pictureSession(400, 300);
  f.canvas->showSession(session);
  // 850 x 650 points: the same fit as at scale 1.
  EXPECT_EQ(f.canvas->viewBounds(), RectF(0, 0, 850, 650));
  EXPECT_DOUBLE_EQ(f.canvas->zoom(), 2.0);
  // The pixel (850, 1300) is halved and flipped against the height of 1300, giving view point
  // (425, 0). The picture's bottom edge is at view y = 25, which at zoom 2 is 12.5 picture pixels
  // further up.
  const auto at = CanvasEventBoundary::viewPoint(QPointF(850, 1300), {2, 1300});
  ASSERT_TRUE(at);
  const PointF under = f.canvas->canvasPoint(*at);
  EXPECT_DOUBLE_EQ(under.x, 200);             // the middle column
  EXPECT_DOUBLE_EQ(under.y, 300 + 25.0 / 2);  // below the picture's bottom edge, in its margin
}

}  // namespace
}  // namespace lumatel
