// The layered document's history on a 6000 x 4000 picture of 20 layers holding 60 steps of
// small edits: commit, undo and snapshot restore, beside a fresh walk of every step's tiles
// (what counting the history's tile memory costs without the kept count) and a memcpy of the
// one tile a small edit copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_set>
#include <vector>

#include "bench/LayeredBenchDocument.h"
#include "engine/document/LayerTileCount.h"

namespace lumatel {
namespace {

using Fixture = bench::LayeredBenchDocument;

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void micros(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_DocumentCommit(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.touch();
    state.ResumeTiming();
    f.document->commit("Brush Stroke");
  }
  state.counters["steps"] = static_cast<double>(f.document->history().size());
  state.counters["MB"] = static_cast<double>(f.document->historyBytes()) / 1e6;
}
BENCHMARK(BM_DocumentCommit)->Apply(micros);

void BM_DocumentUndo(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.document->undo();
    state.PauseTiming();
    f.document->redo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DocumentUndo)->Apply(micros);

// A restore puts the snapshot's state back and commits it as a step (trimming the oldest).
void BM_DocumentSnapshotRestore(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.document->restoreSnapshot(f.snapshot);
  state.counters["steps"] = static_cast<double>(f.document->history().size());
}
BENCHMARK(BM_DocumentSnapshotRestore)->Apply(micros);

// Reference: the distinct tiles of every step found by walking them all, which the history
// would repeat on each commit and after each trimmed step without the kept count.
void BM_HistoryTilesFreshWalk(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::unordered_set<const Tile*> tiles;
    for (const LumatelDocument::HistoryItem& step : f.document->history()) {
      LayerTileCount::forEachTile(step.state.layers, [&](const Tile* tile) { tiles.insert(tile); });
    }
    benchmark::DoNotOptimize(tiles.size());
  }
}
BENCHMARK(BM_HistoryTilesFreshWalk)->Apply(micros);

// Reference: copying the one tile that a small edit makes writable.
void BM_TileMemcpy(benchmark::State& state) {
  std::vector<std::uint8_t> from(kTileBytes, 7), to(kTileBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kTileBytes);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_TileMemcpy)->Apply(micros);

}  // namespace
}  // namespace lumatel
