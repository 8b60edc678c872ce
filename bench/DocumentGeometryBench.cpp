// The layered document's geometry and compositing operations on a 6000 x 4000 picture of ten
// masked pixel layers (each with tiles of its own, about 1.2 GB in all) plus a text and a shape
// layer, on all cores:
//
// - a quarter turn, a flip, a crop and a canvas resize beside a parallel memcpy of the same tile
//   bytes (into memory already there, and into newly made tiles as any rebuilt layer must);
// - Image Size of a three-layer picture to half and to 1.5 times beside OpenCV's resize of the
//   same pixels (INTER_AREA shrinking, INTER_LINEAR growing), with OpenCV on all cores and on one;
// - flatten image, stamp visible and merge down of the ten-layer picture, beside the renderer's
//   flatten of it (the composite they all start from).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kMasked = 10;

void millis(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); }

// The exact moves and their references on four threads and on all cores: on a loaded machine
// the four-thread figures are the steadier.
void threads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads"})->Arg(4)->Arg(0)->Apply(millis);
}

std::size_t threadsFor(const benchmark::State& state) {
  return state.range(0) == 0 ? maximumConcurrency() : static_cast<std::size_t>(state.range(0));
}

// A mask over the upper left quarter: a ramp from hiding nothing to hiding everything.
TileSet quarterMask(const TileGrid& grid, int layer) {
  RGBABuffer picture(grid.width(), grid.height());
  for (int y = 0; y < grid.height() / 2; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < grid.width() / 2; ++x) {
      const auto v = static_cast<std::uint8_t>((x + y + layer * 13) & 255);
      std::memset(row + x * 4, v, 4);
    }
  }
  return TileSet::from(picture);
}

// The layers of the benchmark picture: every pixel layer loaded from the photo on its own, so
// that no two layers share a tile.
const std::vector<LumatelLayer>& maskedLayers() {
  static const std::vector<LumatelLayer> layers = [] {
    bench::ensureApplication();
    const RGBABuffer photo = bench::photoLikePicture();
    const TileGrid grid(photo.width(), photo.height());
    std::vector<LumatelLayer> made;
    for (int l = 0; l < kMasked; ++l) {
      LumatelLayer layer(Uuid::random(), "Layer", LumatelLayerKind::pixel);
      layer.pixels = TileSet::from(photo);
      layer.mask = quarterMask(grid, l);
      layer.opacity = l == 0 ? 1 : 0.8;
      made.push_back(std::move(layer));
    }
    LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
    text.text = TextSpec("Qaro");
    text.text->size = 300;
    made.push_back(std::move(text));
    LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
    shape.shape = ShapeSpec(ShapeKind::star);
    shape.effects.shadowOn = true;
    made.push_back(std::move(shape));
    return made;
  }();
  return layers;
}

std::unique_ptr<LumatelDocument> freshDocument(std::span<const LumatelLayer> layers) {
  return std::make_unique<LumatelDocument>(bench::kPhotoWidth, bench::kPhotoHeight, 72,
                                           std::vector<LumatelLayer>(layers.begin(), layers.end()),
                                           std::nullopt);
}

// One document turned and flipped in place, again and again; its vector layers are rasterized by
// the first turn, before any measured one.
LumatelDocument& turnedDocument() {
  static const std::unique_ptr<LumatelDocument> document = [] {
    auto made = freshDocument(maskedLayers());
    made->rotate(2);
    return made;
  }();
  return *document;
}

std::vector<const Tile*> rasterTiles(const LumatelDocument& document) {
  std::vector<const Tile*> tiles;
  for (const LumatelLayer& layer : document.allLayers()) {
    for (const auto* raster : {&layer.pixels, &layer.mask}) {
      if (!*raster) continue;
      for (const TilePtr& tile : (*raster)->tiles()) {
        if (tile) tiles.push_back(tile.get());
      }
    }
  }
  return tiles;
}

std::int64_t bytesOf(const LumatelDocument& document) {
  return static_cast<std::int64_t>(rasterTiles(document).size() * kTileBytes);
}

void BM_QuarterTurn(benchmark::State& state) {
  LumatelDocument& document = turnedDocument();
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) document.rotate(1);
  state.SetBytesProcessed(state.iterations() * bytesOf(document));
}
BENCHMARK(BM_QuarterTurn)->Apply(threads);

void BM_FlipHorizontal(benchmark::State& state) {
  LumatelDocument& document = turnedDocument();
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) document.flip(true);
  state.SetBytesProcessed(state.iterations() * bytesOf(document));
}
BENCHMARK(BM_FlipHorizontal)->Apply(threads);

// An operation on a fresh copy of the picture each time (the copy shares the tiles and is not
// timed).
template <class Operation>
void onFreshDocument(benchmark::State& state, std::span<const LumatelLayer> layers,
                     Operation&& operation) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<LumatelDocument> document = freshDocument(layers);
    state.ResumeTiming();
    operation(*document);
    state.PauseTiming();
    bytes += bytesOf(*document);
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
}

void BM_Crop(benchmark::State& state) {
  ConcurrencyLimit limit(threadsFor(state));
  onFreshDocument(state, maskedLayers(), [](LumatelDocument& d) {
    d.crop({100, 100, 5800, 3800});
  });
}
BENCHMARK(BM_Crop)->Apply(threads);

