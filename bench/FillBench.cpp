// The painting document's flood-fill region on a 6000 x 4000 photo holding a large uniform
// rectangle, on one thread and on all cores (the "threads" counter): the contiguous fill beside
// OpenCV's floodFill of the same picture, with and without four cross-shaped dilations for the
// growth, and the global match (every pixel within the tolerance, wherever it lies) beside
// cv::inRange of the same bounds plus the same dilations. OpenCV's floodFill and inRange run
// on one thread whatever the count; its dilate spreads over the threads it is given. Also
// quarter turns and flips of a 6000 x 4000 document of 10 opaque layers beside copies of the
// same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchThreads.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {
namespace {

constexpr int kLayers = 10;
constexpr int kSeedX = 3000, kSeedY = 2000;
constexpr int kTolerance = 32;
const IRect kUniform{500, 400, 5000, 3200};

// The photo with a uniform rectangle over two thirds of it.
RGBABuffer fillPicture() {
  RGBABuffer picture = bench::photoLikePicture();
  for (std::int64_t y = kUniform.y; y < kUniform.maxY(); ++y) {
    std::uint8_t* row = picture.row(static_cast<int>(y));
    for (std::int64_t x = kUniform.x; x < kUniform.maxX(); ++x) {
      row[x * 4] = 90, row[x * 4 + 1] = 140, row[x * 4 + 2] = 200, row[x * 4 + 3] = 255;
    }
  }
  return picture;
}

struct FillFixture {
  std::unique_ptr<OmbrelDocument> document;
  cv::Mat rgb;   // the same picture for OpenCV, whose fill takes three channels
  cv::Mat rgba;  // and for its range test, which takes all four

  FillFixture() {
    const RGBABuffer picture = fillPicture();
    document = std::make_unique<OmbrelDocument>(bench::kPhotoWidth, bench::kPhotoHeight);
    document->activeLayer().load(picture);
    const cv::Mat rgba(picture.height(), picture.width(), CV_8UC4,
                       const_cast<std::uint8_t*>(picture.data()));
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
    this->rgba = rgba.clone();
  }
};

FillFixture& fillFixture() {
  static FillFixture shared;
  return shared;
}

void millis(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Arg 0: 1 for one thread, 0 for all cores, for ours and OpenCV alike.
void oneThreadAndAll(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1)->Arg(0)->ArgName("single")->Unit(benchmark::kMillisecond)->UseRealTime();
}

int threadsOf(const benchmark::State& state) {
  return state.range(0) == 1 ? 1 : static_cast<int>(maximumConcurrency());
}

void fillMaskBenchmark(benchmark::State& state, bool contiguous) {
  const OmbrelDocument& document = *fillFixture().document;
  const FillOptions options{kTolerance, contiguous, false, 4};
  bench::Threads threads(threadsOf(state));
  std::int64_t area = 0;
  for (auto _ : state) {
    const std::optional<FillRegion> region = document.fillMask(kSeedX, kSeedY, options);
    area = region->bounds.w * region->bounds.h;
    benchmark::DoNotOptimize(region->mask.data());
  }
  state.counters["boundsMpx"] = static_cast<double>(area) / 1e6;
  threads.report(state);
}

void BM_FillMaskGlobalExpand4(benchmark::State& state) { fillMaskBenchmark(state, false); }
BENCHMARK(BM_FillMaskGlobalExpand4)->Apply(oneThreadAndAll);

void BM_FillMaskContiguousExpand4(benchmark::State& state) { fillMaskBenchmark(state, true); }
BENCHMARK(BM_FillMaskContiguousExpand4)->Apply(oneThreadAndAll);

// Reference: OpenCV's 4-connected fill of the same seed and tolerance into a fresh mask,
// optionally grown by four cross-shaped dilations as the passes grow the region.
void openCVFill(benchmark::State& state, bool grow) {
  const cv::Mat& rgb = fillFixture().rgb;
  const cv::Scalar tolerance(kTolerance, kTolerance, kTolerance);
  const int flags = 4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8);
  const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
  cv::Mat image = rgb;  // untouched with FLOODFILL_MASK_ONLY
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) {
    cv::Mat mask = cv::Mat::zeros(rgb.rows + 2, rgb.cols + 2, CV_8UC1);
    cv::floodFill(image, mask, cv::Point(kSeedX, kSeedY), cv::Scalar(), nullptr, tolerance,
                  tolerance, flags);
    if (grow) cv::dilate(mask, mask, cross, cv::Point(-1, -1), 4);
    benchmark::DoNotOptimize(mask.data);
  }
  threads.report(state);
}

void BM_OpenCVFloodFill(benchmark::State& state) { openCVFill(state, false); }
BENCHMARK(BM_OpenCVFloodFill)->Apply(oneThreadAndAll);

void BM_OpenCVFloodFillDilate4(benchmark::State& state) { openCVFill(state, true); }
BENCHMARK(BM_OpenCVFloodFillDilate4)->Apply(oneThreadAndAll);

