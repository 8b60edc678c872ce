// The brush engine on a 6000 x 4000 layer: whole strokes along a fixed 200-point polyline for
// round brushes of several sizes and both edges and for the textured, spray, smudge and blur
// kinds, the cost of one live stroke point, and libmypaint painting the same polyline with a
// comparable round brush.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/OmbrelDocument.h"
#include "platform/dispatch/ConcurrentPerform.h"

#if LUMATEL_HAVE_MYPAINT
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#endif

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;

// 200 points left to right across the canvas, swinging up and down: segments of 30 to 380 px.
const std::vector<StrokePoint>& polyline() {
  static const std::vector<StrokePoint> points = [] {
    std::vector<StrokePoint> out;
    for (int i = 0; i < 200; ++i) {
      const double t = i / 199.0;
      out.emplace_back(300 + 5400 * t, 2000 + 1500 * std::sin(i * 0.25), 1, 0, 0, i * 0.008);
    }
    return out;
  }();
  return points;
}

// One opaque photo-like layer, painted over by every stroke: each stroke freezes its tiles and
// copies the ones it writes, as on a layer whose history holds it.
OmbrelDocument& canvas() {
  static const std::unique_ptr<OmbrelDocument> document = [] {
    auto made = std::make_unique<OmbrelDocument>(kWidth, kHeight);
    made->activeLayer().load(bench::photoLikePicture());
    return made;
  }();
  return *document;
}

BrushSettings roundBrush(double size, double hardness) {
  BrushSettings brush("Bench", "Bench", BrushKind::paint, std::nullopt);
  brush.size = size;
  brush.hardness = hardness;
  brush.spacing = 0.1;
  brush.pressureSize = false;
  return brush;
}

// Dabs per second and the pixels of each dab's size x size square per second.
void setRates(benchmark::State& state, double dabs, double size) {
  state.counters["dabs/s"] = benchmark::Counter(dabs, benchmark::Counter::kIsRate);
  state.counters["Mpx/s"] =
      benchmark::Counter(dabs * size * size / 1e6, benchmark::Counter::kIsRate);
  state.counters["dabs/stroke"] = dabs / static_cast<double>(state.iterations());
}

void timeStrokes(benchmark::State& state, const BrushSettings& brush) {
  OmbrelDocument& document = canvas();
  const LayerPtr layer = document.layers()[0];
  double dabs = 0;
  for (auto _ : state) {
    BrushStroke stroke(document, layer, brush, OmbrelColor(0.8, 0.2, 0.1, 1), 7);
    for (const StrokePoint& point : polyline()) stroke.add(point);
    stroke.end();
    dabs += stroke.dabCount();
    benchmark::DoNotOptimize(stroke.dirty());
  }
  setRates(state, dabs, brush.size);
}

// Arguments: size, hardness × 100, and 1 to keep the dabs on one thread as libmypaint paints
// (only dabs of 512 x 512 pixels or more spread their tiles over the cores, so the all-core
// rows are those of 1000 px).
void BM_PaintStrokeRound(benchmark::State& state) {
  const std::size_t threads = state.range(2) == 1 ? 1 : maximumConcurrency();
  ConcurrencyLimit limit(threads);
  const bench::BusyThreads busy;
  timeStrokes(state, roundBrush(static_cast<double>(state.range(0)), state.range(1) / 100.0));
  busy.set(state);
}
BENCHMARK(BM_PaintStrokeRound)
    ->ArgsProduct({{8, 60, 300, 1000}, {0, 50, 100}, {1}})
    ->ArgsProduct({{1000}, {0, 50, 100}, {0}})
    ->ArgNames({"size", "hardness%", "single"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PaintStrokeKind(benchmark::State& state, BrushKind kind,
                        std::function<void(BrushSettings&)> tweak) {
  BrushSettings brush = roundBrush(static_cast<double>(state.range(0)), 0.5);
  brush.kind = kind;
  tweak(brush);
  timeStrokes(state, brush);
}
BENCHMARK_CAPTURE(BM_PaintStrokeKind, textured, BrushKind::paint,
                  [](BrushSettings& b) { b.texture = 0.8; })
    ->Arg(60)
    ->Arg(300)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PaintStrokeKind, spray, BrushKind::paint,
                  [](BrushSettings& b) {
                    b.spray = true;
                    b.sprayDensity = 30;
                    b.particleSize = 3;
                  })
    ->Arg(60)
    ->Arg(300)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PaintStrokeKind, smudge, BrushKind::smudge, [](BrushSettings&) {})
    ->Arg(60)
    ->Arg(300)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PaintStrokeKind, blur, BrushKind::blur, [](BrushSettings&) {})
    ->Arg(60)
    ->Arg(300)
    ->ArgName("size")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One live stroke point of a 60 px brush, dabs included: the pointer moves 20 px per event
