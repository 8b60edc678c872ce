#include "bench/BenchSupport.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/SeededRandom.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::bench {

RGBABuffer photoLikePicture(int width, int height, std::uint64_t seed) {
  RGBABuffer buffer(width, height);
  SeededRandom random(seed);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = buffer.row(y);
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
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

void memcpyTilesParallel(benchmark::State& state, const std::vector<const Tile*>& tiles) {
  std::vector<std::uint8_t> to(tiles.size() * kTileBytes, 1);
  for (auto _ : state) {
    concurrentPerform(tiles.size(), [&](std::size_t i) {
      std::memcpy(to.data() + i * kTileBytes, tiles[i]->pixels(), kTileBytes);
    });
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(to.size()));
}

void memcpyTilesIntoNewTiles(benchmark::State& state, const std::vector<const Tile*>& tiles) {
  std::vector<TilePtr> copies(tiles.size());
  for (auto _ : state) {
    concurrentPerform(tiles.size(), [&](std::size_t i) {
      auto copy = std::make_shared<Tile>(Tile::Uninitialized{});
      std::memcpy(copy->pixels(), tiles[i]->pixels(), kTileBytes);
      copies[i] = std::move(copy);
    });
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(tiles.size() * kTileBytes));
}

}  // namespace lumatel::bench
