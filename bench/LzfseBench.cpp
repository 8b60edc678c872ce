// The LZFSE codec on document tiles: the kinds of the reference tiles (flat, gradient,
// photographic, random, half-transparent) and every whole tile cut from the shared photos.
// Each row's label says where its tiles come from: the stored reference tiles, tiles of the same
// kinds made here when those are absent, or the photos.
// Encoding and decoding in MB/s of plain bytes, beside memcpy and zlib level 1 on the same
// bytes. Counters: "ratio", each codec's stream size over the plain size; "vs_reference", our
// stream's size over the reference encoder's stored stream of the same tile. No reference codec
// runs here: LzfseDecodeReference is our decoder on the reference encoder's stored stream.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/compression/Lzfse.h"
#include "platform/compression/tests/SampleTiles.h"
#include "platform/imageio/PictureDecoder.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::SampleTile;
constexpr int kTileSide = testing::kSampleTileSide;
constexpr std::size_t kTileBytes = testing::kSampleTileBytes;

// One or more tiles, run one after another in each iteration.
struct BenchTiles {
  std::string name;
  std::vector<Bytes> tiles;
  std::vector<Bytes> referenceStreams;  // the reference encoder's, where stored
  std::string source;                   // where the tiles come from, printed with every row
};

const std::filesystem::path kTestData =
    std::filesystem::path(LUMATEL_SOURCE_DIR) / ".." / "shared" / "testdata";

Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every whole 256 × 256 tile of a picture, as the document stores them.
std::vector<Bytes> tilesOf(const std::filesystem::path& path) {
  const Bytes file = readBytes(path);
  Bytes pixels;
  int width = 0;
  int height = 0;
  const auto result = imageio::decodePicture(file, 30000, [&](int w, int h) {
    width = w;
    height = h;
    pixels.resize(static_cast<std::size_t>(w) * h * 4);
    return pixels.data();
  });
  std::vector<Bytes> tiles;
  if (result.status != imageio::DecodeStatus::decoded) return tiles;
  for (int ty = 0; ty + kTileSide <= height; ty += kTileSide) {
    for (int tx = 0; tx + kTileSide <= width; tx += kTileSide) {
      Bytes tile(kTileBytes);
      for (int y = 0; y < kTileSide; ++y) {
        std::memcpy(tile.data() + static_cast<std::size_t>(y) * kTileSide * 4,
                    pixels.data() + (static_cast<std::size_t>(ty + y) * width + tx) * 4,
                    kTileSide * 4);
      }
      tiles.push_back(std::move(tile));
    }
  }
  return tiles;
}

// The reference tiles beside the project (or tiles of the same kinds made here), then the
// photos' tiles when the photos are there.
std::vector<BenchTiles> benchTiles() {
  const struct {
    SampleTile kind;
    const char* reference;
  } kinds[] = {{SampleTile::zero, "tile-zero"},
               {SampleTile::uniform, "tile-uniform"},
               {SampleTile::gradient, "tile-gradient"},
               {SampleTile::photographic, "tile-smooth-noise"},
               {SampleTile::random, "tile-random"},
               {SampleTile::halfTransparent, "tile-half-transparent"}};
  std::vector<BenchTiles> sets;
  for (const auto& k : kinds) {
    const std::filesystem::path base = kTestData / "lzfse" / k.reference;
    BenchTiles set{testing::sampleTileName(k.kind), {readBytes(base.string() + ".bin")}, {}, {}};
    if (set.tiles[0].size() == kTileBytes) {
      set.referenceStreams.push_back(readBytes(base.string() + ".lzfse"));
      set.source = "reference tile " + std::string(k.reference);
    } else {
      set.tiles[0] = testing::sampleTile(k.kind);
      set.source = "made here: reference tile absent";
    }
    sets.push_back(std::move(set));
  }
  BenchTiles photos{"photos", {}, {}, {}};
  for (const char* file : {"picosdeeuropa_by_Aitzol_Berasategi.jpg", "grace_hopper.jpg"}) {
    for (Bytes& tile : tilesOf(kTestData / "photos" / file))
      photos.tiles.push_back(std::move(tile));
  }
  photos.source = std::to_string(photos.tiles.size()) + " tiles cut from the shared photos";
  if (!photos.tiles.empty()) sets.push_back(std::move(photos));
  return sets;
}

// The capacity the document writer gives a tile.
constexpr std::size_t kTileScratch = kTileBytes + 4096;

std::size_t plainBytes(const BenchTiles& set) { return set.tiles.size() * kTileBytes; }

void setBytes(benchmark::State& state, const BenchTiles& set) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plainBytes(set)));
}

void setRatio(benchmark::State& state, const BenchTiles& set, std::size_t streamBytes) {
  state.counters["ratio"] = static_cast<double>(streamBytes) / static_cast<double>(plainBytes(set));
}

std::vector<Bytes> lzfseStreams(const std::vector<Bytes>& tiles) {
  std::vector<Bytes> streams;
  for (const Bytes& tile : tiles) {
    Bytes stream(kTileScratch);
    stream.resize(lzfseEncode(tile, stream));
    streams.push_back(std::move(stream));
  }
  return streams;
}

std::size_t totalSize(const std::vector<Bytes>& streams) {
  std::size_t n = 0;
  for (const Bytes& s : streams) n += s.size();
  return n;
}

void memcpyTiles(benchmark::State& state, const BenchTiles& set) {
  Bytes out(kTileBytes);
  for (auto _ : state) {
    for (const Bytes& tile : set.tiles) {
      std::memcpy(out.data(), tile.data(), tile.size());
      benchmark::ClobberMemory();
    }
  }
  setBytes(state, set);
}

void lzfseEncodeTiles(benchmark::State& state, const BenchTiles& set) {
  Bytes out(kTileScratch);
  std::size_t streamBytes = 0;
  for (auto _ : state) {
    streamBytes = 0;
    for (const Bytes& tile : set.tiles) streamBytes += lzfseEncode(tile, out);
    benchmark::DoNotOptimize(streamBytes);
  }
  setBytes(state, set);
  setRatio(state, set, streamBytes);
  if (!set.referenceStreams.empty()) {
    state.counters["vs_reference"] =
        static_cast<double>(streamBytes) / static_cast<double>(totalSize(set.referenceStreams));
  }
}

void decodeStreams(benchmark::State& state, const BenchTiles& set,
                   const std::vector<Bytes>& streams) {
  Bytes out(kTileBytes);
  bool exact = true;
  for (auto _ : state) {
    for (const Bytes& stream : streams) {
      benchmark::DoNotOptimize(lzfseDecode(stream, out));
      benchmark::ClobberMemory();
    }
  }
  for (std::size_t i = 0; i < streams.size(); ++i) {
    exact = exact && lzfseDecode(streams[i], out) == kTileBytes && out == set.tiles[i];
  }
  if (!exact) state.SkipWithError("a decoded tile differs");
  setBytes(state, set);
}

void lzfseDecodeTiles(benchmark::State& state, const BenchTiles& set) {
  decodeStreams(state, set, lzfseStreams(set.tiles));
}

void lzfseDecodeReferenceTiles(benchmark::State& state, const BenchTiles& set) {
  decodeStreams(state, set, set.referenceStreams);
}

void zlibCompressTiles(benchmark::State& state, const BenchTiles& set) {
  Bytes out(compressBound(kTileBytes));
  std::size_t streamBytes = 0;
  for (auto _ : state) {
    streamBytes = 0;
    for (const Bytes& tile : set.tiles) {
      uLongf n = out.size();
      compress2(out.data(), &n, tile.data(), tile.size(), 1);
      streamBytes += n;
    }
    benchmark::DoNotOptimize(streamBytes);
  }
  setBytes(state, set);
  setRatio(state, set, streamBytes);
}

void zlibDecompressTiles(benchmark::State& state, const BenchTiles& set) {
  std::vector<Bytes> streams;
  for (const Bytes& tile : set.tiles) {
    Bytes stream(compressBound(tile.size()));
    uLongf n = stream.size();
    compress2(stream.data(), &n, tile.data(), tile.size(), 1);
    stream.resize(n);
    streams.push_back(std::move(stream));
  }
  Bytes out(kTileBytes);
  for (auto _ : state) {
    for (const Bytes& stream : streams) {
      uLongf n = out.size();
      uncompress(out.data(), &n, stream.data(), stream.size());
      benchmark::ClobberMemory();
    }
  }
  setBytes(state, set);
}

const bool registered = [] {
  static const std::vector<BenchTiles> sets = benchTiles();
  const bool photos = std::any_of(sets.begin(), sets.end(),
                                  [](const BenchTiles& set) { return set.name == "photos"; });
  benchmark::AddCustomContext("tiles", photos ? "the reference tiles' kinds and the shared photos"
                                              : "the reference tiles' kinds; shared photos absent");
  const struct {
    const char* name;
    void (*run)(benchmark::State&, const BenchTiles&);
    bool needsReference;
  } runs[] = {{"Memcpy", memcpyTiles, false},
              {"LzfseEncode", lzfseEncodeTiles, false},
              {"ZlibLevel1Compress", zlibCompressTiles, false},
              {"LzfseDecode", lzfseDecodeTiles, false},
              {"LzfseDecodeReference", lzfseDecodeReferenceTiles, true},
              {"ZlibDecompress", zlibDecompressTiles, false}};
  for (const BenchTiles& set : sets) {
    for (const auto& r : runs) {
      if (r.needsReference && set.referenceStreams.empty()) continue;
      // Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
      // --benchmark_report_aggregates_only=true and read the medians.
      const auto run = r.run;
      benchmark::RegisterBenchmark((std::string(r.name) + "/" + set.name).c_str(),
                                   [run, &set](benchmark::State& state) {
                                     run(state, set);
                                     state.SetLabel(set.source);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace lumatel
