// The canvas's overlay on Qt's offscreen platform: a 1280 x 800 canvas showing the 6000 x 4000
// picture of ten layers, fitted, with a selection whose outline holds about 10,000, 100,000 or
// 1,000,000 runs along pixel borders (small blocks of random sizes spread over the whole
// picture, four runs each):
//
// - an ants frame: the area the ants' timer repaints (the outline's bounds: picture and overlay
//   together), beside the same area without a selection; and the ants' own pass alone, beside
//   the reference: the two plain QPainter strokes of the same outline through the same
//   transform into the same image, white and then black with a 4/4 dash (single-threaded, as
//   Qt strokes);
// - an overlay rebuild for a new selection, and the first frame after it (which rasterises the
//   ants);
// - a flush of 4 tiles in the middle, with and without the selection (the renderer answering
//   with images made before, as in the canvas benchmark);
// - a pan event (half a point, then the whole canvas painted) and a zoom step (one preset in or
//   out, alternately, then the whole canvas painted), with and without the selection;
// - a brush press to its first dab on screen and its release, and a move press and release on a
//   full-canvas layer with its ghostImage alone; each event a Qt mouse event, timed from just
//   before it is sent to the end of its paint.
//
// The ants' rasterising and the renderer run on every core.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/canvas/GhostImage.h"
#include "app/canvas/MarchingAnts.h"
#include "bench/BenchApplication.h"
#include "bench/CanvasBenchPicture.h"
#include "bench/CanvasBenchScene.h"
#include "engine/core/SeededRandom.h"
#include "engine/paint/CoverageMask.h"
#include "engine/tools/SelectionOutline.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

using bench::kCanvasSize;

// Block spacings that give about 10,000, 100,000 and 1,000,000 runs on 6000 x 4000.
constexpr std::array<int, 3> kSpacings{98, 31, 10};

// One block of 2 ... spacing - 1 pixels square at a random place in each cell of a grid.
SelectionPtr blockSelection(int spacing) {
  const LumatelDocument& document = *bench::canvasPicture().document;
  const int w = document.width(), h = document.height();
  CoverageMask mask(w, h);
  SeededRandom random(static_cast<std::uint64_t>(spacing));
  for (int top = 0; top + spacing <= h; top += spacing) {
    for (int left = 0; left + spacing <= w; left += spacing) {
      const int side =
          2 + static_cast<int>(random.next() % static_cast<std::uint64_t>(spacing - 3));
      const int free = spacing - side - 1;
      const int x = left + 1 + static_cast<int>(random.next() % static_cast<std::uint64_t>(free));
      const int y = top + 1 + static_cast<int>(random.next() % static_cast<std::uint64_t>(free));
      for (int row = y; row < y + side; ++row) std::memset(mask.row(row) + x, 255, side);
    }
  }
  const auto runs = outlineRuns(mask.data(), w, h, IRect{0, 0, w, h}, std::size_t{1} << 24);
  return std::make_shared<const Selection>(std::move(mask), outlinePath(*runs));
}

// Two selections of each outline, for the rebuild to alternate between.
const SelectionPtr& selectionOf(std::size_t outline, int copy = 0) {
  static std::array<std::array<SelectionPtr, 2>, kSpacings.size()> made;
  SelectionPtr& selection = made[outline][static_cast<std::size_t>(copy)];
  if (!selection) selection = blockSelection(kSpacings[outline]);
  return selection;
}

std::size_t runsOf(const SelectionPtr& selection) {
  return static_cast<std::size_t>(toQPainterPath(selection->outline()).elementCount() / 2);
}

// The canvas showing the picture, fitted.
struct Scene : bench::CanvasScene {
  Scene() : CanvasScene(historyReset(bench::canvasPicture().document)) {}
  // The presses go back to this state after each run.
  static std::shared_ptr<LumatelDocument> historyReset(std::shared_ptr<LumatelDocument> document) {
    document->resetHistory();
    return document;
  }
  // The selection shown, or none.
  void select(const SelectionPtr& selection) {
    document().setSelection(selection);
    canvas->updateOverlay();
    // The first frame rasterises the ants; the benchmarks time the frames after it.
    render(canvas->rect());
  }
  void render(const QRect& area) {
    canvas->render(&target, area.topLeft(), QRegion(area), QWidget::DrawChildren);
    benchmark::DoNotOptimize(target.constBits());
  }
  // The picture's rectangle in logical pixels: the outline's bounds, near enough.
  QRect pictureArea() const {
    const PointF a = canvas->viewPoint({0, 0});
    const PointF b =
        canvas->viewPoint({static_cast<double>(bench::canvasPicture().document->width()),
                           static_cast<double>(bench::canvasPicture().document->height())});
    return QRectF(QPointF(a.x, canvas->height() - a.y), QPointF(b.x, canvas->height() - b.y))
        .toAlignedRect()
        .adjusted(-3, -3, 3, 3)
        .intersected(canvas->rect());
  }
  QImage target{kCanvasSize, QImage::Format_ARGB32_Premultiplied};
};

