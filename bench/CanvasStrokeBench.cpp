// Strokes and transform drags on the canvas, on Qt's offscreen platform: a 1280 x 800 canvas
// showing the 6000 x 4000 picture of ten layers, fitted or at 100 %.
//
// - A 200-event stroke of the default brush on a pixel layer, by mouse events or pen events
//   sent to the canvas, one per turn of the event loop or in bursts of 8, with or without a
//   selection of about 100,000 outline runs showing. Each event's latency runs from just before
//   it is sent to the end of the paint that shows its dabs (the turn's flush: the renderer's
//   tiles, then the canvas painted in the offscreen window); p50, p95 and max over every move
//   of the runs are the counters, with the slowest press (to its first dab) and release.
// - In the same run: `add` alone for the same 200 points (the brush engine's share), and the
//   reference, a bare QPainter::drawImage of the visible area from one image of the composite
//   with the same transform and filter.
// - A free-transform drag of a full 24 MP layer: events handled per second when they come in
//   bursts of 8 (one preview per turn), the latency from an event to the paint of its preview,
//   and one preview rendering alone.
//
// The renderer and the transform's rendering run on every core; Qt's drawImage on its own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTabletEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchApplication.h"
#include "bench/CanvasBenchPicture.h"
#include "bench/CanvasBenchScene.h"
#include "engine/document/LumatelBrushStroke.h"
#include "engine/paint/Selection.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

using Clock = std::chrono::steady_clock;

using bench::kCanvasSize;
constexpr int kStrokeEvents = 200;

// Squares of 15 pixels every 31 on both axes: about 100,000 runs of outline on 6000 x 4000.
SelectionPtr gridSelection() {
  const LumatelDocument& document = *bench::canvasPicture().document;
  Path squares;
  for (int y = 8; y + 15 < document.height(); y += 31) {
    for (int x = 8; x + 15 < document.width(); x += 31) squares.addRect(RectF(x, y, 15, 15));
  }
  return Selection::make(squares, SelectionOp::replace, nullptr, document.width(),
                         document.height(), false);
}

const SelectionPtr& selection() {
  static const SelectionPtr made = gridSelection();
  return made;
}

// The picture's layers plus an empty pixel layer on top for the strokes, with a history of its
// own.
struct StrokePicture {
  std::shared_ptr<LumatelDocument> document;
  Uuid paintLayer;
  Uuid topPicture;
};

StrokePicture strokePicture() {
  const LumatelDocument& picture = *bench::canvasPicture().document;
  StrokePicture made;
  made.document = std::make_shared<LumatelDocument>(picture.width(), picture.height(), 300,
                                                    picture.layers(), std::nullopt);
  made.topPicture = made.document->layers().back().id;
  made.paintLayer = made.document->addPixelLayer("Strokes");
  made.document->resetHistory();
  return made;
}

// The canvas showing that picture, fitted.
struct Scene : bench::CanvasScene {
  Uuid paintLayer;
  Uuid topPicture;
  QPointingDevice stylus{"bench stylus",
                         4715,
                         QInputDevice::DeviceType::Stylus,
                         QPointingDevice::PointerType::Pen,
                         QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                         1,
                         2};

  Scene() : Scene(strokePicture()) {}
  explicit Scene(StrokePicture picture)
      : CanvasScene(std::move(picture.document)),
        paintLayer(picture.paintLayer),
        topPicture(picture.topPicture) {}
  void setView(bool actualPixels) {
    if (actualPixels) {
      canvas->actualPixels();
    } else {
      canvas->fit();
    }
    turn();
  }
  void show(const SelectionPtr& shown) {
    document().setSelection(shown);
    canvas->updateOverlay();
    turn();
  }
  // The widget's logical pixel of the stroke's i-th point: a wave across the middle of the
  // view, 3 points apart.
  QPointF strokePoint(int i) const {
    const double x = kCanvasSize.width() * 0.5 - 300 + 3.0 * i;
    const double y = kCanvasSize.height() * 0.5 + 40 * std::sin(i * 0.05);
    return {x, y};
  }
  void send(QEvent::Type type, QPointF at, bool tablet) {
    if (tablet) {
      const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons buttons =
          type == QEvent::TabletRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
      QTabletEvent event(type, &stylus, at, canvas->mapToGlobal(at), 0.8, 0, 0, 0, 0, 0,
                         Qt::NoModifier, button, buttons);
      QApplication::sendEvent(canvas.get(), &event);
      return;
    }
    sendMouse(type, at);
  }
};