// (2400 px/s at 120 Hz) along a path that keeps entering fresh tiles. Reports the 99th
// percentile and the slowest point as well as the mean.
void BM_AddOnePoint60px(benchmark::State& state) {
  OmbrelDocument& document = canvas();
  const LayerPtr layer = document.layers()[0];
  const BrushSettings brush = roundBrush(60, state.range(0) / 100.0);
  auto stroke = std::make_unique<BrushStroke>(document, layer, brush, OmbrelColor::black, 7);
  std::vector<double> took;
  took.reserve(1 << 16);
  long step = 0;
  for (auto _ : state) {
    // Rows 200 px apart, walked alternately left and right.
    const long along = step % 280, lane = (step / 280) % 19;
    const double x = 100 + (lane % 2 ? 279 - along : along) * 20.0;
    const StrokePoint point(x, 100 + lane * 200.0 + 40 * std::sin(step * 0.1), 1);
    const auto start = std::chrono::steady_clock::now();
    stroke->add(point);
    took.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (++step % 5320 == 0) {
      state.PauseTiming();
      stroke->end();
      stroke = std::make_unique<BrushStroke>(document, layer, brush, OmbrelColor::black, 7);
      state.ResumeTiming();
    }
  }
  stroke->end();
  std::sort(took.begin(), took.end());
  state.counters["p99_ms"] = took[took.size() * 99 / 100];
  state.counters["slowest_ms"] = took.back();
}
BENCHMARK(BM_AddOnePoint60px)
    ->Arg(0)
    ->Arg(100)
    ->ArgName("hardness%")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

#if LUMATEL_HAVE_MYPAINT

// The fixed tiled surface behind a surface of our own that counts the dabs it is asked for.
struct CountingSurface {
  MyPaintSurface base;
  MyPaintSurface* inner;
  long dabs;
};

int countingDrawDab(MyPaintSurface* self, float x, float y, float radius, float r, float g, float b,
                    float opaque, float hardness, float eraser, float ratio, float angle,
                    float lockAlpha, float colorize) {
  auto* counting = reinterpret_cast<CountingSurface*>(self);
  ++counting->dabs;
  return counting->inner->draw_dab(counting->inner, x, y, radius, r, g, b, opaque, hardness, eraser,
                                   ratio, angle, lockAlpha, colorize);
}

void countingGetColor(MyPaintSurface* self, float x, float y, float radius, float* r, float* g,
                      float* b, float* a) {
  auto* counting = reinterpret_cast<CountingSurface*>(self);
  counting->inner->get_color(counting->inner, x, y, radius, r, g, b, a);
}

void countingBeginAtomic(MyPaintSurface* self) {
  auto* counting = reinterpret_cast<CountingSurface*>(self);
  counting->inner->begin_atomic(counting->inner);
}

void countingEndAtomic(MyPaintSurface* self, MyPaintRectangle* changed) {
  auto* counting = reinterpret_cast<CountingSurface*>(self);
  counting->inner->end_atomic(counting->inner, changed);
}

// The same polyline with libmypaint's round brush: radius and hardness set, fully opaque,
// 5 dabs per radius (our spacing of 0.1 of the diameter), no speed, tracking or random
// effects. Its surface holds 16-bit tiles of the whole canvas (192 MB).
void BM_MyPaintStrokeRound(benchmark::State& state) {
  const double size = static_cast<double>(state.range(0));
  MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
  CountingSurface surface{};
  surface.inner = mypaint_fixed_tiled_surface_interface(fixed);
  surface.base = *surface.inner;
  surface.base.draw_dab = countingDrawDab;
  surface.base.get_color = countingGetColor;
  surface.base.begin_atomic = countingBeginAtomic;
  surface.base.end_atomic = countingEndAtomic;
  MyPaintBrush* brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  const auto set = [&](MyPaintBrushSetting setting, float value) {
    mypaint_brush_set_base_value(brush, setting, value);
  };
  set(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, static_cast<float>(std::log(size / 2)));
  set(MYPAINT_BRUSH_SETTING_HARDNESS, static_cast<float>(state.range(1) / 100.0));
  set(MYPAINT_BRUSH_SETTING_OPAQUE, 1);
  set(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 5);
  set(MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0);
  set(MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0);
  set(MYPAINT_BRUSH_SETTING_SLOW_TRACKING, 0);
  set(MYPAINT_BRUSH_SETTING_SLOW_TRACKING_PER_DAB, 0);
  set(MYPAINT_BRUSH_SETTING_OFFSET_BY_SPEED, 0);
  set(MYPAINT_BRUSH_SETTING_COLOR_V, 0.8f);
  const bench::BusyThreads busy;
  for (auto _ : state) {
    mypaint_brush_reset(brush);
    mypaint_brush_new_stroke(brush);
    mypaint_surface_begin_atomic(&surface.base);
    const StrokePoint& first = polyline().front();
    // A long pause first, so the brush starts at the first point instead of dragging there.
    mypaint_brush_stroke_to(brush, &surface.base, static_cast<float>(first.x),
                            static_cast<float>(first.y), 0, 0, 0, 10);
    for (const StrokePoint& point : polyline()) {
      mypaint_brush_stroke_to(brush, &surface.base, static_cast<float>(point.x),
                              static_cast<float>(point.y), 1, 0, 0, 0.008);
    }
    MyPaintRectangle changed;
    mypaint_surface_end_atomic(&surface.base, &changed);
    benchmark::DoNotOptimize(changed);
  }
  busy.set(state);
  setRates(state, static_cast<double>(surface.dabs), size);
  mypaint_brush_unref(brush);
  mypaint_surface_unref(surface.inner);
}
// libmypaint draws nothing at hardness 0 (its dab is an infinitely small centre), so our
// hardness 0 is set beside its 0.5 as well as our 0.5; its cost per pixel does not depend on
// hardness. Its falloff is another curve than ours (it fades along the squared distance from
// the centre), so equal hardness means a comparable edge, not the same pixels.
BENCHMARK(BM_MyPaintStrokeRound)
    ->ArgsProduct({{8, 60, 300, 1000}, {50, 100}})
    ->ArgNames({"size", "hardness%"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#endif

}  // namespace
}  // namespace lumatel