// Reference of the global match: cv::inRange of every channel within the tolerance of the
// seed's bytes (the same test as ours: the largest channel difference at most the tolerance)
// into a fresh mask, grown by the same four cross-shaped dilations.
void BM_OpenCVInRangeDilate4(benchmark::State& state) {
  const cv::Mat& rgba = fillFixture().rgba;
  const cv::Vec4b seed = rgba.at<cv::Vec4b>(kSeedY, kSeedX);
  cv::Scalar low, high;
  for (int c = 0; c < 4; ++c) {
    low[c] = std::max(0, seed[c] - kTolerance);
    high[c] = std::min(255, seed[c] + kTolerance);
  }
  const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
  bench::Threads threads(threadsOf(state));
  for (auto _ : state) {
    cv::Mat mask;
    cv::inRange(rgba, low, high, mask);
    cv::dilate(mask, mask, cross, cv::Point(-1, -1), 4);
    benchmark::DoNotOptimize(mask.data);
  }
  threads.report(state);
}
BENCHMARK(BM_OpenCVInRangeDilate4)->Apply(oneThreadAndAll);

// Ten opaque layers of the photo, about 1 GB of tiles.
OmbrelDocument& layeredDocument() {
  static const std::unique_ptr<OmbrelDocument> shared = [] {
    auto document = std::make_unique<OmbrelDocument>(bench::kPhotoWidth, bench::kPhotoHeight);
    const RGBABuffer picture = bench::photoLikePicture();
    document->activeLayer().load(picture);
    for (int i = 1; i < kLayers; ++i) document->addLayer()->load(picture);
    return document;
  }();
  return *shared;
}

std::int64_t documentBytes(const OmbrelDocument& document) {
  std::int64_t bytes = 0;
  for (const LayerPtr& layer : document.layers()) {
    for (const TilePtr& tile : layer->tiles()) bytes += tile ? std::int64_t{kTileBytes} : 0;
  }
  return bytes;
}

void reshapeBenchmark(benchmark::State& state, void (*reshape)(OmbrelDocument&)) {
  OmbrelDocument& document = layeredDocument();
  for (auto _ : state) {
    reshape(document);
    benchmark::DoNotOptimize(document.layers().data());
  }
  state.SetBytesProcessed(state.iterations() * documentBytes(document));
}

void BM_RotateQuarterTurn(benchmark::State& state) {
  reshapeBenchmark(state, [](OmbrelDocument& d) { d.rotate(1); });
}
BENCHMARK(BM_RotateQuarterTurn)->Apply(millis);

void BM_RotateHalfTurn(benchmark::State& state) {
  reshapeBenchmark(state, [](OmbrelDocument& d) { d.rotate(2); });
}
BENCHMARK(BM_RotateHalfTurn)->Apply(millis);

void BM_FlipHorizontal(benchmark::State& state) {
  reshapeBenchmark(state, [](OmbrelDocument& d) { d.flipCanvas(true); });
}
BENCHMARK(BM_FlipHorizontal)->Apply(millis);

void BM_FlipVertical(benchmark::State& state) {
  reshapeBenchmark(state, [](OmbrelDocument& d) { d.flipCanvas(false); });
}
BENCHMARK(BM_FlipVertical)->Apply(millis);

// The document's tiles in one list, for the copies below.
std::vector<const Tile*> allTiles(const OmbrelDocument& document) {
  std::vector<const Tile*> tiles;
  for (const LayerPtr& layer : document.layers()) {
    for (const TilePtr& tile : layer->tiles()) {
      if (tile) tiles.push_back(tile.get());
    }
  }
  return tiles;
}

// References: every tile's bytes copied in parallel into memory that is already there, and
// into newly made tiles, as any rebuilt layer must.
void BM_TilesMemcpyParallel(benchmark::State& state) {
  bench::memcpyTilesParallel(state, allTiles(layeredDocument()));
}
BENCHMARK(BM_TilesMemcpyParallel)->Apply(millis);

void BM_TilesMemcpyIntoNewTiles(benchmark::State& state) {
  bench::memcpyTilesIntoNewTiles(state, allTiles(layeredDocument()));
}
BENCHMARK(BM_TilesMemcpyIntoNewTiles)->Apply(millis);

// Reference: the same bytes copied by one thread.
void BM_TilesMemcpySingleThread(benchmark::State& state) {
  const std::vector<const Tile*> tiles = allTiles(layeredDocument());
  std::vector<std::uint8_t> to(tiles.size() * kTileBytes, 1);
  for (auto _ : state) {
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      std::memcpy(to.data() + i * kTileBytes, tiles[i]->pixels(), kTileBytes);
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size()));
}
BENCHMARK(BM_TilesMemcpySingleThread)->Apply(millis);

}  // namespace
}  // namespace lumatel