Scene& scene() {
  static Scene* made = [] {
    bench::ensureApplication();
    return new Scene;
  }();
  return *made;
}

void outlineArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"outline", "ants"})->Unit(benchmark::kMillisecond)->UseRealTime();
  for (std::int64_t o = 0; o < static_cast<std::int64_t>(kSpacings.size()); ++o) {
    for (std::int64_t ants : {1, 0}) b->Args({o, ants});
  }
}

void label(benchmark::State& state) {
  const SelectionPtr& selection = selectionOf(static_cast<std::size_t>(state.range(0)));
  std::string text = std::to_string(runsOf(selection)) + " runs";
  if (state.range(1) == 0) text += ", no selection";
  state.SetLabel(text);
}

// Shows the outline of the case (or none) on the fitted picture.
Scene& sceneFor(const benchmark::State& state) {
  Scene& s = scene();
  s.canvas->fit();
  s.select(state.range(1) != 0 ? selectionOf(static_cast<std::size_t>(state.range(0)))
                               : SelectionPtr());
  return s;
}

void BM_AntsFrame(benchmark::State& state) {
  Scene& s = sceneFor(state);
  const QRect area = s.pictureArea();
  double t = 0;
  s.canvas->setAntsClock([&t] { return t; });
  for (auto _ : state) {
    t += 1.0 / 30;
    s.render(area);
  }
  label(state);
}
BENCHMARK(BM_AntsFrame)->Apply(outlineArguments);

// The picture's transform at the fit of the canvas, in logical pixels.
QTransform fitTransform() {
  Scene& s = scene();
  s.canvas->fit();
  const QRect picture = s.pictureArea().adjusted(3, 3, -3, -3);
  const double z = s.canvas->zoom();
  return QTransform(z, 0, 0, z, picture.left(), picture.top());
}

void onlyOutlineArguments(benchmark::internal::Benchmark* b) {
  b->ArgName("outline")->Unit(benchmark::kMillisecond)->UseRealTime();
  for (std::int64_t o = 0; o < static_cast<std::int64_t>(kSpacings.size()); ++o) b->Arg(o);
}

void outlineLabel(benchmark::State& state) {
  state.SetLabel(std::to_string(runsOf(selectionOf(static_cast<std::size_t>(state.range(0))))) +
                 " runs");
}

// The ants' own pass: every covered pixel of the blocks in view coloured and the blocks drawn.
void BM_AntsPass(benchmark::State& state) {
  const QTransform transform = fitTransform();
  const QPainterPath& outline =
      toQPainterPath(selectionOf(static_cast<std::size_t>(state.range(0)))->outline());
  MarchingAnts ants;
  ants.setOutline(outline);
  QImage target(kCanvasSize, QImage::Format_ARGB32_Premultiplied);
  const MarchingAnts::Placement placement{
      QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy())), transform.m11(),
      1};
  double phase = 0;
  {
    QPainter painter(&target);
    ants.paint(painter, placement, phase, target.rect());
  }
  for (auto _ : state) {
    phase = std::fmod(phase + 8.0 / 18, 8);
    QPainter painter(&target);
    ants.paint(painter, placement, phase, target.rect());
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  outlineLabel(state);
}
BENCHMARK(BM_AntsPass)->Apply(onlyOutlineArguments);

