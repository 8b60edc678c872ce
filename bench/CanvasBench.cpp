// The canvas on Qt's offscreen platform, showing a 6000 x 4000 picture of ten photo-like
// pixel layers (some blended in multiply, screen, overlay or soft light, some at partial
// opacity), in canvases of 1280 x 800 and 2560 x 1440:
//
// - a repaint after a pan event, at zoom 0.05, fit, 0.5, 1, 1.5, 2, 8 and 32: the canvas
//   (page shadow, tiles, and the checkerboard where a tile is not opaque) through
//   QWidget::render, beside one bare QPainter::drawImage of the same visible area from one
//   24-megapixel image of the composite into the same target, with the same transform and
//   filter; and the same at the fit, 100 % and 8 with the opaque bottom layer hidden, so that
//   the checkerboard lies under the whole picture;
// - flushes of 1, 4 and 16 dirty tiles, fitted and at 100 %: the renderer's tile images alone,
//   and the canvas's share alone (the renderer answering with images made before: the copy
//   into the display images and the repaint of the area, through the offscreen window);
// - the memory the canvas holds for the picture.
//
// Qt's raster engine spreads tall fills over its own thread pool, the same for the canvas and
// for the bare draw; the renderer and the canvas's copy run on every core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "app/canvas/CanvasWidget.h"
#include "app/canvas/ViewGeometry.h"
#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/CanvasBenchPicture.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

constexpr std::array<QSize, 2> kCanvasSizes{QSize(1280, 800), QSize(2560, 1440)};
// 0 stands for the fit.
constexpr std::array<double, 8> kZooms{0.05, 0, 0.5, 1, 1.5, 2, 8, 32};

// One canvas per size, use and picture, showing it in a session of its own.
CanvasWidget& canvasOf(std::size_t size, bool shown, bool translucent = false) {
  static std::map<std::tuple<std::size_t, bool, bool>, std::unique_ptr<CanvasWidget>> canvases;
  std::unique_ptr<CanvasWidget>& canvas = canvases[{size, shown, translucent}];
  if (!canvas) {
    const bench::CanvasPicture& p = bench::canvasPicture(translucent);
    canvas = std::make_unique<CanvasWidget>();
    canvas->resize(kCanvasSizes[size]);
    canvas->showSession(std::make_shared<DocSession>(p.document, "Picture", std::nullopt));
    if (shown) {
      canvas->show();
      QCoreApplication::processEvents();
    }
  }
  return *canvas;
}

void place(CanvasWidget& canvas, double zoom) {
  canvas.session()->pan = {};
  if (zoom == 0) {
    canvas.fit();
  } else {
    canvas.session()->zoom = zoom;
    canvas.applyViewTransform();
  }
}

void label(benchmark::State& state, std::size_t size, double zoom, bool translucent) {
  const QSize s = kCanvasSizes[size];
  char zoomText[16];
  std::snprintf(zoomText, sizeof zoomText, "%g", zoom);
  state.SetLabel(std::to_string(s.width()) + "x" + std::to_string(s.height()) + " zoom " +
                 (zoom == 0 ? std::string("fit") : std::string(zoomText)) +
                 (translucent ? " translucent" : ""));
}

// Every zoom on the opaque picture; the fit, 100 % and 8 on the translucent one.
void repaintArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"canvas", "zoom", "translucent"})->Unit(benchmark::kMillisecond)->UseRealTime();
  for (std::int64_t s = 0; s < static_cast<std::int64_t>(kCanvasSizes.size()); ++s) {
    for (std::int64_t z = 0; z < static_cast<std::int64_t>(kZooms.size()); ++z) {
      b->Args({s, z, 0});
    }
    for (std::int64_t z : {1, 3, 6}) b->Args({s, z, 1});
  }
}

// A pan of half a point back and forth, then the whole canvas painted.
void BM_CanvasRepaintAfterPan(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const double zoom = kZooms[static_cast<std::size_t>(state.range(1))];
  const bool translucent = state.range(2) != 0;
  CanvasWidget& canvas = canvasOf(size, false, translucent);
  place(canvas, zoom);
  QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  double step = 0.5;
  for (auto _ : state) {
    canvas.session()->pan.x += step;
    step = -step;
    canvas.applyViewTransform();
    canvas.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(target.constBits());
  }
  label(state, size, zoom, translucent);
}
BENCHMARK(BM_CanvasRepaintAfterPan)->Apply(repaintArguments);

