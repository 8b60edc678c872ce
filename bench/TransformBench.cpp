// Transforms of a lifted opaque 6000 x 4000 layer. render() in each mode beside OpenCV doing the
// same resampling of the same floating pixels on the same number of threads: free (10 degrees,
// x 0.9) beside cv::warpAffine, perspective beside cv::warpPerspective with the same corners,
// warp beside cv::remap over a dense map taken from the same 24 x 24 triangle mesh (the map is
// made once, outside the timing, in the fixed-point form OpenCV remaps fastest). Before timing,
// each render is checked against its reference. Then a preview of a 2000 x 2000 lift in each
// mode, and beginTransform and offsetLayer of the whole layer beside a parallel memcpy of its
// bytes into memory that stays mapped, and beside the same copy into fresh tiles that replace
// the old ones (the allocation and release of tile memory a move makes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/document/LumatelDocument.h"
#include "engine/tools/MeshWarp.h"
#include "engine/tools/TransformSession.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;

const RGBABuffer& photo() {
  static const RGBABuffer picture = bench::photoLikePicture();
  return picture;
}

// Threads 1 (arg 1) or every core (arg 0), for our loops and OpenCV's alike.
class Threads {
 public:
  explicit Threads(const benchmark::State& state)
      : count_(state.range(0) == 1 ? 1 : maximumConcurrency()),
        previous_(cv::getNumThreads()),
        limit_(count_) {
    cv::setNumThreads(static_cast<int>(count_));
  }
  ~Threads() { cv::setNumThreads(previous_); }

 private:
  std::size_t count_;
  int previous_;
  ConcurrencyLimit limit_;
};

AffineTransform aboutCentre(const AffineTransform& t, double cx, double cy) {
  return AffineTransform::translation(-cx, -cy).concatenating(t).concatenating(
      AffineTransform::translation(cx, cy));
}

const TransformSession::Corners kCorners{PointF{400, 250}, PointF{5700, 0}, PointF{6000, 4000},
                                         PointF{150, 3650}};

TransformSession::WarpNet bentNet(const TransformSession& session) {
  TransformSession::WarpNet net = session.warp();
  net[5].x += 500;
  net[5].y += 300;
  net[6].y -= 250;
  net[10].x -= 400;
  net[0] = {200, 150};
  net[15] = {5850, 3900};
  return net;
}

// The lifted layer, one session per mode with its geometry set.
std::shared_ptr<TransformSession> session(TransformMode mode) {
  static const TileSet layer = TileSet::from(photo());
  auto lifted =
      TransformSession::lift(Uuid::random(), false, layer, {0, 0, kWidth, kHeight}, nullptr);
  lifted->setMode(mode);
  lifted->setAffine(aboutCentre(
      AffineTransform::scale(0.9, 0.9).concatenating(AffineTransform::rotation(10 * M_PI / 180)),
      kWidth / 2.0, kHeight / 2.0));
  lifted->setCorners(kCorners);
  lifted->setWarp(bentNet(*lifted));
  return lifted;
}

// The floating pixels as OpenCV sees them, and a reused destination of the canvas's size.
struct OpenCVFrame {
  cv::Mat source{kHeight, kWidth, CV_8UC4, const_cast<std::uint8_t*>(photo().data())};
  cv::Mat target{kHeight, kWidth, CV_8UC4, cv::Scalar::all(0)};
};

// A map of pixel centres: point p of ours is p - 0.5 in OpenCV's coordinates.
cv::Mat centred(const AffineTransform& t) {
  return (cv::Mat_<double>(2, 3) << t.a, t.c, t.tx + 0.5 * (t.a + t.c) - 0.5, t.b, t.d,
          t.ty + 0.5 * (t.b + t.d) - 0.5);
}

cv::Mat perspectiveMatrix() {
  const cv::Point2f from[4] = {{-0.5f, -0.5f},
                               {kWidth - 0.5f, -0.5f},
                               {kWidth - 0.5f, kHeight - 0.5f},
                               {-0.5f, kHeight - 0.5f}};
  cv::Point2f to[4];
  for (int k = 0; k < 4; ++k) {
    to[k] = {static_cast<float>(kCorners[k].x - 0.5), static_cast<float>(kCorners[k].y - 0.5)};
  }
  return cv::getPerspectiveTransform(from, to);
}

// For every canvas pixel whose centre lies in a triangle of the warp's mesh, the source point
// that triangle's inverse affine map gives; -1 elsewhere. The same piecewise-affine map the
// render draws, in OpenCV's fixed-point form.
struct RemapMaps {
  cv::Mat xy, fraction;
};

