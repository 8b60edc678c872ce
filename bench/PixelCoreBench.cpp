// The pixel core on a 6000 x 4000 picture: loading a buffer into tiles and back, filling a
// tile set and fingerprinting, each beside a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/TileSet.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

const RGBABuffer& picture() {
  static const RGBABuffer buffer = bench::photoLikePicture();
  return buffer;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(picture().byteCount()));
}

// Runs the body with the parallel loops limited to one thread (arg 1) or all cores (arg 0).
template <class Body>
void withThreads(benchmark::State& state, Body body) {
  const std::size_t threads = state.range(0) == 1 ? 1 : maximumConcurrency();
  ConcurrencyLimit limit(threads);
  for (auto _ : state) body();
  setBytes(state);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> destination(picture().byteCount());
  for (auto _ : state) {
    std::memcpy(destination.data(), picture().data(), picture().byteCount());
    benchmark::ClobberMemory();
  }
  setBytes(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference for conversions that produce a new buffer: allocating it is part of the cost.
void BM_MemcpyIntoNewBuffer(benchmark::State& state) {
  for (auto _ : state) {
    RGBABuffer destination(picture().width(), picture().height());
    std::memcpy(destination.data(), picture().data(), picture().byteCount());
    benchmark::DoNotOptimize(destination.data());
  }
  setBytes(state);
}
BENCHMARK(BM_MemcpyIntoNewBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// memcpy in 64 bands on all cores: the reference for the parallel runs.
void BM_MemcpyAllCores(benchmark::State& state) {
  std::vector<std::uint8_t> destination(picture().byteCount());
  const std::size_t band = picture().byteCount() / 64;
  for (auto _ : state) {
    concurrentPerform(64, [&](std::size_t i) {
      std::memcpy(destination.data() + i * band, picture().data() + i * band, band);
    });
    benchmark::ClobberMemory();
  }
  setBytes(state);
}
BENCHMARK(BM_MemcpyAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TileSetLoad(benchmark::State& state) {
  TileSet set(TileGrid(picture().width(), picture().height()));
  withThreads(state, [&] {
    set.load(picture());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_TileSetLoad)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("single")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TileSetToBuffer(benchmark::State& state) {
  const TileSet set = TileSet::from(picture());
  withThreads(state, [&] { benchmark::DoNotOptimize(set.toBuffer()); });
}
BENCHMARK(BM_TileSetToBuffer)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("single")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TileSetFillAll(benchmark::State& state) {
  TileSet set(TileGrid(picture().width(), picture().height()));
  withThreads(state, [&] {
    set.fillAll({200, 100, 50, 255});
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_TileSetFillAll)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("single")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BufferFingerprint(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(picture().fingerprint());
  setBytes(state);
}
BENCHMARK(BM_BufferFingerprint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TileSetFingerprint(benchmark::State& state) {
  const TileSet set = TileSet::from(picture());
  withThreads(state, [&] { benchmark::DoNotOptimize(set.fingerprint()); });
}
BENCHMARK(BM_TileSetFingerprint)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("single")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumatel
