/*
 * Builds the pictures, tile sets and layered document that benchmarks run on, and measures wall
 * time, CPU time, thread use and peak memory. Inputs derive from seeds and pixel positions alone,
 * so runs work on the same pixels. The two large shared inputs are function-local statics, built
 * on first use and kept until exit; their first call belongs outside any timed stretch. The timing
 * helpers divide process-wide CPU time by wall time, so work on unrelated threads counts too.
 */
#include "bench/BenchSupport.h"

#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/SeededRandom.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::bench {

// One random number is drawn per pixel, row by row, and shared by its three colours. Splitting the
// loop across threads or reordering it would change the picture a seed gives.
RGBABuffer photoLikePicture(int width, int height, std::uint64_t seed) {
  RGBABuffer buffer(width, height);
  SeededRandom random(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = buffer.row(y);
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      // The low four bits give 0...15, so the noise runs from -8 to 7. The waves stay within
      // 0.1...0.9, which puts channels at 17...236 before the clamp.
      const int noise = static_cast<int>(random.next() & 15) - 8;
      const auto channel = [&](double value) {
        const int byte = static_cast<int>(value * 255) + noise;
        return static_cast<std::uint8_t>(byte < 0 ? 0 : byte > 255 ? 255 : byte);
      };
      row[x * 4 + 0] = channel(0.5 + 0.4 * std::sin(u * 7 + v * 3));
      row[x * 4 + 1] = channel(0.5 + 0.4 * std::sin(u * 2 - v * 5));
      row[x * 4 + 2] = channel(0.5 + 0.4 * std::cos(u * 4 + v * 9));
      row[x * 4 + 3] = 255;
    }
  }
  return buffer;
}

// Each index writes only its own kTileBytes block, so the parallel copies need no lock.
void copyTileBytes(std::span<const Tile* const> tiles, std::uint8_t* to) {
  concurrentPerform(tiles.size(), [&](std::size_t i) {
    std::memcpy(to + i * kTileBytes, tiles[i]->pixels(), kTileBytes);
  });
}

void copyIntoNewTiles(std::span<const Tile* const> tiles, std::vector<TilePtr>& copies) {
  concurrentPerform(tiles.size(), [&](std::size_t i) {
    // The tile can start uninitialised because the memcpy below overwrites all kTileBytes of it.
    auto copy = std::make_shared<Tile>(Tile::Uninitialized{});
    std::memcpy(copy->pixels(), tiles[i]->pixels(), kTileBytes);
    // Each index assigns its own existing slot, so `copies` must already hold tiles.size()
    // entries. On later passes the assignment also releases the slot's previous tile, within the
    // timed work.
    copies[i] = std::move(copy);
  });
}

void memcpyTilesParallel(benchmark::State& state, const std::vector<const Tile*>& tiles) {
  // Filling with 1 touches the pages before the loop, so the first pass doesn't pay for their page
  // faults.
  std::vector<std::uint8_t> to(tiles.size() * kTileBytes, 1);
  for (auto _ : state) {
    copyTileBytes(tiles, to.data());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size()));
}

void memcpyTilesIntoNewTiles(benchmark::State& state, const std::vector<const Tile*>& tiles) {
  std::vector<TilePtr> copies(tiles.size());
  for (auto _ : state) {
    copyIntoNewTiles(tiles, copies);
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(tiles.size() * kTileBytes));
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  // Keeps the compiler from moving the work's memory writes past the second clock reading.
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

namespace {

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

BusyThreads::BusyThreads() : cpu_(processCpuSeconds()), wall_(wallSeconds()) {}

void BusyThreads::set(benchmark::State& state, const std::string& counter) const {
  const double wall = wallSeconds() - wall_;
  // For example, 12 CPU seconds over 4 wall seconds give 3 busy threads.
  const double busy = wall > 0 ? (processCpuSeconds() - cpu_) / wall : 0;
  state.counters[counter] = std::round(busy * 10) / 10;
}

// The counters divide totals, so long passes weigh more: 2 s and 4 s against 1 s and 3 s give 6 /
// 4 = 1.5. CPU time is read around each side separately, which keeps the reference's threads out
// of ours.
void timePaired(benchmark::State& state, const std::string& reference,
                const std::function<void()>& ours, const std::function<void()>& theirs) {
  double own = 0, other = 0, ownCpu = 0, otherCpu = 0;
  for (auto _ : state) {
    double cpu = processCpuSeconds();
    const double seconds = secondsOf(ours);
    ownCpu += processCpuSeconds() - cpu;
    state.SetIterationTime(seconds);
    own += seconds;
    cpu = processCpuSeconds();
    other += secondsOf(theirs);
    otherCpu += processCpuSeconds() - cpu;
  }
  state.counters["x_" + reference + "_time"] = other > 0 ? own / other : 0;
  state.counters["threads"] = own > 0 ? std::round(ownCpu / own * 10) / 10 : 0;
  state.counters[reference + "_threads"] = other > 0 ? std::round(otherCpu / other * 10) / 10 : 0;
}

namespace {

std::int64_t statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // `field` must include its colon, as in "VmRSS:". atoll skips the padding after it and stops
    // before the unit; a missing field gives 0.
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  }
  return 0;
}

}  // namespace

