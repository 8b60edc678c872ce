// Opening a layered PSD file of ten 6000 x 4000 layers, on all cores and on one thread, beside
// what any reader of the same file must do at least: reading the raw bytes, unpacking the same
// PackBits channels in a plain parallel loop (the same row decoder the reader uses) and then
// building tiles from the planes, and zlib inflating the same planes. The file comes from a
// plain writer over PackBits below, in the layout of the layered PSD files (groups left out).
//
// Peak memory: BM_PsdOpenPeakMemory reports what one open adds to the process beside the file
// and the document it makes. Set LUMATEL_PSD_BENCH_FILE to a path to have the file written
// there, for timing other readers (tools/interop/psd_tools_open_time.py).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/TileSet.h"
#include "engine/document/LumatelDocument.h"
#include "engine/io/BEWriter.h"
#include "engine/io/ChannelPlanes.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/PackBits.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::bench {
namespace {

constexpr int kLayers = 10;

// One layer's content: a photo over the whole canvas at the bottom, then nine layers of
// 3000 x 2000 photo pixels at their own places with a soft alpha ramp at their edges.
struct LayerSource {
  IRect rect;
  RGBABuffer pixels;
};

std::vector<LayerSource> layerSources() {
  std::vector<LayerSource> layers;
  layers.push_back({{0, 0, kPhotoWidth, kPhotoHeight}, photoLikePicture()});
  for (int i = 1; i < kLayers; ++i) {
    const IRect rect{(i * 331) % 3000, (i * 197) % 2000, 3000, 2000};
    RGBABuffer pixels = photoLikePicture(3000, 2000, static_cast<std::uint64_t>(i) + 1);
    for (int y = 0; y < 2000; ++y) {
      std::uint8_t* row = pixels.row(y);
      for (int x = 0; x < 3000; ++x) {
        const int edge = std::min({x, y, 2999 - x, 1999 - y});
        if (edge >= 64) continue;
        const int a = edge * 4;
        for (int k = 0; k < 3; ++k)
          row[x * 4 + k] = static_cast<std::uint8_t>(row[x * 4 + k] * a / 255);
        row[x * 4 + 3] = static_cast<std::uint8_t>(a);
      }
    }
    layers.push_back({rect, std::move(pixels)});
  }
  return layers;
}

// The PSD's channels in file order, kept for the references: planes of straight colour (alpha,
// red, green, blue) and their packed form.
struct Channel {
  std::int64_t w = 0, h = 0;
  std::vector<std::uint8_t> plane;
  PSDFile::PackedChannel packed;
};

struct BenchFile {
  std::vector<std::uint8_t> bytes;
  std::vector<Channel> channels;   // four per layer: -1, 0, 1, 2
  std::int64_t documentBytes = 0;  // the tiles the document holds
};

const BenchFile& benchFile() {
  static const BenchFile file = [] {
    BenchFile out;
    std::vector<LayerSource> layers = layerSources();
    BEWriter w;
    w.tag("8BPS");
    w.u16(1);
    w.bytes(std::vector<std::uint8_t>(6, 0));
    w.u16(4);
    w.u32(kPhotoHeight);
    w.u32(kPhotoWidth);
    w.u16(8);
    w.u16(3);
    w.u32(0);
    w.u32(0);
    const std::size_t layerAndMask = w.count();
    w.u32(0);
    const std::size_t layerInfo = w.count();
    w.u32(0);
    w.u16(static_cast<std::uint16_t>(-kLayers));
    for (int i = 0; i < kLayers; ++i) {
      const LayerSource& layer = layers[static_cast<std::size_t>(i)];
      const PSDFile::ChannelPlanes planes =
          PSDFile::planes(layer.pixels, {0, 0, layer.rect.w, layer.rect.h});
      w.u32(static_cast<std::uint32_t>(layer.rect.y));
      w.u32(static_cast<std::uint32_t>(layer.rect.x));
      w.u32(static_cast<std::uint32_t>(layer.rect.maxY()));
      w.u32(static_cast<std::uint32_t>(layer.rect.maxX()));
      w.u16(4);
      for (int k : {3, 0, 1, 2}) {
        Channel channel{layer.rect.w, layer.rect.h, planes[static_cast<std::size_t>(k)], {}};
        channel.packed = PSDFile::rle(channel.plane, channel.w, channel.h);
        w.u16(static_cast<std::uint16_t>(k == 3 ? -1 : k));
        w.u32(static_cast<std::uint32_t>(2 + 2 * channel.h + channel.packed.data.size()));
        out.channels.push_back(std::move(channel));
      }
      w.tag("8BIM");
      w.tag("norm");
      w.bytes(std::vector<std::uint8_t>{255, 0, 0, 0});
      const std::string name = "Layer " + std::to_string(i + 1);
      const std::size_t extra = w.count();
      w.u32(0);
      w.u32(0);  // no mask
      w.u32(0);  // no blending ranges
      w.u8(static_cast<std::uint8_t>(name.size()));
      w.tag(name);
      for (std::size_t n = name.size() + 1; n % 4 != 0; ++n) w.u8(0);
      w.patchU32(extra, static_cast<std::uint32_t>(w.count() - extra - 4));
    }
    for (const Channel& channel : out.channels) {
      w.u16(1);
      for (std::uint16_t count : channel.packed.counts) w.u16(count);
      w.bytes(channel.packed.data);
    }
    if ((w.count() - layerInfo - 4) % 2) w.u8(0);
    w.patchU32(layerInfo, static_cast<std::uint32_t>(w.count() - layerInfo - 4));
    w.u32(0);
    w.patchU32(layerAndMask, static_cast<std::uint32_t>(w.count() - layerAndMask - 4));
    // The merged picture is not read when the file has layers: empty rows.
    w.u16(1);
    w.bytes(std::vector<std::uint8_t>(2 * 4 * kPhotoHeight, 0));
    out.bytes = std::move(w).data();

    const auto document = LumatelPSD::read(out.bytes);
    for (const LumatelLayer& layer : document->layers()) {
      for (const TilePtr& tile : layer.pixels->tiles()) {
        out.documentBytes += tile ? static_cast<std::int64_t>(kTileBytes) : 0;
      }
    }
    if (const char* path = std::getenv("LUMATEL_PSD_BENCH_FILE")) {
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(out.bytes.data()),
                 static_cast<std::streamsize>(out.bytes.size()));
    }
    return out;
  }();
  return file;
}

