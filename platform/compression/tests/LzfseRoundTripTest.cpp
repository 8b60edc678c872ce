// Our encoder's streams decode back to their source, stay within the format's limits, and cost
// little where the source is flat.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/compression/Lzfse.h"
#include "platform/compression/tests/LzfseStreams.h"
#include "platform/compression/tests/SampleTiles.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

using testing::Bytes;
using testing::decoded;
using testing::encoded;
using testing::SampleTile;
using namespace lzfse;

// The capacity the document writer gives a tile: the tile and 4 KiB.
constexpr std::size_t kTileScratch = 266240;

// Words from a small vocabulary, so that nearly every few bytes start a match: more matches
// than one block holds.
Bytes wordSoup(std::size_t size) {
  static const char* const kWords[] = {"tile ",  "layer ", "mask ",  "brush ", "stroke ",
                                       "pixel ", "alpha ", "blend ", "group ", "canvas "};
  // The seed is fixed, so a shorter soup is always the start of a longer one, and calls with the
  // same size return the same bytes.
  testing::SampleNoise noise(7);
  Bytes out;
  while (out.size() < size) {
    const std::string word = kWords[noise.next() % 10];
    out.insert(out.end(), word.begin(), word.end());
    // The random digit varies what follows a word, so repeats tend to stay short and many matches
    // are needed.
    out.push_back(static_cast<std::uint8_t>('0' + noise.next() % 10));
  }
  // The last word and its digit add at most 8 bytes, so the loop can overshoot by up to 7; the cut
  // gives the exact size.
  out.resize(size);
  return out;
}

Bytes concatenated(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(LzfseRoundTripTest, TilesAndOtherSourcesComeBackExactly) {
  struct Case {
    std::string name;
    Bytes source;
    std::uint32_t firstBlock;
    std::size_t maxStream;  // the stream's largest acceptable size
  };
  const auto tile = [](SampleTile kind) { return testing::sampleTile(kind); };
  const Bytes photo = tile(SampleTile::photographic);
  // The tightest limits are exact sizes: an empty source is only the 4-byte end marker, and a raw
  // block adds an 8-byte header, so one byte makes 8 + 1 + 4 = 13 and sixteen make 28. In the last
  // case the limit equals the 45,000 photographic bytes alone, so the 100,000 equal bytes must
  // cost less than coding the photograph saves.
  const Case cases[] = {
      {"empty", {}, kEndOfStreamMagic, 4},
      {"one byte", {42}, kRawMagic, 13},
      {"sixteen bytes", Bytes(16, 9), kRawMagic, 28},
      {"zero tile", tile(SampleTile::zero), kV2Magic, 400},
      {"uniform tile", tile(SampleTile::uniform), kV2Magic, 400},
      {"gradient tile", tile(SampleTile::gradient), kV2Magic, 230000},
      {"photographic tile", photo, kV2Magic, 200000},
      {"half-transparent tile", tile(SampleTile::halfTransparent), kV2Magic, 40000},
      // Incompressible: one raw block, whatever the number of blocks the search made.
      {"random tile", tile(SampleTile::random), kRawMagic, testing::kSampleTileBytes + 12},
      {"word soup, many blocks", wordSoup(1 << 20), kV2Magic, 400000},
      {"noise then flat then noise",
       concatenated({tile(SampleTile::random), tile(SampleTile::zero), tile(SampleTile::random)}),
       kRawMagic, 2 * testing::kSampleTileBytes + 2000},
      {"run of 40,000 literals then a long match",
       concatenated({Bytes(photo.begin(), photo.begin() + 45000), Bytes(100000, 7)}), kV2Magic,
       45000},
  };
  for (const Case& c : cases) {
    const Bytes stream = encoded(c.source);
    // encoded() returns nothing when the stream does not fit. The test must stop here then,
    // because the loads below read the first and last four bytes.
    ASSERT_GE(stream.size(), 4u) << c.name;
    EXPECT_LE(stream.size(), c.maxStream) << c.name;
    EXPECT_EQ(load32(stream.data()), c.firstBlock) << c.name;
    EXPECT_EQ(load32(stream.data() + stream.size() - 4), kEndOfStreamMagic) << c.name;
    EXPECT_TRUE(decoded(stream, c.source.size()) == c.source) << c.name;
    for (const testing::StreamBlock& b : testing::blocksOf(stream)) {
      // Raw blocks and the end marker have no literal or match counts to check.
      if (b.magic != kV2Magic) continue;
      const auto parsed = readV2Header(std::span(stream).subspan(b.offset, b.size));
      ASSERT_TRUE(parsed) << c.name;
      EXPECT_LE(parsed->header.literalCount, kLiteralsPerBlock) << c.name;
      EXPECT_LE(parsed->header.matchCount, kMatchesPerBlock) << c.name;
      // The header keeps four literal states that take turns, so literals are coded in whole
      // groups of four.
      EXPECT_EQ(parsed->header.literalCount % 4, 0u) << c.name;
    }
  }
}

TEST(LzfseRoundTripTest, LongSourcesSpanSeveralBlocks) {
  const Bytes soup = wordSoup(1 << 20);
  // These are lower bounds, so a match search that cuts the source into more blocks still passes.
  EXPECT_GE(testing::countBlocks(encoded(soup), kV2Magic), 2u);
  const Bytes photo = testing::sampleTile(SampleTile::photographic);
  EXPECT_GE(testing::countBlocks(encoded(photo), kV2Magic), 2u);
}

TEST(LzfseRoundTripTest, BlockEndingInsideAMatchThenARawBlock) {
  // 9,999 short matches, then a long one that the block's last triple cuts, then noise: the
  // next block holds the rest of the match and the noise, and is stored raw.
  struct Run {
    std::size_t literals, match;
    std::uint32_t distance;
  };
  Bytes source;
  std::vector<Run> runs;
  for (int i = 0; i < 9999; ++i) {
    // Four equal bytes make one triple: a literal, then a match of 3 that copies from distance 1,
    // overlapping its own output.
    source.insert(source.end(), 4, static_cast<std::uint8_t>(1 + i % 250));
    runs.push_back({1, 3, 1});
  }
  source.insert(source.end(), 2365, 'y');
  runs.push_back({1, 2364, 1});
  const Bytes noise = testing::sampleTile(SampleTile::random);
  source.insert(source.end(), noise.begin(), noise.begin() + 40000);
  // A run with no match carries the closing literals; its distance has no meaning. The runs now
  // cover the source exactly: 9,999 × 4 + 2,365 + 40,000 = 82,361 bytes.
  runs.push_back({40000, 0, 0});

  const Bytes stream = testing::streamFromTriples(
      [&](LzfseBlockEncoder& blocks) {
        // Each add() gets the address where its literals start, so the pointer must move past the
        // match as well, or the next run would describe the wrong bytes.
        const std::uint8_t* at = source.data();
        for (const Run& r : runs) {
          blocks.add(at, r.literals, r.match, r.distance);
          at += r.literals + r.match;
        }
      },
      source.size() + 4096);
  // One block of each kind shows that the cut fell inside the long match: the raw block has to
  // store the rest of that match as plain bytes, since it cannot refer back.
  EXPECT_EQ(testing::countBlocks(stream, kV2Magic), 1u);
  EXPECT_EQ(testing::countBlocks(stream, kRawMagic), 1u);
  EXPECT_TRUE(decoded(stream, source.size()) == source);
}

TEST(LzfseRoundTripTest, ReferencePlainBytesComeBackExactly) {
  LUMATEL_REQUIRE_SHARED_DATA(dir, "lzfse");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".bin") continue;
    const Bytes plain = testing::readFile(entry.path());
    const Bytes stream = encoded(plain);
    // An empty file needs this check: a failed encoding would give an empty stream, which decodes
    // to nothing and would compare equal below.
    EXPECT_GT(stream.size(), 0u) << entry.path();
    EXPECT_TRUE(decoded(stream, plain.size()) == plain) << entry.path();
  }
}

TEST(LzfseRoundTripTest, DestinationCapacityIsRespected) {
  const Bytes photo = testing::sampleTile(SampleTile::photographic);
  const Bytes stream = encoded(photo);
  // Capacity decides only whether the stream fits, not how it is coded: an exact fit gives
  // identical bytes, and one byte less gives nothing rather than a truncated stream.
  EXPECT_EQ(encoded(photo, stream.size()), stream);
  EXPECT_TRUE(encoded(photo, stream.size() - 1).empty());
  // Three bytes cannot hold even the end marker.
  EXPECT_TRUE(encoded(photo, 3).empty());
  EXPECT_TRUE(encoded(photo, 0).empty());
  // An incompressible tile still fits the document writer's scratch, as one raw block.
  const Bytes random = encoded(testing::sampleTile(SampleTile::random), kTileScratch);
  // The raw form takes 262,144 + 12 = 262,156 bytes, which leaves 4,084 of the scratch unused.
  EXPECT_EQ(random.size(), testing::kSampleTileBytes + 12);
}

TEST(LzfseRoundTripTest, ThreadsEncodingAtOnceGiveTheSameStreams) {
  std::vector<Bytes> tiles;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    // Odd seeds give photographic tiles and even ones half-transparent tiles, so neighbouring
    // threads work on different content.
    tiles.push_back(testing::sampleTile(
        seed % 2 ? SampleTile::photographic : SampleTile::halfTransparent, seed));
  }
  std::vector<Bytes> alone;
  for (const Bytes& t : tiles) alone.push_back(encoded(t));
  // Both vectors get their full size before a thread starts. Each thread writes only its own slot,
  // and growing a vector meanwhile would move the slots under the others.
  std::vector<Bytes> together(tiles.size());
  std::vector<Bytes> back(tiles.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    // The index is captured by value because the loop changes it while the threads run; the
    // vectors are captured by reference and outlive them.
    threads.emplace_back([&, i] {
      together[i] = encoded(tiles[i]);
      back[i] = decoded(together[i], tiles[i].size());
    });
  }
  // Joining comes before the comparisons, so every slot is written and visible to this thread.
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_EQ(together[i], alone[i]) << "tile " << i;
    EXPECT_TRUE(back[i] == tiles[i]) << "tile " << i;
  }
}

}  // namespace
}  // namespace lumatel