const RemapMaps& warpMaps() {
  static const RemapMaps maps = [] {
    const TransformSession::Lattice lattice =
        session(TransformMode::warp)->lattice(TransformSession::kWarpCells);
    cv::Mat mapX(kHeight, kWidth, CV_32FC1, cv::Scalar(-1)),
        mapY(kHeight, kWidth, CV_32FC1, cv::Scalar(-1));
    const int n = TransformSession::kWarpCells;
    const auto sourceAt = [&](int a, int b) {
      return PointF{static_cast<double>(kWidth) * a / n, static_cast<double>(kHeight) * b / n};
    };
    const auto fillTriangle = [&](const std::array<PointF, 3>& s, const std::array<PointF, 3>& d) {
      const auto map = MeshWarp::triangleMap(s, d);
      if (!map) return;
      const AffineTransform back = map->inverted();
      const auto edge = [](PointF a, PointF b, PointF p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      };
      const double area = edge(d[0], d[1], d[2]);
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({d[0].x, d[1].x, d[2].x}))));
      const int x1 =
          std::min(kWidth, static_cast<int>(std::ceil(std::max({d[0].x, d[1].x, d[2].x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({d[0].y, d[1].y, d[2].y}))));
      const int y1 =
          std::min(kHeight, static_cast<int>(std::ceil(std::max({d[0].y, d[1].y, d[2].y}))));
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const PointF p{x + 0.5, y + 0.5};
          const double e0 = edge(d[1], d[2], p) * area, e1 = edge(d[2], d[0], p) * area,
                       e2 = edge(d[0], d[1], p) * area;
          if (e0 < 0 || e1 < 0 || e2 < 0) continue;
          const PointF q = back.apply(p);
          mapX.at<float>(y, x) = static_cast<float>(q.x - 0.5);
          mapY.at<float>(y, x) = static_cast<float>(q.y - 0.5);
        }
      }
    };
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const PointF s00 = sourceAt(i, j), s10 = sourceAt(i + 1, j);
        const PointF s11 = sourceAt(i + 1, j + 1), s01 = sourceAt(i, j + 1);
        fillTriangle({s00, s10, s11}, {lattice[j][i], lattice[j][i + 1], lattice[j + 1][i + 1]});
        fillTriangle({s00, s11, s01}, {lattice[j][i], lattice[j + 1][i + 1], lattice[j + 1][i]});
      }
    }
    RemapMaps fixed;
    cv::convertMaps(mapX, mapY, fixed.xy, fixed.fraction, CV_16SC2);
    return fixed;
  }();
  return maps;
}

void runReference(TransformMode mode, OpenCVFrame& frame) {
  switch (mode) {
    case TransformMode::free:
      cv::warpAffine(frame.source, frame.target, centred(session(mode)->affine()),
                     frame.target.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
      break;
    case TransformMode::perspective:
      cv::warpPerspective(frame.source, frame.target, perspectiveMatrix(), frame.target.size(),
                          cv::INTER_LINEAR, cv::BORDER_CONSTANT);
      break;
    case TransformMode::warp:
      cv::remap(frame.source, frame.target, warpMaps().xy, warpMaps().fraction, cv::INTER_LINEAR,
                cv::BORDER_CONSTANT);
      break;
  }
}

// The mean difference per channel between the render and the reference where both drew an
// opaque pixel; a render that did other work than the reference is not timed.
std::optional<std::string> mismatch(TransformMode mode) {
  OpenCVFrame frame;
  runReference(mode, frame);
  const RGBABuffer ours = session(mode)->render().toBuffer();
  double sum = 0;
  std::int64_t count = 0;
  for (int y = 0; y < kHeight; y += 7) {
    for (int x = 0; x < kWidth; x += 7) {
      const std::uint8_t* a = ours.row(y) + x * 4;
      const std::uint8_t* b = frame.target.ptr<std::uint8_t>(y) + x * 4;
      if (a[3] != 255 || b[3] != 255) continue;
      for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
      count += 3;
    }
  }
  const double mean = count > 0 ? sum / static_cast<double>(count) : 255;
  if (count < 1'000'000 / 49 || mean > 6) {
    return "render and reference differ by " + std::to_string(mean) + " on average";
  }
  return std::nullopt;
}

TransformMode modeOf(const benchmark::State& state) {
  return static_cast<TransformMode>(state.range(1));
}

void setPixels(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_Render(benchmark::State& state) {
  const TransformMode mode = modeOf(state);
  static std::array<std::optional<std::optional<std::string>>, 3> checked;
  auto& check = checked[static_cast<std::size_t>(mode)];
  if (!check) check = mismatch(mode);
  if (*check) {
    state.SkipWithError(check->value().c_str());
    return;
  }
  const std::shared_ptr<TransformSession> lifted = session(mode);
  Threads threads(state);
  for (auto _ : state) {
    TileSet out = lifted->render();
    benchmark::DoNotOptimize(out.tiles().data());
  }
  setPixels(state);
  state.SetLabel(std::string(rawValue(mode)));
}

void BM_OpenCVReference(benchmark::State& state) {
  const TransformMode mode = modeOf(state);
  if (mode == TransformMode::warp) warpMaps();
  OpenCVFrame frame;
  Threads threads(state);
  for (auto _ : state) {
    runReference(mode, frame);
    benchmark::ClobberMemory();
  }
  setPixels(state);
  state.SetLabel(mode == TransformMode::free          ? "cv::warpAffine"
                 : mode == TransformMode::perspective ? "cv::warpPerspective"
                                                      : "cv::remap");
}

// Threads (1 or every core) by mode (free, perspective, warp).
void renderArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"single", "mode"})->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int mode = 0; mode < 3; ++mode) {
    benchmark->Args({0, mode});
    benchmark->Args({1, mode});
  }
}
BENCHMARK(BM_Render)->Apply(renderArguments);
BENCHMARK(BM_OpenCVReference)->Apply(renderArguments);