std::size_t threadsOf(const benchmark::State& state) {
  return state.range(0) == 0 ? maximumConcurrency() : static_cast<std::size_t>(state.range(0));
}

// The bytes of the file per second, and the threads the row's loop (since `busy` was made)
// really kept busy.
void setCounters(benchmark::State& state, const BusyThreads& busy) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(benchFile().bytes.size()));
  busy.set(state);
}

void BM_PsdOpen(benchmark::State& state) {
  const BenchFile& file = benchFile();
  const ConcurrencyLimit limit(threadsOf(state));
  const BusyThreads busy;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::uint8_t> bytes = file.bytes;  // the reader takes the caller's bytes
    state.ResumeTiming();
    auto document = LumatelPSD::read(std::move(bytes));
    benchmark::DoNotOptimize(document.get());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  setCounters(state, busy);
}

// Reading the raw bytes: one copy of the whole file into new memory, split over the threads
// (so the pages are first touched in parallel too).
void BM_ReadRawBytes(benchmark::State& state) {
  const BenchFile& file = benchFile();
  const ConcurrencyLimit limit(threadsOf(state));
  const std::size_t size = file.bytes.size();
  constexpr std::size_t kChunk = std::size_t{1} << 22;
  const BusyThreads busy;
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    concurrentPerform((size + kChunk - 1) / kChunk, [&](std::size_t i) {
      const std::size_t at = i * kChunk;
      std::memcpy(copy.get() + at, file.bytes.data() + at, std::min(kChunk, size - at));
    });
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  setCounters(state, busy);
}