// The same pans, the visible part of the composite drawn once through the same transform.
void BM_BareDrawImageAfterPan(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const double zoom = kZooms[static_cast<std::size_t>(state.range(1))];
  const bool translucent = state.range(2) != 0;
  CanvasWidget& canvas = canvasOf(size, false, translucent);
  place(canvas, zoom);
  const bench::CanvasPicture& p = bench::canvasPicture(translucent);
  const double z = canvas.zoom();
  const QSize view = canvas.size();
  QImage target(view, QImage::Format_ARGB32_Premultiplied);
  double pan = 0, step = 0.5;
  for (auto _ : state) {
    pan += step;
    step = -step;
    const QRectF whole(view.width() / 2.0 + pan - p.composite.width() * z / 2,
                       view.height() / 2.0 - p.composite.height() * z / 2, p.composite.width() * z,
                       p.composite.height() * z);
    const QRectF shown = whole.intersected(QRectF(target.rect()));
    const QRectF source((shown.left() - whole.left()) / z, (shown.top() - whole.top()) / z,
                        shown.width() / z, shown.height() / z);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !ViewGeometry::magnifiesNearest(z));
    painter.drawImage(shown, p.composite, source);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  label(state, size, zoom, translucent);
}
BENCHMARK(BM_BareDrawImageAfterPan)->Apply(repaintArguments);

// A block of 1, 4 or 16 tiles in the middle of the picture.
std::vector<int> middleTiles(int count) {
  const TileGrid& grid = bench::canvasPicture().document->grid();
  const int side = count == 1 ? 1 : count == 4 ? 2 : 4;
  const int col0 = grid.cols() / 2 - side / 2, row0 = grid.rows() / 2 - side / 2;
  std::vector<int> tiles;
  for (int row = row0; row < row0 + side; ++row) {
    for (int col = col0; col < col0 + side; ++col) tiles.push_back(row * grid.cols() + col);
  }
  return tiles;
}

void flushArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"tiles", "zoom"})->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int tiles : {1, 4, 16}) {
    for (int zoom : {0, 1}) b->Args({tiles, zoom});
  }
}

// Counts the canvas's paint events.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The renderer's share: the listed tiles composited from the ten layers.
void BM_FlushRendererShare(benchmark::State& state) {
  const std::vector<int> tiles = middleTiles(static_cast<int>(state.range(0)));
  const LumatelDocument& document = *bench::canvasPicture().document;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LumatelRenderer::tileImages(document, tiles));
  }
}
BENCHMARK(BM_FlushRendererShare)->Apply(flushArguments);

// The canvas's share: the tiles taken, their images copied into the display images and the
// area they cover repainted in the offscreen window.
void BM_FlushCanvasShare(benchmark::State& state) {
  const std::vector<int> tiles = middleTiles(static_cast<int>(state.range(0)));
  CanvasWidget& canvas = canvasOf(0, true);
  place(canvas, state.range(1) == 0 ? 0 : 1);
  QCoreApplication::processEvents();
  LumatelDocument& document = *bench::canvasPicture().document;
  const std::map<int, Image> images = LumatelRenderer::tileImages(document, tiles);
  canvas.setTileRenderer(
      [&images](const LumatelDocument&, std::span<const int>) { return images; });
  PaintCounter counter;
  canvas.installEventFilter(&counter);
  for (auto _ : state) {
    document.markDirty(tiles);
    canvas.flush();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  canvas.removeEventFilter(&counter);
  canvas.setTileRenderer([](const LumatelDocument& d, std::span<const int> t) {
    return LumatelRenderer::tileImages(d, t);
  });
  if (counter.paints < state.iterations()) state.SkipWithError("the flushes were not painted");
  state.SetLabel(state.range(1) == 0 ? "fit" : "100 %");
}
BENCHMARK(BM_FlushCanvasShare)->Apply(flushArguments);

// The memory the canvas holds for the picture, beside the picture's own pixel bytes.
void BM_CanvasCacheMemory(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  CanvasWidget& canvas = canvasOf(size, false);
  place(canvas, 0);
  QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) canvas.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
  const double pictureBytes = 6000.0 * 4000.0 * 4;
  state.counters["cache_MB"] = static_cast<double>(canvas.cacheBytes()) / (1 << 20);
  state.counters["of_picture"] = static_cast<double>(canvas.cacheBytes()) / pictureBytes;
  label(state, size, 0, false);
}
BENCHMARK(BM_CanvasCacheMemory)->ArgName("canvas")->Arg(0)->Arg(1)->Iterations(1);

}  // namespace
}  // namespace lumatel