// A 2000 x 2000 opaque layer lifted whole and previewed after every change of geometry.
void BM_Preview2000(benchmark::State& state) {
  const TransformMode mode = modeOf(state);
  LumatelDocument document(bench::photoLikePicture(2000, 2000), 72, "Photo");
  const Uuid id = document.layers().front().id;
  auto lifted = document.beginTransform(id, false);
  lifted->setMode(mode);
  lifted->setAffine(aboutCentre(AffineTransform::rotation(0.2), 1000, 1000));
  lifted->setCorners({PointF{150, 100}, PointF{1900, 0}, PointF{2000, 2000}, PointF{50, 1800}});
  TransformSession::WarpNet net = lifted->warp();
  net[5].x += 200;
  net[10].y -= 150;
  lifted->setWarp(net);
  Threads threads(state);
  for (auto _ : state) {
    document.previewTransform(*lifted);
    benchmark::DoNotOptimize(document.layers().front().pixels->tiles().data());
  }
  state.SetLabel(std::string(rawValue(mode)));
}
BENCHMARK(BM_Preview2000)
    ->ArgNames({"single", "mode"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every core, in milliseconds of real time.
void layerArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(0)->ArgName("single")->Unit(benchmark::kMillisecond)->UseRealTime();
}

LumatelDocument& photoDocument() {
  static LumatelDocument document(photo(), 72, "Photo");
  return document;
}

void setLayerBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(photo().byteCount()));
}

void BM_BeginTransform(benchmark::State& state) {
  LumatelDocument& document = photoDocument();
  const Uuid id = document.layers().front().id;
  Threads threads(state);
  for (auto _ : state) {
    std::shared_ptr<TransformSession> lifted = document.beginTransform(id, false);
    benchmark::DoNotOptimize(lifted.get());
  }
  setLayerBytes(state);
}
BENCHMARK(BM_BeginTransform)->Apply(layerArguments);

void BM_OffsetLayer(benchmark::State& state) {
  LumatelDocument& document = photoDocument();
  const Uuid id = document.layers().front().id;
  Threads threads(state);
  int sign = 1;
  for (auto _ : state) {
    document.offsetLayer(id, 17 * sign, 9 * sign);
    sign = -sign;
  }
  setLayerBytes(state);
}
BENCHMARK(BM_OffsetLayer)->Apply(layerArguments);

// The layer's bytes copied into memory that stays mapped, one tile-sized block per iteration.
void BM_ParallelMemcpy(benchmark::State& state) {
  static std::vector<std::uint8_t> destination(photo().byteCount());
  const std::size_t blocks = (photo().byteCount() + kTileBytes - 1) / kTileBytes;
  Threads threads(state);
  for (auto _ : state) {
    concurrentPerform(blocks, [&](std::size_t i) {
      const std::size_t offset = i * kTileBytes;
      std::memcpy(destination.data() + offset, photo().data() + offset,
                  std::min(kTileBytes, photo().byteCount() - offset));
    });
    benchmark::ClobberMemory();
  }
  setLayerBytes(state);
}
BENCHMARK(BM_ParallelMemcpy)->Apply(layerArguments);

// The same bytes copied tile by tile into fresh tiles that then replace the old ones, as a move
// makes and drops them: a copy with the move's allocation and release of tile memory.
void BM_ParallelTileCopy(benchmark::State& state) {
  static std::vector<TilePtr> tiles = TileSet::from(photo()).tiles();
  Threads threads(state);
  for (auto _ : state) {
    std::vector<TilePtr> copies(tiles.size());
    concurrentPerform(tiles.size(), [&](std::size_t i) {
      auto copy = std::make_shared<Tile>(Tile::Uninitialized{});
      std::memcpy(copy->pixels(), tiles[i]->pixels(), kTileBytes);
      copies[i] = std::move(copy);
    });
    tiles = std::move(copies);
    benchmark::ClobberMemory();
  }
  setLayerBytes(state);
}
BENCHMARK(BM_ParallelTileCopy)->Apply(layerArguments);

}  // namespace
}  // namespace lumatel