constexpr std::int64_t kRowsPerBand = kTileSize;

// Every row of every channel unpacked into planes made for the purpose, in parallel over bands
// of rows; with `buildTiles`, the planes are then turned into premultiplied tiles as a reader
// that keeps whole planes would, also in parallel.
void unpackAndBuild(benchmark::State& state, bool buildTiles) {
  const BenchFile& file = benchFile();
  const ConcurrencyLimit limit(threadsOf(state));
  struct Band {
    std::size_t channel;
    std::int64_t firstRow;
    std::int64_t offset;
  };
  std::vector<Band> bands;
  for (std::size_t c = 0; c < file.channels.size(); ++c) {
    std::int64_t offset = 0;
    const Channel& channel = file.channels[c];
    for (std::int64_t r = 0; r < channel.h; ++r) {
      if (r % kRowsPerBand == 0) bands.push_back({c, r, offset});
      offset += channel.packed.counts[static_cast<std::size_t>(r)];
    }
  }
  const TileGrid grid(kPhotoWidth, kPhotoHeight);
  const std::vector<LayerSource> rects = [] {
    std::vector<LayerSource> out;
    for (int i = 0; i < kLayers; ++i) {
      const IRect rect = i == 0 ? IRect{0, 0, kPhotoWidth, kPhotoHeight}
                                : IRect{(i * 331) % 3000, (i * 197) % 2000, 3000, 2000};
      out.push_back({rect, RGBABuffer(1, 1)});
    }
    return out;
  }();
  const BusyThreads busy;
  for (auto _ : state) {
    std::vector<std::vector<std::uint8_t>> planes(file.channels.size());
    concurrentPerform(planes.size(), [&](std::size_t c) {
      planes[c].resize(static_cast<std::size_t>(file.channels[c].w * file.channels[c].h));
    });
    concurrentPerform(bands.size(), [&](std::size_t b) {
      const Band& band = bands[b];
      const Channel& channel = file.channels[band.channel];
      std::int64_t offset = band.offset;
      const std::int64_t end = std::min(channel.h, band.firstRow + kRowsPerBand);
      for (std::int64_t r = band.firstRow; r < end; ++r) {
        const std::int64_t count = channel.packed.counts[static_cast<std::size_t>(r)];
        PSDFile::unpackBitsWindow(
            std::span(channel.packed.data)
                .subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)),
            0, channel.w, planes[band.channel].data() + r * channel.w);
        offset += count;
      }
    });
    if (buildTiles) {
      std::vector<TileSet> layers(kLayers, TileSet(grid));
      for (int i = 0; i < kLayers; ++i) {
        const IRect rect = rects[static_cast<std::size_t>(i)].rect;
        const auto& alpha = planes[static_cast<std::size_t>(4 * i)];
        const auto& red = planes[static_cast<std::size_t>(4 * i + 1)];
        const auto& green = planes[static_cast<std::size_t>(4 * i + 2)];
        const auto& blue = planes[static_cast<std::size_t>(4 * i + 3)];
        const std::vector<int> tiles = grid.tiles(rect);
        concurrentPerform(tiles.size(), [&](std::size_t t) {
          const IRect part = grid.rect(tiles[t]).intersection(rect);
          auto tile = std::make_shared<Tile>();
          for (std::int64_t y = part.y; y < part.maxY(); ++y) {
            std::uint8_t* out = tile->row(static_cast<int>(y & 255)) + (part.x & 255) * 4;
            const std::size_t at =
                static_cast<std::size_t>((y - rect.y) * rect.w + part.x - rect.x);
            for (std::int64_t x = 0; x < part.w; ++x) {
              const unsigned a = alpha[at + x];
              out[4 * x] = static_cast<std::uint8_t>((red[at + x] * a + 127) / 255);
              out[4 * x + 1] = static_cast<std::uint8_t>((green[at + x] * a + 127) / 255);
              out[4 * x + 2] = static_cast<std::uint8_t>((blue[at + x] * a + 127) / 255);
              out[4 * x + 3] = static_cast<std::uint8_t>(a);
            }
          }
          layers[static_cast<std::size_t>(i)].setTile(tiles[t], std::move(tile));
        });
      }
      benchmark::DoNotOptimize(layers.data());
    }
    benchmark::DoNotOptimize(planes.data());
  }
  setCounters(state, busy);
}

