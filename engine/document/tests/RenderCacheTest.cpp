/*
 * Tests the cache of rasters used in rendering. A lookup passes an id, a key and a builder, and
 * the builder runs when the id has no entry under that key. Content rasters and effect rasters are
 * kept apart. The tests count builder runs to tell hits from misses, and compare returned pointers
 * to see whether the same raster came back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "engine/document/RenderCache.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

TileSet oneTileRaster(std::uint8_t value) {
  TileSet set(TileGrid(300, 200));
  set.setPixel(1, 1, {value, value, value, 255});
  return set;
}

TEST(RenderCacheTest, ContentRastersAreKeptPerIdAndKey) {
  RenderCache cache;
  const Uuid id = Uuid::random();
  int builds = 0;
  auto make = [&] {
    ++builds;
    // The pixel value is the number of the build, so a raster tells which run produced it.
    return oneTileRaster(static_cast<std::uint8_t>(builds));
  };
  const RenderCache::Raster first = cache.raster(id, "t300x200a", make);
  EXPECT_EQ(cache.raster(id, "t300x200a", make), first);
  EXPECT_EQ(builds, 1);

  const RenderCache::Raster second = cache.raster(id, "t300x200b", make);
  // The first raster is still held here, so its address cannot be reused and differing pointers do
  // mean differing rasters.
  EXPECT_NE(second, first);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(cache.raster(id, "t300x200a", make)->pixel(1, 1)[0], 3);  // the entry was replaced
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(cache.rasterCount(), 1u);
  EXPECT_EQ(cache.effectCount(), 0u);

  cache.raster(Uuid::random(), "t300x200a", make);  // another id has an entry of its own
  EXPECT_EQ(builds, 4);
  EXPECT_EQ(cache.rasterCount(), 2u);
}

TEST(RenderCacheTest, EffectRastersRememberNothingToDraw) {
  RenderCache cache;
  const Uuid id = Uuid::random();
  int builds = 0;
  auto none = [&]() -> std::optional<TileSet> {
    ++builds;
    // An empty result is stored too: the second lookup returns null without another build.
    return std::nullopt;
  };
  EXPECT_EQ(cache.effect(id, "0-300x200-e", none), nullptr);
  EXPECT_EQ(cache.effect(id, "0-300x200-e", none), nullptr);
  EXPECT_EQ(builds, 1);

  auto some = [&]() -> std::optional<TileSet> {
    ++builds;
    return oneTileRaster(9);
  };
  const RenderCache::Raster shadow = cache.effect(id, "1-300x200-e", some);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(cache.effect(id, "1-300x200-e", some), shadow);
  EXPECT_EQ(builds, 2);
  // The two maps are apart: a content raster of the same id and key is built separately.
  cache.raster(id, "1-300x200-e", [] { return oneTileRaster(1); });
  EXPECT_EQ(cache.effect(id, "1-300x200-e", some), shadow);
  EXPECT_EQ(builds, 2);
}

TEST(RenderCacheTest, ClearAndPrune) {
  RenderCache cache;
  const Uuid kept = Uuid::random(), gone = Uuid::random();
  int builds = 0;
  auto make = [&] {
    ++builds;
    return oneTileRaster(1);
  };
  // Goes through the same builder, so one counter covers both kinds.
  auto effect = [&]() -> std::optional<TileSet> { return make(); };
  for (const Uuid& id : {kept, gone}) {
    cache.raster(id, "f", make);
    cache.effect(id, "e", effect);
  }
  cache.prune({kept});
  EXPECT_EQ(cache.rasterCount(), 1u);
  EXPECT_EQ(cache.effectCount(), 1u);
  builds = 0;
  cache.raster(kept, "f", make);
  cache.effect(kept, "e", effect);
  EXPECT_EQ(builds, 0);
  // The pruned id builds again, which brings the counter to 1; the lookup after clear brings it to
  // 2.
  cache.raster(gone, "f", make);
  EXPECT_EQ(builds, 1);

  cache.clear();
  EXPECT_EQ(cache.rasterCount(), 0u);
  EXPECT_EQ(cache.effectCount(), 0u);
  cache.raster(kept, "f", make);
  EXPECT_EQ(builds, 2);
}

// A plan may hand a cached raster on as a layer's own pixels (rasterizing does); the writes
// that follow must not reach the cache.
TEST(RenderCacheTest, StoredRastersAreFrozen) {
  RenderCache cache;
  const Uuid id = Uuid::random();
  const RenderCache::Raster cached = cache.raster(id, "s", [] { return oneTileRaster(7); });
  TileSet taken = *cached;
  taken.setPixel(1, 1, {1, 1, 1, 1});
  // The builder offers an empty raster, so a miss would show up as a pixel other than 7.
  EXPECT_EQ(cache.raster(id, "s", [] { return TileSet(); })->pixel(1, 1), (RGBA8{7, 7, 7, 255}));
}

TEST(RenderCacheTest, ManyThreadsLookUpAndStore) {
  RenderCache cache;
  std::vector<Uuid> ids(16);
  for (Uuid& id : ids) id = Uuid::random();
  std::atomic<int> builds{0};
  // 400 calls over 16 ids make 25 lookups for each id, many of them at the same time.
  concurrentPerform(400, [&](std::size_t i) {
    const Uuid& id = ids[i % ids.size()];
    const RenderCache::Raster raster = cache.raster(id, "k", [&] {
      ++builds;
      // The value repeats the id's index, so a raster handed out for the wrong id is noticed.
      return oneTileRaster(static_cast<std::uint8_t>(i % ids.size()));
    });
    EXPECT_EQ(raster->pixel(1, 1)[0], i % ids.size());
  });
  EXPECT_EQ(cache.rasterCount(), ids.size());
  // Threads that miss the same id together may each build it, so 16 is a lower bound and not the
  // exact count.
  EXPECT_GE(builds.load(), static_cast<int>(ids.size()));
  const int settled = builds.load();
  for (const Uuid& id : ids) cache.raster(id, "k", [&] { return ++builds, TileSet(); });
  EXPECT_EQ(builds.load(), settled);
}

}  // namespace
}  // namespace lumatel
