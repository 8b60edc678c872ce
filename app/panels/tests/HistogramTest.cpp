// The histogram counts: the sampling lattice and unpremultiplying of tiny pictures, the tile
// by tile counts of a layered picture against its flattened buffer, the Auto Levels range,
// the cache on a clock of the test's own, and the counting off the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/panels/Histogram.h"
#include "app/panels/HistogramCache.h"
#include "engine/document/tests/RendererFixture.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

using Clock = std::chrono::steady_clock;

// A picture of one colour with, where `odd` is set, another colour on every odd row or column.
std::vector<std::uint8_t> picture(int width, int height, RGBA8 fill,
                                  std::optional<RGBA8> odd = std::nullopt) {
  // The cast comes first so that the whole product is worked out in std::size_t and not in int.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Only pixels with both x and y even keep `fill`. A lattice of step 2 that starts at 0, 0
      // therefore sees `fill` alone, and a sample taken anywhere else shows up as `odd`.
      const RGBA8 p = odd && (x % 2 == 1 || y % 2 == 1) ? *odd : fill;
      std::copy(p.begin(), p.end(), bytes.begin() + (static_cast<std::size_t>(y) * width + x) * 4);
    }
  }
  return bytes;
}

TEST(HistogramTest, SamplingStepFollowsTheSquareRootOfTheArea) {
  const struct {
    // The steps fit the whole part of sqrt(width * height) / 200, and never less than 1. 399 x 400
    // gives 399.5 / 200 = 1.99 and stays at 1, 400 x 400 gives exactly 2, and 6000 x 4000 gives
    // 4899 / 200 = 24.5, so 24. The empty picture has to give 1 as well, not 0.
    int width, height, step;
  } cases[] = {{0, 0, 1},     {300, 1, 1},      {399, 400, 1},
               {400, 400, 2}, {4000, 3000, 17}, {6000, 4000, 24}};
  for (const auto& c : cases) {
    EXPECT_EQ(Histogram::samplingStep(c.width, c.height), c.step) << c.width << "x" << c.height;
  }
}

TEST(HistogramTest, ComputeCountsTinyPictures) {
  // Colours are premultiplied, so each sample is divided by its alpha before it is counted: red 64
  // at alpha 128 is 64 * 255 / 128 = 127.5, cut to 127, and 200 at alpha 100 would be 510, held at
  // 255. Luminance is rounded instead: pure green is 0.587 * 255 = 149.7 and lands on 150.
  const struct {
    const char* name;
    int width, height;
    RGBA8 fill;
    std::optional<RGBA8> odd;
    // 0 is luminance, 1 red, 2 green and 3 blue; a number outside these falls back to luminance.
    int channel;
    // -1 also serves the 300 x 1 picture, where only the total is checked: its samples fall on two
    // levels, 150 on 10 and 150 on 200.
    int level;  // where every sample lands (-1: nowhere)
    std::int64_t samples;
  } cases[] = {
      {"half-covered red unpremultiplies by integer division",
       1,
       1,
       {64, 0, 0, 128},
       {},
       1,
       127,
       1},
      {"opaque red is luminance 76", 2, 2, {255, 0, 0, 255}, {}, 0, 76, 4},
      {"white is 255 on red", 3, 1, {255, 255, 255, 255}, {}, 1, 255, 3},
      {"white is 255 on green", 3, 1, {255, 255, 255, 255}, {}, 2, 255, 3},
      {"white is 255 on blue", 3, 1, {255, 255, 255, 255}, {}, 3, 255, 3},
      {"white is 255 on luminance", 3, 1, {255, 255, 255, 255}, {}, 0, 255, 3},
      {"a colour above its alpha is capped", 1, 1, {200, 200, 200, 100}, {}, 0, 255, 1},
      {"an unknown channel is luminance", 1, 1, {0, 255, 0, 255}, {}, 7, 150, 1},
      {"all transparent counts nothing", 5, 5, {0, 0, 0, 0}, {}, 0, -1, 0},
      {"300 x 1 counts every pixel", 300, 1, {10, 10, 10, 255}, {{200, 200, 200, 255}}, 0, -1, 300},
      {"400 x 400 counts the even rows and columns",
       400,
       400,
       {10, 10, 10, 255},
       {{200, 200, 200, 255}},
       0,
       10,
       40000},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = picture(c.width, c.height, c.fill, c.odd);
    const HistogramCounts counts = Histogram::compute(bytes, c.width, c.height, c.channel);
    // The total is checked apart from the level, so a sample that strays to another level or is
    // counted twice fails the case too.
    std::int64_t total = 0;
    for (const std::int64_t n : counts) total += n;
    EXPECT_EQ(total, c.samples) << c.name;
    if (c.level >= 0) {
      EXPECT_EQ(counts[static_cast<std::size_t>(c.level)], c.samples) << c.name;
    }
  }
}

TEST(HistogramTest, ComputeRefusesABufferShorterThanItsSize) {
  const std::vector<std::uint8_t> bytes = picture(2, 2, {255, 255, 255, 255});
  // The buffer holds 2 * 2 * 4 = 16 bytes while 3 x 3 needs 36. The answer is all zeros, not a
  // partial count of the pixels that are there.
  EXPECT_EQ(Histogram::compute(bytes, 3, 3, 0), HistogramCounts{});
}

// Twenty layers of every kind that changes the composite: pixel blocks in several blend modes
// and opacities across tile borders, adjustments, a group with a clipped layer, a hidden one.
std::vector<LumatelLayer> twentyLayers(const TileGrid& grid) {
  std::vector<LumatelLayer> layers;
  // An opaque gradient below everything else, so that neighbouring pixels differ and a sample
  // taken one pixel off changes the counts.
  layers.push_back(pixelLayerOf("Photo", rasterOf(grid, [](int x, int y) {
                                  return RGBA8{static_cast<std::uint8_t>(x % 256),
                                               static_cast<std::uint8_t>(y % 256),
                                               static_cast<std::uint8_t>((x + y) % 256), 255};
                                })));
  const BlendMode modes[] = {BlendMode::normal, BlendMode::multiply, BlendMode::screen,
                             BlendMode::overlay, BlendMode::difference};
  for (int i = 1; i < 15; ++i) {
    // The steps of 53 and 37 scatter the blocks, and some run over the picture's edge: block 9
    // starts at x = 477 and is 263 wide, which ends at 740 in a picture 700 wide.
    const IRect block{(i * 53) % 500, (i * 37) % 400, 200 + i * 7, 130 + i * 5};
    const auto c = static_cast<std::uint8_t>(i * 17);
    const auto a = static_cast<std::uint8_t>(120 + i * 9);
    // A premultiplied component may not exceed its alpha, and c * a / 255 keeps to that. Block 14
    // has c = 238 and a = 246, which gives 229. Up to i = 14 both c and a also fit in a byte.
    const auto premul = static_cast<std::uint8_t>(c * a / 255);
    layers.push_back(pixelLayerOf("Block " + std::to_string(i),
                                  paintedRaster(grid, block, {premul, 0, premul, a}), modes[i % 5],
                                  0.4 + i * 0.04));
  }
  AdjustmentSpec curve(AdjustmentType::curves);
  curve.curves[0] = {{0, 0.1}, {0.5, 0.8}, {1, 1}};
  layers.push_back(adjustmentLayerOf(curve));
  layers.push_back(
      adjustmentLayerOf(AdjustmentSpec(AdjustmentType::invert), BlendMode::normal, 0.3));
  LumatelLayer clipped =
      pixelLayerOf("Clipped", paintedRaster(grid, {0, 0, 700, 530}, {0, 90, 0, 90}));
  // The layer is as large as the picture, but clipping confines it to Base, the layer before it in
  // the group.
  clipped.isClipping = true;
  layers.push_back(groupLayerOf(
      {pixelLayerOf("Base", paintedRaster(grid, {100, 100, 300, 300}, {50, 50, 200, 255})),
       std::move(clipped)},
      BlendMode::normal, 0.8));
  LumatelLayer hidden =
      pixelLayerOf("Hidden", paintedRaster(grid, {0, 0, 700, 530}, {255, 255, 255, 255}));
  // Opaque white over the whole picture: a count that overlooked the flag would lose everything
  // below it.
  hidden.isVisible = false;
  layers.push_back(std::move(hidden));
  layers.push_back(adjustmentLayerOf(AdjustmentSpec(AdjustmentType::levels)));
  return layers;
}

TEST(HistogramTest, TileByTileCountsEqualThoseOfTheFlattenedPicture) {
  auto document = std::make_shared<LumatelDocument>(700, 530, 72, twentyLayers(TileGrid(700, 530)),
                                                    std::nullopt);
  // The group counts as one layer here: the photo, 14 blocks, two adjustments, the group, the
  // hidden layer and the last adjustment make 20.
  ASSERT_EQ(document->layers().size(), 20u);
  const RGBABuffer flat = document->flattened();
  // The span borrows the memory of `flat`, which has to outlive it, and reads the rows as one run
  // of 700 * 4 bytes each with no padding between them.
  const std::span<const std::uint8_t> bytes(flat.row(0), static_cast<std::size_t>(700) * 530 * 4);
  // At 700 x 530 the sampling step is 3 (609 / 200), so the tiles have to share one lattice laid
  // over the whole picture for the counts to agree.
  for (int channel = 0; channel < 4; ++channel) {
    EXPECT_EQ(
        Histogram::countLayers(document->layers(), document->grid(), document->cache(), channel),
        Histogram::compute(bytes, 700, 530, channel))
        << "channel " << channel;
  }
}

HistogramCounts countsAt(std::initializer_list<std::pair<int, std::int64_t>> levels) {
  // Levels not named stay at zero, and a level named twice keeps its last count.
  HistogramCounts counts{};
  for (const auto& [level, n] : levels) counts[static_cast<std::size_t>(level)] = n;
  return counts;
}

TEST(HistogramTest, AutoLevelsRangeClipsHalfAPerCentFromEachEnd) {
  // Each end moves inwards until the running sum exceeds the clip; merely reaching it is not
  // enough. Of 10000 samples the clip is 50: a tail of 100 at level 10 stops the low end there,
  // while tails of 40 or 50 are passed over. The ends must then lie more than 4 levels apart, or
  // there is no range.
  const struct {
    const char* name;
    HistogramCounts counts;
    std::optional<LevelsRange> range;
  } cases[] = {
      {"tails beyond the clip", countsAt({{10, 100}, {100, 9800}, {200, 100}}),
       LevelsRange{10, 200}},
      {"tails within the clip", countsAt({{10, 40}, {100, 9920}, {200, 40}}), std::nullopt},
      {"a tail of exactly the clip is clipped", countsAt({{10, 50}, {20, 9900}, {200, 50}}),
       std::nullopt},
      {"exactly the clip at both ends", countsAt({{0, 50}, {30, 4950}, {220, 4950}, {255, 50}}),
       LevelsRange{30, 220}},
      {"one flat grey", countsAt({{128, 5000}}), std::nullopt},
      {"nothing counted", HistogramCounts{}, std::nullopt},
      {"a range of exactly 4 levels", countsAt({{100, 5000}, {104, 5000}}), std::nullopt},
      {"a range of 5 levels", countsAt({{100, 5000}, {105, 5000}}), LevelsRange{100, 105}},
  };
  for (const auto& c : cases) EXPECT_EQ(autoLevelsRange(c.counts), c.range) << c.name;
}

// A small picture (counted at once) with the cache on a clock the script moves.
struct CacheScript {
  // Starts well above zero so that a script can also turn the clock back.
  Clock::time_point now{std::chrono::hours(100)};
  // The lambda holds `this`, so a CacheScript must stay where it was made: a copy's cache would go
  // on reading the first one's clock.
  HistogramCache cache{[this] { return now; }};
  std::shared_ptr<LumatelDocument> document = newDocument();

  static std::shared_ptr<LumatelDocument> newDocument() {
    return std::make_shared<LumatelDocument>(64, 48, 72, OmbrelColor(0.5, 0.5, 0.5, 1));
  }
  // Words: "r<channel>" a request, "c" a committed change, "+<ms>" / "-<ms>" the clock moved,
  // "n" the picture closed and a new one of the same kind opened.
  void run(const std::string& script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
      const std::string rest = word.substr(1);
      switch (word[0]) {
        case 'r':
          // A failed ASSERT leaves only run(); the calling test carries on with its own checks.
          ASSERT_TRUE(cache.counts(document, std::stoi(rest)).has_value());
          break;
        case 'c':
          // No layer is touched: the new history step alone makes the picture count as changed.
          document->commit("Change");
          break;
        case '+':
          now += std::chrono::milliseconds(std::stoi(rest));
          break;
        case '-':
          now -= std::chrono::milliseconds(std::stoi(rest));
          break;
        case 'n':
          // The old picture is let go before the new one is made, so the new one may even get the
          // same address. The cache has to tell them apart by more than that.
          document.reset();
          document = newDocument();
          break;
        default:
          FAIL() << word;
      }
    }
  }
};

TEST(HistogramTest, CacheAnswersRecountsAndForgetsByItsRules) {
  // An entry's age matters only once the picture has changed, and it runs from the count, not from
  // the last request: 1000 + 400 ms is still young, 1500 ms is old. A negative age is old too.
  // Each picture has one entry, for the channel last asked, which is why alternating channels
  // never hit it.
  const struct {
    const char* name;
    const char* script;
    int counted;
  } cases[] = {
      {"an unchanged picture is never recounted", "r0 +60000 r0 +60000 r0", 1},
      {"a young entry answers for a changed picture", "r0 c +1000 r0 c +400 r0", 1},
      {"an old entry is recounted once", "r0 c +1500 r0 r0 +1000 r0", 2},
      {"another channel is recounted", "r0 r1", 2},
      {"alternating channels recount every time", "r0 r1 r0 r1 r0", 5},
      {"a new picture does not inherit a closed one's counts", "r0 n r0", 2},
      {"a clock set back makes an entry old", "r0 c -10000 r0", 2},
  };
  for (const auto& c : cases) {
    CacheScript script;
    script.run(c.script);
    EXPECT_EQ(script.cache.countsMade(), c.counted) << c.name;
    EXPECT_EQ(script.cache.entryCount(), 1u) << c.name;
  }
}

TEST(HistogramTest, CacheDropsTheEntriesOfClosedPictures) {
  HistogramCache cache;
  auto first = CacheScript::newDocument();
  auto second = CacheScript::newDocument();
  cache.counts(first, 0);
  cache.counts(second, 0);
  EXPECT_EQ(cache.entryCount(), 2u);
  // This was the only owner, as the cache keeps no picture alive. The entry is gone at the next
  // look, with no request needed in between.
  first.reset();
  EXPECT_EQ(cache.entryCount(), 1u);
}

// A large picture: a photo-like background, a block and an adjustment layer.
std::shared_ptr<LumatelDocument> largeDocument() {
  auto document = std::make_shared<LumatelDocument>(6000, 4000, 72, OmbrelColor(0.2, 0.4, 0.6, 1));
  LumatelLayer block = LumatelLayer::pixelLayer("Block", document->grid());
  block.pixels = paintedRaster(TileGrid(6000, 4000), {1000, 800, 2500, 1700}, {240, 240, 240, 255});
  // A copy of the layers, background included; the first document serves only to supply them and
  // the grid for the block.
  auto layers = document->layers();
  layers.push_back(std::move(block));
  AdjustmentSpec levels(AdjustmentType::levels);
  levels.levels[0].gamma = 1.6;
  layers.push_back(adjustmentLayerOf(levels));
  auto full = std::make_shared<LumatelDocument>(6000, 4000, 72, std::move(layers), std::nullopt);
  // Leaves the finished picture as the one history step, which the main thread test reads back as
  // history()[0].
  full->resetHistory();
  return full;
}

TEST(HistogramTest, LargePicturesAreCountedOffTheMainThread) {
  HistogramCache cache;
  std::shared_ptr<LumatelDocument> document = largeDocument();
  int arrivals = 0;
  QObject::connect(&cache, &HistogramCache::countsArrived, [&arrivals] { ++arrivals; });
  EXPECT_FALSE(cache.counts(document, 0).has_value());
  EXPECT_TRUE(cache.isCounting(document));
  // Asked again while the job runs: no second job.
  EXPECT_FALSE(cache.counts(document, 0).has_value());
  // Waits for the job and delivers its counts before returning, so the checks below need no event
  // loop.
  cache.finish();
  EXPECT_FALSE(cache.isCounting(document));
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(cache.countsMade(), 1);
  const std::optional<HistogramCounts> counts = cache.counts(document, 0);
  ASSERT_TRUE(counts.has_value());
  const LumatelDocument::State& state = document->history()[0].state;
  EXPECT_EQ(*counts, Histogram::countLayers(state.layers, state.grid, document->cache(), 0));
  // Runs whatever events are still pending: a delivery left in the queue would raise `arrivals` to
  // 2.
  testing::settle();
  EXPECT_EQ(arrivals, 1);
}

TEST(HistogramTest, CountsTheStateAtTheCursorNotTheLiveLayers) {
  HistogramCache cache;
  // With a limit of 0 even this 64 x 48 picture goes through the job, so the first request only
  // starts the count and the one after finish() reads it.
  cache.setCountAtOncePixels(0);
  auto document = CacheScript::newDocument();
  const HistogramCounts before = [&] {
    cache.counts(document, 0);
    cache.finish();
    return *cache.counts(document, 0);
  }();
  // An edit of the live tree not yet committed is not counted.
  document->layers().front().isVisible = false;
  // After the undo and the second hiding, the last step and the live layers both have the layer
  // hidden; only the state at the cursor shows it. Counts equal to `before` can come from nowhere
  // else.
  document->commit("Hide");
  document->undo();
  document->layers().front().isVisible = false;
  // A fresh cache, since the first one could answer from the entry it already holds.
  HistogramCache other;
  other.setCountAtOncePixels(0);
  other.counts(document, 0);
  other.finish();
  EXPECT_EQ(*other.counts(document, 0), before);
}

TEST(HistogramTest, APictureClosedWhileItIsCountedIsLetGo) {
  HistogramCache cache;
  std::weak_ptr<LumatelDocument> watched;
  {
    std::shared_ptr<LumatelDocument> document = largeDocument();
    // The weak pointer shows whether a job or an entry still holds the picture once the block has
    // ended.
    watched = document;
    cache.counts(document, 0);
    cache.countWithout(document, document->layers().back().id, [](const HistogramCounts&) {
      ADD_FAILURE() << "counts of a closed picture";
    });
  }
  // The picture's last outside owner is gone by now, so the finished counts must be dropped: no
  // callback, no entry.
  cache.finish();
  testing::settle();
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(cache.entryCount(), 0u);
}

}  // namespace
}  // namespace lumatel
