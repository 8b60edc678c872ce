// The native document file on the shared ten-layer 6000 x 4000 document: taking a snapshot
// with and without preview, encoding it (all cores and one thread), saving it into a file with
// fsync, opening that file, and reading its thumbnail. Encoding and saving compress every tile:
// before each iteration the snapshot's tiles are replaced by copies that keep no encoded form
// (the timer stopped), so no stream kept by an earlier iteration is written again. Beside them, on
// the same tiles and the same threads: a plain parallel loop of lzfseEncode (with the preview's
// PNG) and of lzfseDecode into new tiles, zlib level 1, and writing and reading the file's bytes
// raw. Counters give the file sizes: ours, zlib's and the raw tiles'.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/io/ImageExport.h"
#include "engine/io/LumatelFile.h"
#include "platform/compression/Lzfse.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kScratchBytes = kTileBytes + 4096;

// Every stored tile of the snapshot in blob order: each layer's pixels, then its mask.
std::vector<const Tile*> storedTiles(const LumatelFile::Snapshot& snapshot) {
  std::vector<const Tile*> tiles;
  for (const LumatelLayer& layer : snapshot.layers) {
    for (const auto* set : {&layer.pixels, &layer.mask}) {
      if (!*set) continue;
      for (const TilePtr& tile : (*set)->tiles()) {
        if (tile && !tile->isEmpty()) tiles.push_back(tile.get());
      }
    }
  }
  return tiles;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes);

struct Fixture {
  const LumatelDocument& document = bench::layeredPhotoDocument();
  LumatelFile::Snapshot snapshot = LumatelFile::snapshot(document, true);
  std::vector<const Tile*> tiles = storedTiles(snapshot);
  Bytes file = LumatelFile::encode(snapshot);
  // Where the file stores each tile, in blob order.
  std::vector<LumatelFile::TileEntry> stored;
  std::int64_t blobStart = 0;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumatel-bench-" + std::to_string(getpid()));

  Fixture() {
    const auto [manifest, start] = LumatelFile::manifest(file);
    blobStart = start;
    for (const LumatelFile::LayerEntry& layer : manifest.layers) {
      for (const auto* list : {&layer.pixels, &layer.mask}) {
        if (*list) stored.insert(stored.end(), (*list)->begin(), (*list)->end());
      }
    }
    std::filesystem::create_directories(folder);
    writeFile(folder / "open.lumatel", file);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void fileCounters(benchmark::State& state) {
  const Fixture& f = fixture();
  state.counters["ours_MB"] = static_cast<double>(f.file.size()) / 1e6;
  state.counters["raw_MB"] = static_cast<double>(f.tiles.size() * kTileBytes) / 1e6;
}

// A sink straight into a file descriptor.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  void write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written <= 0) throw std::runtime_error("write failed");
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
  }

 private:
  int fd_;
};

int createFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  return fd;
}

void finishFile(int fd) {
  if (::fsync(fd) != 0) throw std::runtime_error("fsync failed");
  ::close(fd);
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  const int fd = createFile(path);
  FileSink(fd).write(bytes);
  finishFile(fd);
}

Bytes readWhole(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  Bytes bytes(std::filesystem::file_size(path));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) throw std::runtime_error("read failed");
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

// ---- Snapshots ------------------------------------------------------------------------------

void BM_Snapshot(benchmark::State& state) {
  const LumatelDocument& document = fixture().document;
  const bool preview = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(LumatelFile::snapshot(document, preview));
}
BENCHMARK(BM_Snapshot)
    ->ArgName("preview")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Encoding -------------------------------------------------------------------------------

// The snapshot over copies of its tiles, frozen and keeping no encoded form: what a first save
// encodes.
LumatelFile::Snapshot withNewTiles(const LumatelFile::Snapshot& snapshot) {
  LumatelFile::Snapshot copy = snapshot;
  for (LumatelLayer& layer : copy.layers) {
    for (auto* set : {&layer.pixels, &layer.mask}) {
      if (!*set) continue;
      for (int i = 0; i < (*set)->grid().count(); ++i) {
        if (const TilePtr& tile = (*set)->tile(i)) {
          auto fresh = std::make_shared<Tile>(*tile);
          fresh->freeze();
          (*set)->setTile(i, std::move(fresh));
        }
      }
    }
  }
  return copy;
}

// Runs the body once per iteration, on one thread when the argument is 1. The body gives
// back what it made; that is released with the timer stopped, since neither ours nor the
// references would free their results as part of the work.
template <class Body>
void withThreads(
    benchmark::State& state, Body&& body, const std::function<void()>& before = [] {}) {
  std::optional<ConcurrencyLimit> limit;
  if (state.range(0) == 1) limit.emplace(1);
  for (auto _ : state) {
    state.PauseTiming();
    before();
    state.ResumeTiming();
    auto made = body();
    benchmark::DoNotOptimize(made);
    state.PauseTiming();
    made = decltype(made){};
    state.ResumeTiming();
  }
}

