// Generated layers on a 6000 x 4000 canvas: every fill kind beside TileSet::fillAll of the same
// grid (which is exactly what a solid fill calls), all on every core; and a stroked, rotated
// star over most of the canvas beside QPainter filling and stroking the same path into an image
// of the same region, both drawing on one thread (the shape's cut into tiles is parallel).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include "bench/BenchSupport.h"
#include "engine/document/VectorRender.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

const TileGrid& canvasGrid() {
  static const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
  return grid;
}

void millis(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

FillSpec fillOf(FillKind kind, PatternKind pattern = PatternKind::checker) {
  FillSpec spec(kind);
  spec.pattern = pattern;
  spec.angle = 30;
  spec.scale = 24;
  return spec;
}

void fillBenchmark(benchmark::State& state, const FillSpec& spec) {
  for (auto _ : state) {
    TileSet tiles = VectorRender::fill(spec, canvasGrid());
    benchmark::DoNotOptimize(tiles.tile(0)->pixels());
  }
}

void BM_FillSolid(benchmark::State& s) { fillBenchmark(s, fillOf(FillKind::solid)); }
void BM_FillLinearGradient(benchmark::State& s) {
  fillBenchmark(s, fillOf(FillKind::linearGradient));
}
void BM_FillRadialGradient(benchmark::State& s) {
  fillBenchmark(s, fillOf(FillKind::radialGradient));
}
void BM_FillChecker(benchmark::State& s) {
  fillBenchmark(s, fillOf(FillKind::pattern, PatternKind::checker));
}
void BM_FillStripes(benchmark::State& s) {
  fillBenchmark(s, fillOf(FillKind::pattern, PatternKind::stripes));
}
void BM_FillDots(benchmark::State& s) {
  fillBenchmark(s, fillOf(FillKind::pattern, PatternKind::dots));
}
void BM_FillGrid(benchmark::State& s) {
  fillBenchmark(s, fillOf(FillKind::pattern, PatternKind::grid));
}
BENCHMARK(BM_FillSolid)->Apply(millis);
BENCHMARK(BM_FillLinearGradient)->Apply(millis);
BENCHMARK(BM_FillRadialGradient)->Apply(millis);
BENCHMARK(BM_FillChecker)->Apply(millis);
BENCHMARK(BM_FillStripes)->Apply(millis);
BENCHMARK(BM_FillDots)->Apply(millis);
BENCHMARK(BM_FillGrid)->Apply(millis);

// Reference: a fresh tile set of the grid with every tile set to one colour.
void BM_TileSetFillAllReference(benchmark::State& state) {
  for (auto _ : state) {
    TileSet tiles(canvasGrid());
    tiles.fillAll(RGBA8{51, 115, 230, 255});
    benchmark::DoNotOptimize(tiles.tile(0)->pixels());
  }
}
BENCHMARK(BM_TileSetFillAllReference)->Apply(millis);

ShapeSpec star() {
  ShapeSpec spec(ShapeKind::star);
  spec.x = 300;
  spec.y = 200;
  spec.w = 5400;
  spec.h = 3600;
  spec.strokeEnabled = true;
  spec.strokeWidth = 24;
  spec.rotation = 15;
  return spec;
}

void BM_StarShape(benchmark::State& state) {
  const ShapeSpec spec = star();
  for (auto _ : state) {
    TileSet tiles = VectorRender::shape(spec, canvasGrid());
    benchmark::DoNotOptimize(tiles.tiles().data());
  }
}
BENCHMARK(BM_StarShape)->Apply(millis);

// Reference: the same outline filled and stroked with QPainter into a fresh image of the same
// region, without cutting it into tiles.
void BM_StarQPainterReference(benchmark::State& state) {
  const ShapeSpec spec = star();
  const QPainterPath path = toQPainterPath(VectorRender::path(spec));
  const RectF bounds = VectorRender::path(spec).boundingBox();
  const double grow = spec.strokeWidth + 4;
  const QRect region = QRectF(bounds.minX() - grow, bounds.minY() - grow, bounds.width() + 2 * grow,
                              bounds.height() + 2 * grow)
                           .toAlignedRect()
                           .intersected(QRect(0, 0, bench::kPhotoWidth, bench::kPhotoHeight));
  QPen pen(QColor::fromRgbF(1, 1, 1, 1), spec.strokeWidth, Qt::SolidLine, Qt::RoundCap,
           Qt::RoundJoin);
  for (auto _ : state) {
    QImage image(region.size(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-region.x(), -region.y());
    painter.fillPath(path, QColor::fromRgbF(0.25f, 0.55f, 0.95f, 1));
    painter.strokePath(path, pen);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_StarQPainterReference)->Apply(millis);

}  // namespace
}  // namespace lumatel