void BM_CanvasResize(benchmark::State& state) {
  ConcurrencyLimit limit(threadsFor(state));
  onFreshDocument(state, maskedLayers(),
                  [](LumatelDocument& d) { d.resizeCanvas(6100, 4100, 0.5, 0.5); });
}
BENCHMARK(BM_CanvasResize)->Apply(threads);

// Reference: every tile's bytes of the turned picture copied in parallel into memory already
// there.
void BM_TilesMemcpyParallel(benchmark::State& state) {
  const std::vector<const Tile*> tiles = rasterTiles(turnedDocument());
  std::vector<std::uint8_t> to(tiles.size() * kTileBytes, 1);
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    bench::copyTileBytes(tiles, to.data());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size()));
}
BENCHMARK(BM_TilesMemcpyParallel)->Apply(threads);

// Reference: the same into newly made tiles.
void BM_TilesMemcpyIntoNewTiles(benchmark::State& state) {
  const std::vector<const Tile*> tiles = rasterTiles(turnedDocument());
  std::vector<TilePtr> copies(tiles.size());
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    bench::copyIntoNewTiles(tiles, copies);
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(tiles.size() * kTileBytes));
}
BENCHMARK(BM_TilesMemcpyIntoNewTiles)->Apply(threads);

// ---- Image Size -----------------------------------------------------------------------------

constexpr int kResized = 3;

void imageSize(benchmark::State& state, double factor) {
  const auto layers = std::span(maskedLayers()).first(kResized);
  const auto w = static_cast<std::int64_t>(bench::kPhotoWidth * factor);
  const auto h = static_cast<std::int64_t>(bench::kPhotoHeight * factor);
  std::vector<LumatelLayer> unmasked(layers.begin(), layers.end());
  for (LumatelLayer& layer : unmasked) layer.mask.reset();
  onFreshDocument(state, unmasked, [&](LumatelDocument& d) { d.resizeImage(w, h); });
}

void BM_ImageSizeHalf(benchmark::State& state) { imageSize(state, 0.5); }
void BM_ImageSizeOneAndAHalf(benchmark::State& state) { imageSize(state, 1.5); }
BENCHMARK(BM_ImageSizeHalf)->Apply(millis);
BENCHMARK(BM_ImageSizeOneAndAHalf)->Apply(millis);

// Reference: OpenCV's resize of the same three pictures, on all cores (range 0) or one.
void openCVResize(benchmark::State& state, double factor, int interpolation) {
  static const RGBABuffer photo = bench::photoLikePicture();
  const cv::Mat source(photo.height(), photo.width(), CV_8UC4,
                       const_cast<std::uint8_t*>(photo.data()));
  const int previous = cv::getNumThreads();
  cv::setNumThreads(state.range(0) == 1 ? 1 : static_cast<int>(maximumConcurrency()));
  const cv::Size size(static_cast<int>(photo.width() * factor),
                      static_cast<int>(photo.height() * factor));
  for (auto _ : state) {
    for (int l = 0; l < kResized; ++l) {
      cv::Mat out;
      cv::resize(source, out, size, 0, 0, interpolation);
      benchmark::DoNotOptimize(out.data);
    }
  }
  cv::setNumThreads(previous);
}

void BM_OpenCVResizeHalfArea(benchmark::State& state) { openCVResize(state, 0.5, cv::INTER_AREA); }
void BM_OpenCVResizeOneAndAHalfLinear(benchmark::State& state) {
  openCVResize(state, 1.5, cv::INTER_LINEAR);
}
BENCHMARK(BM_OpenCVResizeHalfArea)->ArgNames({"single"})->Arg(0)->Arg(1)->Apply(millis);
BENCHMARK(BM_OpenCVResizeOneAndAHalfLinear)->ArgNames({"single"})->Arg(0)->Arg(1)->Apply(millis);

// ---- Compositing into pixels ----------------------------------------------------------------

void BM_FlattenImage(benchmark::State& state) {
  onFreshDocument(state, maskedLayers(), [](LumatelDocument& d) { d.flattenImage(); });
}
void BM_StampVisible(benchmark::State& state) {
  onFreshDocument(state, maskedLayers(), [](LumatelDocument& d) { d.stampVisible(); });
}
void BM_MergeDown(benchmark::State& state) {
  onFreshDocument(state, maskedLayers(),
                  [](LumatelDocument& d) { d.mergeDown(d.layers()[kMasked - 1].id); });
}
BENCHMARK(BM_FlattenImage)->Apply(millis);
BENCHMARK(BM_StampVisible)->Apply(millis);
BENCHMARK(BM_MergeDown)->Apply(millis);

// Reference: the composite of the ten-layer picture itself.
void BM_RendererFlatten(benchmark::State& state) {
  const std::unique_ptr<LumatelDocument> document = freshDocument(maskedLayers());
  for (auto _ : state) benchmark::DoNotOptimize(LumatelRenderer::flatten(*document).data());
}
BENCHMARK(BM_RendererFlatten)->Apply(millis);

}  // namespace
}  // namespace lumatel
