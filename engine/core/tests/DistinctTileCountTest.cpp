#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/DistinctTileCount.h"

namespace lumatel {
namespace {

TEST(DistinctTileCountTest, SharedTilesCountOnceUntilTheLastListGoes) {
  const TilePtr a = std::make_shared<Tile>(), b = std::make_shared<Tile>(),
                c = std::make_shared<Tile>();
  const std::vector<TilePtr> first{a, nullptr, b};
  const std::vector<TilePtr> second{a, c, c};  // a tile twice in one list
  DistinctTileCount count;
  EXPECT_EQ(count.count(), 0u);

  count.add(first);
  EXPECT_EQ(count.count(), 2u);
  count.add(second);
  EXPECT_EQ(count.count(), 3u);
  EXPECT_EQ(count.bytes(), 3 * static_cast<std::int64_t>(kTileBytes));

  count.remove(first);  // a stays: the second list holds it
  EXPECT_EQ(count.count(), 2u);
  count.remove(std::vector<TilePtr>{b});  // no longer counted: ignored
  EXPECT_EQ(count.count(), 2u);
  count.remove(second);
  EXPECT_EQ(count.count(), 0u);

  count.add(second);
  count.clear();
  EXPECT_EQ(count.bytes(), 0);
}

}  // namespace
}  // namespace lumatel