void BM_UnpackChannels(benchmark::State& state) { unpackAndBuild(state, false); }
void BM_UnpackChannelsThenBuildTiles(benchmark::State& state) { unpackAndBuild(state, true); }

// The same planes compressed with zlib (one stream per band of 256 rows, so that the loop can
// be parallel like the others) and inflated again.
void BM_ZlibInflatePlanes(benchmark::State& state) {
  const BenchFile& file = benchFile();
  const ConcurrencyLimit limit(threadsOf(state));
  struct Stream {
    std::size_t channel;
    std::int64_t firstRow;
    std::vector<std::uint8_t> deflated;
    std::size_t size;
  };
  static const std::vector<Stream> streams = [&] {
    std::vector<Stream> out;
    for (std::size_t c = 0; c < file.channels.size(); ++c) {
      const Channel& channel = file.channels[c];
      for (std::int64_t r = 0; r < channel.h; r += kRowsPerBand) {
        const std::size_t size =
            static_cast<std::size_t>(std::min(kRowsPerBand, channel.h - r) * channel.w);
        uLongf length = compressBound(size);
        std::vector<std::uint8_t> deflated(length);
        compress2(deflated.data(), &length, channel.plane.data() + r * channel.w, size,
                  Z_DEFAULT_COMPRESSION);
        deflated.resize(length);
        out.push_back({c, r, std::move(deflated), size});
      }
    }
    return out;
  }();
  const BusyThreads busy;
  for (auto _ : state) {
    std::vector<std::vector<std::uint8_t>> planes(file.channels.size());
    concurrentPerform(planes.size(), [&](std::size_t c) {
      planes[c].resize(static_cast<std::size_t>(file.channels[c].w * file.channels[c].h));
    });
    concurrentPerform(streams.size(), [&](std::size_t s) {
      const Stream& stream = streams[s];
      uLongf length = stream.size;
      uncompress(planes[stream.channel].data() + stream.firstRow * file.channels[stream.channel].w,
                 &length, stream.deflated.data(), stream.deflated.size());
    });
    benchmark::DoNotOptimize(planes.data());
  }
  setCounters(state, busy);
}

// What one open adds to the resident memory at its peak, the caller's copy of the file (which
// the reader takes over) included, beside the file and the document's tiles.
void BM_PsdOpenPeakMemory(benchmark::State& state) {
  const BenchFile& file = benchFile();
  const ConcurrencyLimit limit(threadsOf(state));
  double peak = 0;
  const BusyThreads busy;
  for (auto _ : state) {
    std::shared_ptr<LumatelDocument> document;
    peak = 1024.0 * 1024.0 * peakMegabytes([&] {
             std::vector<std::uint8_t> bytes = file.bytes;
             document = LumatelPSD::read(std::move(bytes));
           });
    benchmark::DoNotOptimize(document.get());
  }
  const double fileBytes = static_cast<double>(file.bytes.size());
  const double documentBytes = static_cast<double>(file.documentBytes);
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["peak_MiB"] = peak / kMiB;
  state.counters["file_MiB"] = fileBytes / kMiB;
  state.counters["document_MiB"] = documentBytes / kMiB;
  state.counters["peak_over_file_plus_document"] = peak / (fileBytes + documentBytes);
  busy.set(state);
}

// Argument: threads (0 for every core).
BENCHMARK(BM_PsdOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadRawBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackChannelsThenBuildTiles)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ZlibInflatePlanes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsdOpenPeakMemory)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumatel::bench