double peakMegabytes(const std::function<void()>& call) {
  malloc_trim(0);
  // Writing 5 resets VmHWM to the current resident size. The temporary stream closes at the end of
  // this statement, so the reset is done before the call runs.
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::int64_t before = statusKilobytes("VmRSS:");
  call();
  return static_cast<double>(statusKilobytes("VmHWM:") - before) / 1024.0;
}

const LumatelDocument& layeredPhotoDocument() {
  static const std::unique_ptr<LumatelDocument> document = [] {
    auto made = std::make_unique<LumatelDocument>(kPhotoWidth, kPhotoHeight, 300);
    const TileGrid grid = made->grid();
    std::vector<LumatelLayer> layers;
    for (int k = 1; k <= 6; ++k) {
      LumatelLayer layer = LumatelLayer::pixelLayer("Photo " + std::to_string(k), grid);
      layer.pixels->load(
          photoLikePicture(kPhotoWidth, kPhotoHeight, static_cast<std::uint64_t>(k)));
      layers.push_back(std::move(layer));
    }
    for (int k = 7; k <= 8; ++k) {
      LumatelLayer layer = LumatelLayer::pixelLayer("Half " + std::to_string(k), grid);
      // Only half the width is generated and written at the origin; the right half of the layer
      // receives no pixels.
      const RGBABuffer half =
          photoLikePicture(kPhotoWidth / 2, kPhotoHeight, static_cast<std::uint64_t>(k));
      layer.pixels->write(half, IRect{0, 0, half.width(), half.height()});
      layers.push_back(std::move(layer));
    }
    LumatelLayer flat = LumatelLayer::pixelLayer("Flat", grid);
    flat.pixels->fillAll(RGBA8{180, 140, 90, 255});
    layers.push_back(std::move(flat));
    LumatelLayer masked = LumatelLayer::pixelLayer("Masked", grid);
    masked.pixels->load(photoLikePicture(kPhotoWidth, kPhotoHeight, 10));
    // The mask's ramp is written to alpha alone: 0 at x = 0, 127 at x = 3000 and 255 at x = 5999.
    RGBABuffer ramp(kPhotoWidth, kPhotoHeight);
    for (int y = 0; y < kPhotoHeight; ++y) {
      std::uint8_t* row = ramp.row(y);
      for (int x = 0; x < kPhotoWidth; ++x)
        row[x * 4 + 3] = static_cast<std::uint8_t>(x * 255 / (kPhotoWidth - 1));
    }
    masked.mask = TileSet(grid);
    masked.mask->load(ramp);
    layers.push_back(std::move(masked));
    // The id is read before the vector is moved away on the next line.
    const Uuid top = layers.back().id;
    made->setLayers(std::move(layers));
    made->setActiveID(top);
    made->resetHistory();
    return made;
  }();
  return *document;
}

TileSet semiTransparentLayer(const RGBABuffer& photo, int l) {
  const TileGrid grid(photo.width(), photo.height());
  TileSet set(grid);
  // Each task writes only its own tile and reads the shared photo. Positions are taken in picture
  // coordinates, so the pattern runs on across tile borders.
  concurrentPerform(static_cast<std::size_t>(grid.count()), [&](std::size_t t) {
    const IRect r = grid.rect(static_cast<int>(t));
    Tile& tile = set.writable(static_cast<int>(t));
    const int shift = 211 * l, turn = l % 3;
    for (int y = 0; y < r.h; ++y) {
      const int py = static_cast<int>(r.y) + y;
      const std::uint8_t* source = photo.row(py);
      std::uint8_t* out = tile.row(y);
      // The source column wraps round the photo: in layer 1, column 5900 of a 6000-wide photo
      // reads column 111.
      int sx = (static_cast<int>(r.x) + shift) % photo.width();
      for (int x = 0; x < r.w; ++x, ++sx) {
        if (sx == photo.width()) sx = 0;
        const int px = static_cast<int>(r.x) + x;
        const std::uint8_t* p = source + sx * 4;
        // The mask keeps 0...127, hence alpha 96...223. For px = 10, py = 20, l = 1 the sum is
        // 171, which leaves 43 and gives 139.
        const int a = 96 + ((px * 3 + py * 5 + l * 41) & 127);
        for (int c = 0; c < 3; ++c) {
          const int channel = c + turn < 3 ? c + turn : c + turn - 3;
          // Premultiplies, rounding down, so no colour exceeds its alpha: 200 at alpha 139 becomes
          // 109. The photo's own alpha is ignored.
          out[x * 4 + c] = static_cast<std::uint8_t>(p[channel] * a / 255);
        }
        out[x * 4 + 3] = static_cast<std::uint8_t>(a);
      }
    }
  });
  return set;
}

// All layers derive from one photo, which is freed once they are built.
const std::vector<TileSet>& semiTransparentLayers() {
  static const std::vector<TileSet> layers = [] {
    const RGBABuffer photo = photoLikePicture();
    std::vector<TileSet> sets;
    for (int l = 0; l < kSemiTransparentLayers; ++l) sets.push_back(semiTransparentLayer(photo, l));
    return sets;
  }();
  return layers;
}

}  // namespace lumatel::bench
