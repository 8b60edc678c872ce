// The LZFSE codec on document tiles (flat, gradient, photographic, random, half-transparent):
// encoding and decoding in MB/s of plain bytes, beside memcpy and zlib level 1 on the same
// bytes, with each codec's stream size over the plain size as the "ratio" counter.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/compression/tests/SampleTiles.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::SampleTile;

struct BenchTile {
  std::string name;
  Bytes bytes;
};

// The reference tiles beside the project, or tiles of the same kinds made here.
std::vector<BenchTile> benchTiles() {
  const struct {
    SampleTile kind;
    const char* reference;
  } kinds[] = {{SampleTile::zero, "tile-zero"},
               {SampleTile::uniform, "tile-uniform"},
               {SampleTile::gradient, "tile-gradient"},
               {SampleTile::photographic, "tile-smooth-noise"},
               {SampleTile::random, "tile-random"},
               {SampleTile::halfTransparent, "tile-half-transparent"}};
  const std::filesystem::path dir =
      std::filesystem::path(LUMATEL_SOURCE_DIR) / ".." / "shared" / "testdata" / "lzfse";
  std::vector<BenchTile> tiles;
  for (const auto& k : kinds) {
    std::ifstream in(dir / (std::string(k.reference) + ".bin"), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != testing::kSampleTileBytes) bytes = testing::sampleTile(k.kind);
    tiles.push_back({testing::sampleTileName(k.kind), std::move(bytes)});
  }
  return tiles;
}

// The capacity the document writer gives a tile.
constexpr std::size_t kTileScratch = testing::kSampleTileBytes + 4096;

void setBytes(benchmark::State& state, const Bytes& tile) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * tile.size()));
}

void memcpyTile(benchmark::State& state, const Bytes& tile) {
  Bytes out(tile.size());
  for (auto _ : state) {
    std::memcpy(out.data(), tile.data(), tile.size());
    benchmark::ClobberMemory();
  }
  setBytes(state, tile);
}

void lzfseEncodeTile(benchmark::State& state, const Bytes& tile) {
  Bytes out(kTileScratch);
  std::size_t n = 0;
  for (auto _ : state) {
    n = lzfseEncode(tile, out);
    benchmark::DoNotOptimize(n);
  }
  setBytes(state, tile);
  state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(tile.size());
}

void lzfseDecodeTile(benchmark::State& state, const Bytes& tile) {
  Bytes stream(kTileScratch);
  stream.resize(lzfseEncode(tile, stream));
  Bytes out(tile.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(lzfseDecode(stream, out));
    benchmark::ClobberMemory();
  }
  if (out != tile) state.SkipWithError("the decoded tile differs");
  setBytes(state, tile);
}

void zlibCompressTile(benchmark::State& state, const Bytes& tile) {
  Bytes out(compressBound(tile.size()));
  uLongf n = 0;
  for (auto _ : state) {
    n = out.size();
    compress2(out.data(), &n, tile.data(), tile.size(), 1);
    benchmark::DoNotOptimize(n);
  }
  setBytes(state, tile);
  state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(tile.size());
}

void zlibDecompressTile(benchmark::State& state, const Bytes& tile) {
  Bytes stream(compressBound(tile.size()));
  uLongf streamBytes = stream.size();
  compress2(stream.data(), &streamBytes, tile.data(), tile.size(), 1);
  Bytes out(tile.size());
  for (auto _ : state) {
    uLongf n = out.size();
    uncompress(out.data(), &n, stream.data(), streamBytes);
    benchmark::ClobberMemory();
  }
  setBytes(state, tile);
}

const bool registered = [] {
  static const std::vector<BenchTile> tiles = benchTiles();
  const struct {
    const char* name;
    void (*run)(benchmark::State&, const Bytes&);
  } runs[] = {{"Memcpy", memcpyTile},
              {"LzfseEncode", lzfseEncodeTile},
              {"ZlibLevel1Compress", zlibCompressTile},
              {"LzfseDecode", lzfseDecodeTile},
              {"ZlibDecompress", zlibDecompressTile}};
  for (const BenchTile& tile : tiles) {
    for (const auto& r : runs) {
      // On a shared machine the fastest repetition is the truest: run with
      // --benchmark_repetitions=10 and read the "fastest" rows.
      benchmark::RegisterBenchmark((std::string(r.name) + "/" + tile.name).c_str(), r.run,
                                   tile.bytes)
          ->Unit(benchmark::kMicrosecond)
          ->ComputeStatistics("fastest", [](const std::vector<double>& times) {
            return *std::min_element(times.begin(), times.end());
          });
    }
  }
  return true;
}();

}  // namespace
}  // namespace lumatel