Scene& scene() {
  static Scene* made = [] {
    bench::ensureApplication();
    return new Scene;
  }();
  return *made;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::min(values.size() - 1, index == 0 ? 0 : index - 1)];
}

void latencyCounters(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p95_ms"] = percentile(ms, 0.95);
  state.counters["max_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

double millisecondsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The stroke's picture state goes away after each run, outside the timing.
void undoStroke(Scene& s) {
  s.document().undo();
  s.document().markAllDirty();
  s.canvas->flush();
  s.turn();
}

// Arguments: input (0 mouse, 1 pen), burst (1 or 8), view (0 fit, 1 100 %), selection (0, 1).
// Every event is timed from just before it is sent to the end of the paint that shows it: the
// press to its first dab, each move to the turn that paints it, the release to its paint.
void BM_StrokeLatency(benchmark::State& state) {
  Scene& s = scene();
  const bool tablet = state.range(0) != 0;
  const auto burst = static_cast<int>(state.range(1));
  s.setView(state.range(2) != 0);
  s.show(state.range(3) != 0 ? selection() : nullptr);
  s.model->setTool(Tool::brush);
  s.document().setActiveID(s.paintLayer);
  const QEvent::Type press = tablet ? QEvent::TabletPress : QEvent::MouseButtonPress;
  const QEvent::Type move = tablet ? QEvent::TabletMove : QEvent::MouseMove;
  const QEvent::Type release = tablet ? QEvent::TabletRelease : QEvent::MouseButtonRelease;
  std::vector<double> moves, presses, releases;
  for (auto _ : state) {
    Clock::time_point sent = Clock::now();
    s.send(press, s.strokePoint(0), tablet);
    s.turn();
    presses.push_back(millisecondsSince(sent, Clock::now()));
    std::vector<Clock::time_point> pending;
    for (int i = 1; i <= kStrokeEvents; ++i) {
      pending.push_back(Clock::now());
      s.send(move, s.strokePoint(i), tablet);
      if (i % burst != 0 && i != kStrokeEvents) continue;
      s.turn();
      const Clock::time_point painted = Clock::now();
      for (const Clock::time_point at : pending) moves.push_back(millisecondsSince(at, painted));
      pending.clear();
    }
    sent = Clock::now();
    s.send(release, s.strokePoint(kStrokeEvents), tablet);
    s.turn();
    releases.push_back(millisecondsSince(sent, Clock::now()));
    state.PauseTiming();
    undoStroke(s);
    state.ResumeTiming();
  }
  latencyCounters(state, moves);
  state.counters["press_max_ms"] = *std::max_element(presses.begin(), presses.end());
  state.counters["release_max_ms"] = *std::max_element(releases.begin(), releases.end());
  state.SetLabel(std::string(tablet ? "pen" : "mouse") + ", burst " + std::to_string(burst) +
                 (state.range(2) != 0 ? ", 100 %" : ", fit") +
                 (state.range(3) != 0 ? ", 100k-run selection" : ""));
  s.show(nullptr);
  s.setView(false);
}
BENCHMARK(BM_StrokeLatency)
    ->ArgNames({"pen", "burst", "100%", "sel"})
    ->ArgsProduct({{0, 1}, {1, 8}, {0, 1}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The brush engine's share: the same 200 points added to a stroke on the same layer, per add.
void BM_StrokeAddAlone(benchmark::State& state) {
  Scene& s = scene();
  s.setView(state.range(0) != 0);
  const BrushSettings brush = s.model->brushes().at("brush");
  std::vector<double> per;
  for (auto _ : state) {
    auto stroke = LumatelBrushStroke::create(s.session->doc(), s.paintLayer, false, brush,
                                             OmbrelColor{1, 0, 0, 1}, 1);
    for (int i = 0; i <= kStrokeEvents; ++i) {
      const QPointF logical = s.strokePoint(i);
      const PointF view{logical.x() / s.canvas->interfaceScale(),
                        (kCanvasSize.height() - logical.y()) / s.canvas->interfaceScale()};
      const Clock::time_point start = Clock::now();
      const PointF at = s.canvas->canvasPoint(view);
      stroke->add(StrokePoint{at.x, at.y, 0.8, 0, 0, i * 0.008});
      per.push_back(millisecondsSince(start, Clock::now()));
    }
    state.PauseTiming();
    stroke->end();
    s.document().revertToLastCommit();
    s.document().takeDirtyTiles();
    state.ResumeTiming();
  }
  latencyCounters(state, per);
  s.document().markAllDirty();
  s.canvas->flush();
  state.SetLabel(state.range(0) != 0 ? "200 adds, 100 %" : "200 adds, fit");
}
BENCHMARK(BM_StrokeAddAlone)
    ->ArgName("100%")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The reference: the visible area drawn once from one image of the composite.
void BM_BareDrawImage(benchmark::State& state) {
  Scene& s = scene();
  s.setView(state.range(0) != 0);
  const QImage& composite = bench::canvasPicture().composite;
  const PointF a = s.canvas->viewPoint({0, 0});
  const double k = s.canvas->interfaceScale();
  const double z = s.canvas->zoom() * k;
  QImage target(kCanvasSize, QImage::Format_ARGB32_Premultiplied);
  const QRectF view(QPointF(0, 0), QSizeF(kCanvasSize));
  for (auto _ : state) {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !s.canvas->magnifiesNearest());
    // The picture's top left corner in logical pixels.
    painter.setTransform(QTransform(z, 0, 0, z, a.x * k, kCanvasSize.height() - a.y * k));
    const QRectF source = painter.transform().inverted().mapRect(view).intersected(
        QRectF(QPointF(0, 0), QSizeF(composite.size())));
    painter.drawImage(source, composite, source);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetLabel(state.range(0) != 0 ? "100 %" : "fit");
  s.setView(false);
}
BENCHMARK(BM_BareDrawImage)
    ->ArgName("100%")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- A free transform of the full top layer ----

struct LiftedScene {
  Scene& s;
  explicit LiftedScene(Scene& scene) : s(scene) {
    s.setView(false);
    s.show(nullptr);
    s.document().setActiveID(s.topPicture);
    s.model->beginTransform(TransformMode::free);
    s.turn();
  }
  ~LiftedScene() {
    s.model->cancelTransform();
    s.document().setActiveID(s.paintLayer);
    s.turn();
  }
  // The middle of the view, inside the layer: a press there drags the whole layer.
  QPointF middle() const { return {kCanvasSize.width() * 0.5, kCanvasSize.height() * 0.5}; }
};

// Arguments: burst (1 or 8). Events handled per second, and each event's latency to the paint
// of its preview.
void BM_TransformDrag(benchmark::State& state) {
  Scene& s = scene();
  LiftedScene lifted(s);
  const auto burst = static_cast<int>(state.range(0));
  std::vector<double> latencies;
  std::int64_t events = 0;
  for (auto _ : state) {
    s.send(QEvent::MouseButtonPress, lifted.middle(), false);
    std::vector<Clock::time_point> delivered;
    for (int i = 1; i <= 48; ++i) {
      s.send(QEvent::MouseMove, lifted.middle() + QPointF(i * 2.0, i * 0.5), false);
      delivered.push_back(Clock::now());
      ++events;
      if (i % burst != 0) continue;
      s.turn();
      const Clock::time_point painted = Clock::now();
      for (const Clock::time_point at : delivered)
        latencies.push_back(millisecondsSince(at, painted));
      delivered.clear();
    }
    s.send(QEvent::MouseButtonRelease, lifted.middle() + QPointF(96, 24), false);
    s.turn();
  }
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
  latencyCounters(state, latencies);
  state.SetLabel("24 MP layer, burst " + std::to_string(burst));
}
BENCHMARK(BM_TransformDrag)
    ->ArgName("burst")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One preview of the moved layer alone: what each event would cost if it drew its own.
void BM_PreviewTransformAlone(benchmark::State& state) {
  Scene& s = scene();
  LiftedScene lifted(s);
  const std::shared_ptr<TransformSession> transform = s.model->transform();
  double dx = 0;
  for (auto _ : state) {
    dx += 1;
    transform->setAffine(AffineTransform::translation(dx, 0));
    s.document().previewTransform(*transform);
    s.document().takeDirtyTiles();
  }
  state.SetLabel("24 MP layer");
}
BENCHMARK(BM_PreviewTransformAlone)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