// The reference: the same outline stroked by QPainter, white, then black dashed 4/4.
void BM_QPainterAntsStrokes(benchmark::State& state) {
  const QTransform transform = fitTransform();
  const QPainterPath outline = transform.map(
      toQPainterPath(selectionOf(static_cast<std::size_t>(state.range(0)))->outline()));
  QImage target(kCanvasSize, QImage::Format_ARGB32_Premultiplied);
  QPen white(Qt::white, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  QPen black(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  black.setDashPattern({4, 4});
  double phase = 0;
  for (auto _ : state) {
    phase = std::fmod(phase + 8.0 / 18, 8);
    black.setDashOffset(phase);
    QPainter painter(&target);
    painter.strokePath(outline, white);
    painter.strokePath(outline, black);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  outlineLabel(state);
}
BENCHMARK(BM_QPainterAntsStrokes)->Apply(onlyOutlineArguments);

// A new selection of the same outline: the overlay rebuilt (the outline cut into segments and
// sorted into cells), alone and with the first frame after it, which rasterises the ants.
void BM_OverlayRebuild(benchmark::State& state) {
  Scene& s = scene();
  s.canvas->fit();
  const auto outline = static_cast<std::size_t>(state.range(0));
  const bool withFrame = state.range(1) != 0;
  const QRect area = s.pictureArea();
  // Both made before the timing.
  selectionOf(outline, 0);
  selectionOf(outline, 1);
  int copy = 0;
  for (auto _ : state) {
    copy = 1 - copy;
    s.document().setSelection(selectionOf(outline, copy));
    s.canvas->updateOverlay();
    if (withFrame) s.render(area);
  }
  state.SetLabel(std::to_string(runsOf(selectionOf(outline))) + " runs" +
                 (withFrame ? ", with the first frame" : ""));
}
BENCHMARK(BM_OverlayRebuild)
    ->ArgNames({"outline", "frame"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 4 tiles in the middle flushed and their area repainted in the offscreen window.
void BM_FourTileFlush(benchmark::State& state) {
  Scene& s = sceneFor(state);
  LumatelDocument& document = s.document();
  const TileGrid& grid = document.grid();
  const int col = grid.cols() / 2 - 1, row = grid.rows() / 2 - 1;
  const std::vector<int> tiles{row * grid.cols() + col, row * grid.cols() + col + 1,
                               (row + 1) * grid.cols() + col, (row + 1) * grid.cols() + col + 1};
  const std::map<int, Image> images = LumatelRenderer::tileImages(document, tiles);
  s.canvas->setTileRenderer(
      [&images](const LumatelDocument&, std::span<const int>) { return images; });
  QCoreApplication::processEvents();
  for (auto _ : state) {
    document.markDirty(tiles);
    s.canvas->flush();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  s.canvas->setTileRenderer([](const LumatelDocument& d, std::span<const int> t) {
    return LumatelRenderer::tileImages(d, t);
  });
  label(state);
}
BENCHMARK(BM_FourTileFlush)->Apply(outlineArguments);

void BM_PanEvent(benchmark::State& state) {
  Scene& s = sceneFor(state);
  double step = 0.5;
  for (auto _ : state) {
    s.session->pan.x += step;
    step = -step;
    s.canvas->applyViewTransform();
    s.render(s.canvas->rect());
  }
  label(state);
}
BENCHMARK(BM_PanEvent)->Apply(outlineArguments);

// From the fit one preset in, then back out, each step painted.
void BM_ZoomStep(benchmark::State& state) {
  Scene& s = sceneFor(state);
  bool in = true;
  for (auto _ : state) {
    s.canvas->zoomStep(in);
    in = !in;
    s.render(s.canvas->rect());
  }
  s.canvas->fit();
  label(state);
}
BENCHMARK(BM_ZoomStep)->Apply(outlineArguments);

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

// A press and its release at one logical pixel of the widget, each sent as a Qt mouse event and
// timed from just before it is sent to the end of the paint it causes. The row's time is the
// press's; the counters give p50 and p95 of the presses and the releases and of the two
// together. After each release the document goes back to the state before the press (an undo
// of the step it committed, if any), outside the timing.
void timePresses(benchmark::State& state, Scene& s, QPointF at) {
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  std::vector<double> presses, releases, both;
  for (auto _ : state) {
    const std::size_t steps = s.document().history().size();
    Clock::time_point sent = Clock::now();
    s.sendMouse(QEvent::MouseButtonPress, at);
    s.turn();
    const double press = since(sent);
    sent = Clock::now();
    s.sendMouse(QEvent::MouseButtonRelease, at);
    s.turn();
    const double release = since(sent);
    state.SetIterationTime(press / 1e3);
    presses.push_back(press);
    releases.push_back(release);
    both.push_back(press + release);
    state.PauseTiming();
    if (s.document().history().size() > steps) s.document().undo();
    s.document().markAllDirty();
    s.canvas->flush();
    s.turn();
    state.ResumeTiming();
  }
  for (const auto& [name, values] :
       {std::pair{"press", &presses}, std::pair{"release", &releases}, std::pair{"both", &both}}) {
    state.counters[std::string(name) + "_p50_ms"] = percentile(*values, 0.5);
    state.counters[std::string(name) + "_p95_ms"] = percentile(*values, 0.95);
  }
}

// A brush press in the middle at the fit and at 100 %: the stroke made, its first dab laid,
// flushed and painted; then its release, which commits the stroke.
void BM_BrushPressToFirstDab(benchmark::State& state) {
  Scene& s = scene();
  s.select(nullptr);
  if (state.range(0) == 0) {
    s.canvas->fit();
  } else {
    s.canvas->actualPixels();
  }
  s.model->setTool(Tool::brush);
  QCoreApplication::processEvents();
  timePresses(state, s, QPointF(s.canvas->width() / 2.0, s.canvas->height() / 2.0));
  s.model->setTool(Tool::move);
  s.canvas->fit();
  state.SetLabel(state.range(0) == 0 ? "fit" : "100 %");
}
BENCHMARK(BM_BrushPressToFirstDab)
    ->ArgName("zoom")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The top layer covers the whole picture.
const LumatelLayer& topLayer() { return scene().document().layers().back(); }

void BM_GhostImage(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) benchmark::DoNotOptimize(ghostImage(topLayer(), s.document()));
}
BENCHMARK(BM_GhostImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole press: the ghost made, the layer hidden and every tile redrawn without it; the
// release without a move puts the layer back.
void BM_MovePress(benchmark::State& state) {
  Scene& s = scene();
  s.select(nullptr);
  s.canvas->fit();
  s.document().setActiveID(topLayer().id);
  s.model->setTool(Tool::move);
  timePresses(state, s, s.widgetPoint({100, 100}));
}
BENCHMARK(BM_MovePress)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace lumatel