void BM_Encode(benchmark::State& state) {
  Fixture& f = fixture();
  LumatelFile::Snapshot snapshot;
  withThreads(
      state, [&] { return LumatelFile::encode(snapshot); },
      [&] { snapshot = withNewTiles(f.snapshot); });
  fileCounters(state);
}

// Encoding into a sink that keeps nothing: the file's pieces made, none joined.
void BM_EncodeToSink(benchmark::State& state) {
  Fixture& f = fixture();
  struct Discard final : ByteSink {
    std::size_t bytes = 0;
    void write(std::span<const std::uint8_t> piece) override { bytes += piece.size(); }
  } sink;
  LumatelFile::Snapshot snapshot;
  withThreads(
      state,
      [&] {
        LumatelFile::encode(snapshot, sink);
        return 0;
      },
      [&] { snapshot = withNewTiles(f.snapshot); });
  benchmark::DoNotOptimize(sink.bytes);
}

// Each tile compressed into new memory of its own, kept, and the preview's PNG.
void BM_LzfseLoopAndPreview(benchmark::State& state) {
  Fixture& f = fixture();
  withThreads(state, [&] {
    std::vector<std::unique_ptr<std::uint8_t[]>> out(f.tiles.size());
    std::vector<std::size_t> lengths(f.tiles.size());
    concurrentPerform(f.tiles.size(), [&](std::size_t i) {
      out[i] = std::make_unique_for_overwrite<std::uint8_t[]>(kScratchBytes);
      lengths[i] = lzfseEncode({f.tiles[i]->pixels(), kTileBytes}, {out[i].get(), kScratchBytes});
    });
    benchmark::DoNotOptimize(ImageExport::pngData(f.snapshot.preview, 72));
    return out;
  });
}

void BM_Zlib1(benchmark::State& state) {
  Fixture& f = fixture();
  const uLong bound = compressBound(kTileBytes);
  std::vector<uLongf> lengths(f.tiles.size());
  withThreads(state, [&] {
    std::vector<std::unique_ptr<std::uint8_t[]>> out(f.tiles.size());
    concurrentPerform(f.tiles.size(), [&](std::size_t i) {
      out[i] = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
      lengths[i] = bound;
      compress2(out[i].get(), &lengths[i], f.tiles[i]->pixels(), kTileBytes, 1);
    });
    return out;
  });
  std::size_t total = 0;
  for (const uLongf length : lengths) total += length;
  state.counters["zlib_MB"] = static_cast<double>(total) / 1e6;
}

// ---- Files ----------------------------------------------------------------------------------

void BM_SaveToFile(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "saved.lumatel";
  LumatelFile::Snapshot snapshot;
  withThreads(
      state,
      [&] {
        const int fd = createFile(path);
        FileSink sink(fd);
        LumatelFile::encode(snapshot, sink);
        finishFile(fd);
        return 0;
      },
      [&] { snapshot = withNewTiles(f.snapshot); });
}

void BM_RawWrite(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "raw.bin";
  withThreads(state, [&] {
    writeFile(path, f.file);
    return 0;
  });
}

void BM_OpenFile(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "open.lumatel";
  withThreads(state, [&] { return LumatelFile::decode(readWhole(path)); });
}

// The same file read raw, and its stored tiles decoded from the bytes read into new tiles.
void BM_RawReadAndDecodeLoop(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "open.lumatel";
  withThreads(state, [&] {
    const Bytes bytes = readWhole(path);
    std::vector<TilePtr> tiles(f.stored.size());
    concurrentPerform(f.stored.size(), [&](std::size_t i) {
      const LumatelFile::TileEntry& entry = f.stored[i];
      const std::uint8_t* source = bytes.data() + f.blobStart + entry.o;
      auto tile = std::make_shared<Tile>(Tile::Uninitialized{});
      if (entry.c == 0) {
        std::memcpy(tile->pixels(), source, kTileBytes);
      } else if (lzfseDecode({source, static_cast<std::size_t>(entry.n)},
                             {tile->pixels(), kTileBytes}) != kTileBytes) {
        throw std::runtime_error("a stream did not decode");
      }
      tiles[i] = std::move(tile);
    });
    return tiles;
  });
}

void BM_RawRead(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "open.lumatel";
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(path));
}

void BM_Thumbnail(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(LumatelFile::thumbnail(f.file));
}

#define THREADS(name)                 \
  BENCHMARK(name)                     \
      ->ArgName("one_thread")         \
      ->Arg(0)                        \
      ->Arg(1)                        \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()

THREADS(BM_Encode);
THREADS(BM_EncodeToSink);
THREADS(BM_LzfseLoopAndPreview);
THREADS(BM_Zlib1);
THREADS(BM_SaveToFile);
THREADS(BM_RawWrite);
THREADS(BM_OpenFile);
THREADS(BM_RawReadAndDecodeLoop);
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel
