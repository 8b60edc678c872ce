// The block forms our encoder does not write: plain v1 headers, LZVN opcodes, and streams that
// mix every kind of block.
#include <gtest/gtest.h>

#include "platform/compression/DecodeOutput.h"
#include "platform/compression/Lzfse.h"
#include "platform/compression/tests/LzfseStreams.h"
#include "platform/compression/tests/SampleTiles.h"

namespace lumatel {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::decoded;
using testing::encoded;
using namespace lzfse;

// Every LZVN opcode form, with the bytes each one appends.
Bytes everyLzvnOpcode() {
  Bytes p;
  const auto add = [&](std::initializer_list<int> bytes, const std::string& literals = "") {
    for (const int b : bytes) p.push_back(static_cast<std::uint8_t>(b));
    p.insert(p.end(), literals.begin(), literals.end());
  };
  add({0xe0, 0x01}, "ABCDEFGHIJKLMNOPQ");  // 17 literals
  add({0xe3}, "xyz");                      // 3 literals
  add({0x0e});                             // no-op
  add({0x48, 20}, "!");                    // 1 literal, 4 from 20 back
  add({0xf3});                             // 3 from the previous distance
  add({0x86}, "ab");                       // 2 literals, 3 from the previous distance
  add({0xa0, 0x7a, 0x00});                 // 5 from 30 back
  add({0x3f, 0x24, 0x00});                 // 10 from 36 back
  add({0xf0, 0x00});                       // 16 from the previous distance
  add({0x68, 0x01}, "z");                  // 1 literal, 8 from 1 back
  add({0x16});                             // no-op
  add({0x06, 0, 0, 0, 0, 0, 0, 0});        // end of stream
  return p;
}
const std::string kEveryLzvnOpcodeOutput =
    "ABCDEFGHIJKLMNOPQxyz!BCDEFGHabKLMDEFGHCDEFGHIJKLMNOPQxyz!BCDEFGHzzzzzzzzz";

TEST(LzfseDecodeTest, LzvnOpcodesDecode) {
  const Bytes stream = testing::streamOf({testing::lzvnBlock(
      static_cast<std::uint32_t>(kEveryLzvnOpcodeOutput.size()), everyLzvnOpcode())});
  EXPECT_EQ(decoded(stream, 100), bytesOf(kEveryLzvnOpcodeOutput));
}

TEST(LzfseDecodeTest, PlainV1HeadersDecodeLikePackedOnes) {
  for (const auto kind : {testing::SampleTile::photographic, testing::SampleTile::uniform,
                          testing::SampleTile::halfTransparent}) {
    const Bytes tile = testing::sampleTile(kind);
    const Bytes v2 = encoded(tile);
    const Bytes v1 = testing::asV1(v2);
    ASSERT_GE(testing::countBlocks(v1, kV1Magic), 1u) << sampleTileName(kind);
    EXPECT_EQ(testing::countBlocks(v1, kV2Magic), 0u) << sampleTileName(kind);
    EXPECT_TRUE(decoded(v1, tile.size()) == tile) << sampleTileName(kind);
  }
}

TEST(LzfseDecodeTest, StreamsMixingEveryBlockKindDecode) {
  // The first block of a stream refers to nothing before it, so it can follow any output.
  const Bytes tile = testing::sampleTile(testing::SampleTile::photographic);
  const Bytes stream = encoded(tile);
  const auto blocks = testing::blocksOf(stream);
  ASSERT_GE(blocks.size(), 3u);
  ASSERT_EQ(blocks[0].magic, kV2Magic);
  const auto firstBlock = [](const Bytes& s) {
    return Bytes(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(testing::blocksOf(s)[0].size));
  };
  const Bytes v2 = firstBlock(stream);
  const Bytes v1 = firstBlock(testing::asV1(stream));
  const std::uint32_t v2Bytes = readV2Header(v2)->header.rawBytes;
  const Bytes tileStart(tile.begin(), tile.begin() + v2Bytes);
  const Bytes hello = bytesOf("hello, ");
  const Bytes lzvnOutput = bytesOf(kEveryLzvnOpcodeOutput);
  const Bytes lzvn =
      testing::lzvnBlock(static_cast<std::uint32_t>(lzvnOutput.size()), everyLzvnOpcode());

  Bytes mixed =
      testing::streamOf({testing::rawBlock(hello), v2, lzvn, v1, testing::rawBlock({}), v2});
  Bytes expected;
  for (const Bytes* part : {&hello, &tileStart, &lzvnOutput, &tileStart, &tileStart}) {
    expected.insert(expected.end(), part->begin(), part->end());
  }
  EXPECT_TRUE(decoded(mixed, expected.size()) == expected);
  // Whatever follows the end marker is not read.
  mixed.insert(mixed.end(), {'b', 'v', 'x', '2', 0xff});
  EXPECT_TRUE(decoded(mixed, expected.size()) == expected);
}

// Every way the match copy can go (each short period, word and 16-byte copies, the last bytes
// of the capacity) against copying one byte at a time.
TEST(LzfseDecodeTest, MatchCopiesRepeatFromTheirDistance) {
  for (std::size_t distance = 1; distance <= 20; ++distance) {
    for (std::size_t length = 1; length <= 40; ++length) {
      for (const std::size_t spare :
           {std::size_t{0}, std::size_t{7}, std::size_t{15}, std::size_t{16}, std::size_t{64}}) {
        const std::size_t written = 24;
        Bytes expected(written + length);
        for (std::size_t i = 0; i < written; ++i)
          expected[i] = static_cast<std::uint8_t>(i * 7 + 1);
        for (std::size_t i = written; i < expected.size(); ++i)
          expected[i] = expected[i - distance];
        Bytes buffer(expected.size() + spare, 0xee);
        std::copy_n(expected.begin(), written, buffer.begin());
        DecodeOutput out{buffer.data(), buffer.size(), written};
        appendMatch(out, distance, length);
        EXPECT_EQ(out.size, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()))
            << "distance " << distance << ", length " << length << ", " << spare << " to spare";
      }
    }
  }
}

}  // namespace
}  // namespace lumatel
