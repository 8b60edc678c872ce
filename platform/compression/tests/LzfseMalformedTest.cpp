// Damaged, truncated and hostile streams: every one decodes to 0, and none makes the decoder
// read or write outside its buffers (which the sanitizer build checks; every stream here sits
// in a buffer of exactly its own size).
#include <gtest/gtest.h>

#include <set>

#include "platform/compression/Lzfse.h"
#include "platform/compression/tests/LzfseStreams.h"
#include "platform/compression/tests/SampleTiles.h"
#include "platform/compression/tests/StreamDamage.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::encoded;
using namespace lzfse;

std::size_t decodedSize(const Bytes& stream, std::size_t capacity) {
  const Bytes exact(stream);  // no slack after the stream
  Bytes out(capacity);
  return lzfseDecode(exact, out);
}

// A valid stream with the plain size it decodes to.
struct Sample {
  std::string name;
  Bytes stream;
  std::size_t plainBytes;
};

std::vector<Sample> samples() {
  std::vector<Sample> result;
  const Bytes photo = testing::sampleTile(testing::SampleTile::photographic);
  result.push_back({"photographic tile", encoded(photo), photo.size()});
  const Bytes half = testing::sampleTile(testing::SampleTile::halfTransparent);
  result.push_back({"half-transparent tile", encoded(half), half.size()});
  const Bytes lzvnPayload = {0xe3, 'a', 'b', 'c', 0x00, 3, 0x06, 0, 0, 0, 0, 0, 0, 0};
  result.push_back({"LZVN", testing::streamOf({testing::lzvnBlock(6, lzvnPayload)}), 6});
  result.push_back({"raw", testing::streamOf({testing::rawBlock(bytesOf("plain bytes"))}), 11});
  if (const auto dir = testing::sharedTestData("lzfse")) {
    for (const char* name : {"multi-block-1mib", "text-4095", "text-4096", "tile-uniform"}) {
      const Bytes stream = testing::readFile(*dir / (std::string(name) + ".lzfse"));
      result.push_back(
          {name, stream, testing::readFile(*dir / (std::string(name) + ".bin")).size()});
    }
  }
  return result;
}

TEST(LzfseMalformedTest, SamplesDecodeWhole) {
  for (const Sample& s : samples()) {
    EXPECT_EQ(decodedSize(s.stream, s.plainBytes), s.plainBytes) << s.name;
  }
}

TEST(LzfseMalformedTest, TruncatedStreamsGiveZero) {
  for (const Sample& s : samples()) {
    std::set<std::size_t> cuts = {0, 1, 3, 4, 5, 7};
    for (const testing::StreamBlock& b : testing::blocksOf(s.stream)) {
      for (const std::size_t into : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{8},
                                     std::size_t{11}, std::size_t{12}, std::size_t{31},
                                     std::size_t{32}, std::size_t{33}, b.size / 2, b.size - 1}) {
        cuts.insert(b.offset + into);
      }
    }
    for (std::size_t cut = 0; cut < s.stream.size(); cut += 1 + s.stream.size() / 97) {
      cuts.insert(cut);
    }
    for (const std::size_t cut : cuts) {
      if (cut >= s.stream.size()) continue;
      const Bytes truncated(s.stream.begin(), s.stream.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(decodedSize(truncated, s.plainBytes), 0u) << s.name << " cut at " << cut;
    }
  }
}

TEST(LzfseMalformedTest, DestinationsTooSmallGiveZero) {
  for (const Sample& s : samples()) {
    EXPECT_EQ(decodedSize(s.stream, s.plainBytes - 1), 0u) << s.name;
    EXPECT_EQ(decodedSize(s.stream, 0), 0u) << s.name;
  }
}

// One LZFSE block of literals then a match at any distance, even an impossible one.
Bytes blockStream(std::span<const std::uint8_t> source, std::size_t literals, std::size_t match,
                  std::uint32_t distance) {
  const Bytes stream = testing::streamFromTriples(
      [&](LzfseBlockEncoder& blocks) { blocks.add(source.data(), literals, match, distance); },
      4096);
  EXPECT_EQ(load32(stream.data()), kV2Magic);
  return stream;
}

// Edits the header of the first LZFSE block only.
Bytes withFirstHeader(const Bytes& stream, const std::function<void(LzfseBlockHeader&)>& edit) {
  return testing::rewriteHeaders(stream, [&](const LzfseBlockHeader& h, std::size_t index) {
    LzfseBlockHeader changed = h;
    if (index == 0) edit(changed);
    return testing::v2Header(changed);
  });
}

Bytes withFirstV1Header(const Bytes& stream, const std::function<void(Bytes&)>& edit) {
  return testing::rewriteHeaders(stream, [&](const LzfseBlockHeader& h, std::size_t index) {
    Bytes header = testing::v1Header(h);
    if (index == 0) edit(header);
    return header;
  });
}

Bytes withFirstPackedSize(const Bytes& stream, std::uint32_t size) {
  return testing::rewriteHeaders(stream, [&](const LzfseBlockHeader& h, std::size_t index) {
    Bytes header = testing::v2Header(h);
    if (index == 0) store32(header.data() + 24, size);
    return header;
  });
}

std::uint16_t& largest(std::span<std::uint16_t> frequencies) {
  return *std::max_element(frequencies.begin(), frequencies.end());
}

TEST(LzfseMalformedTest, DamagedStreamsGiveZero) {
  const Bytes photoTile = testing::sampleTile(testing::SampleTile::photographic);
  const Bytes photo = encoded(photoTile);
  const std::size_t tileBytes = photoTile.size();
  const Bytes photoV1 = testing::asV1(photo);
  const std::size_t headerBytes = readV2Header(photo)->headerBytes;
  const auto literalFrequencies = [](LzfseBlockHeader& h) {
    return std::span<std::uint16_t>(h.frequencies).subspan(kLSymbols + kMSymbols + kDSymbols);
  };
  const auto lFrequencies = [](LzfseBlockHeader& h) {
    return std::span<std::uint16_t>(h.frequencies).first(kLSymbols);
  };
  const auto mFrequencies = [](LzfseBlockHeader& h) {
    return std::span<std::uint16_t>(h.frequencies).subspan(kLSymbols, kMSymbols);
  };
  const auto dFrequencies = [](LzfseBlockHeader& h) {
    return std::span<std::uint16_t>(h.frequencies).subspan(kLSymbols + kMSymbols, kDSymbols);
  };
  Bytes abcd(5000, 'a');
  std::copy_n("abcd", 4, abcd.begin());
  const auto lzvn = [](std::uint32_t rawBytes, Bytes payload) {
    return testing::streamOf({testing::lzvnBlock(rawBytes, payload)});
  };
  const Bytes eos = {0x06, 0, 0, 0, 0, 0, 0, 0};
  const auto withEos = [&](Bytes payload) {
    payload.insert(payload.end(), eos.begin(), eos.end());
    return payload;
  };
  const auto magic = [&](const char* text) {
    Bytes s = photo;
    std::copy_n(text, 4, s.begin());
    return s;
  };

  // The damage below is done by these rewrites, which on their own change nothing.
  struct Control {
    std::string name;
    Bytes stream;
    std::size_t plainBytes;
  };
  const Control controls[] = {
      {"header rewritten", withFirstHeader(photo, [](auto&) {}), tileBytes},
      {"v1 header rewritten", withFirstV1Header(photo, [](Bytes&) {}), tileBytes},
      {"packed size rewritten", withFirstPackedSize(photo, headerBytes), tileBytes},
      {"LZFSE distance within", blockStream(abcd, 4, 4000, 4), 4004},
      {"LZVN distance within", lzvn(6, withEos({0xe3, 'a', 'b', 'c', 0x00, 3})), 6},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(decodedSize(c.stream, c.plainBytes), c.plainBytes) << c.name;
  }

  struct Case {
    std::string name;
    Bytes stream;
    std::size_t capacity;
  };
  const Case cases[] = {
      {"empty", {}, 16},
      {"end marker alone", testing::streamOf({}), 16},
      {"no end marker", Bytes(photo.begin(), photo.end() - 4), tileBytes},
      {"unknown magic bvx3", magic("bvx3"), tileBytes},
      {"unknown magic BVX2", magic("BVX2"), tileBytes},
      {"zero magic", magic("\0\0\0\0"), tileBytes},
      {"unknown end marker",
       [&] {
         Bytes s = photo;
         s[s.size() - 1] = '%';
         return s;
       }(),
       tileBytes},
      {"raw count past the stream",
       [] {
         Bytes s = testing::streamOf({testing::rawBlock(bytesOf("abc"))});
         store32(s.data() + 4, 9);
         return s;
       }(),
       16},

      // Distances reaching before the first byte of the output.
      {"LZFSE distance past the start", blockStream(abcd, 4, 4000, 5), 5000},
      {"LZVN distance past the start", lzvn(6, withEos({0xe3, 'a', 'b', 'c', 0x00, 4})), 16},
      {"LZVN distance 0", lzvn(6, withEos({0xe3, 'a', 'b', 'c', 0x00, 0})), 16},
      {"LZVN previous distance before any", lzvn(4, withEos({0x46, 'a'})), 16},
      {"LZVN match before any distance", lzvn(3, withEos({0xe1, 'a', 0xf2})), 16},

      // Frequency tables that do not add up to the state count.
      {"literal frequencies over 1024",
       withFirstHeader(photo, [&](auto& h) { ++largest(literalFrequencies(h)); }), tileBytes},
      {"literal frequencies under 1024",
       withFirstHeader(photo, [&](auto& h) { --largest(literalFrequencies(h)); }), tileBytes},
      {"L frequencies over 64",
       withFirstHeader(photo, [&](auto& h) { lFrequencies(h)[0] += 64; }), tileBytes},
      {"M frequencies over 64",
       withFirstHeader(photo, [&](auto& h) { mFrequencies(h)[19] += 1; }), tileBytes},
      {"D frequencies over 256",
       withFirstHeader(photo, [&](auto& h) { dFrequencies(h)[63] += 1; }), tileBytes},
      {"one frequency of 1047",
       withFirstHeader(photo, [&](auto& h) { literalFrequencies(h)[0] = 1047; }), tileBytes},
      {"no D table for the matches",
       withFirstHeader(photo, [&](auto& h) {
         for (auto& f : dFrequencies(h)) f = 0;
       }),
       tileBytes},
      {"v1 frequency of 65535",
       withFirstV1Header(photo, [](Bytes& h) { store16(h.data() + 50 + 2 * 200, 65535); }),
       tileBytes},

      // Header fields out of range or at odds with each other or with the payload.
      {"packed header size one more", withFirstPackedSize(photo, headerBytes + 1), tileBytes},
      {"packed header size one less", withFirstPackedSize(photo, headerBytes - 1), tileBytes},
      {"packed header size 31", withFirstPackedSize(photo, 31), tileBytes},
      {"packed header size huge", withFirstPackedSize(photo, 0xffffffff), tileBytes},
      {"raw size one more", withFirstHeader(photo, [](auto& h) { ++h.rawBytes; }), tileBytes},
      {"raw size one less", withFirstHeader(photo, [](auto& h) { --h.rawBytes; }), tileBytes},
      {"one match missing", withFirstHeader(photo, [](auto& h) { --h.matchCount; }), tileBytes},
      {"40,004 literals",
       withFirstHeader(photo, [](auto& h) { h.literalCount = kLiteralsPerBlock + 4; }), tileBytes},
      {"10,001 matches",
       withFirstHeader(photo, [](auto& h) { h.matchCount = kMatchesPerBlock + 1; }), tileBytes},
      {"literal payload one longer",
       withFirstHeader(photo, [](auto& h) { ++h.literalPayloadBytes; }), tileBytes},
      {"L/M/D payload one shorter",
       withFirstHeader(photo, [](auto& h) { --h.lmdPayloadBytes; }), tileBytes},
      {"L/M/D payload past the stream",
       withFirstHeader(photo, [](auto& h) { h.lmdPayloadBytes = 900000; }), tileBytes},
      {"L state 64", withFirstHeader(photo, [](auto& h) { h.lState = kLStates; }), tileBytes},
      {"D state 256", withFirstHeader(photo, [](auto& h) { h.dState = kDStates; }), tileBytes},
      {"v1 payload size at odds",
       withFirstV1Header(photo, [](Bytes& h) { store32(h.data() + 8, load32(h.data() + 8) + 1); }),
       tileBytes},
      {"v1 literal bits 1", withFirstV1Header(photo, [](Bytes& h) { store32(h.data() + 28, 1); }),
       tileBytes},
      {"v1 L/M/D bits -8",
       withFirstV1Header(photo, [](Bytes& h) { store32(h.data() + 40, 0xfffffff8); }), tileBytes},
      {"v1 literal state 1024",
       withFirstV1Header(photo, [](Bytes& h) { store16(h.data() + 34, 1024); }), tileBytes},
      {"v1 header cut short", Bytes(photoV1.begin(), photoV1.begin() + 700), tileBytes},
      {"LZVN raw size one more", lzvn(4, withEos({0xe3, 'a', 'b', 'c'})), 16},
      {"LZVN raw size one less", lzvn(2, withEos({0xe3, 'a', 'b', 'c'})), 16},
      {"LZVN payload past the stream",
       [&] {
         Bytes s = lzvn(3, withEos({0xe3, 'a', 'b', 'c'}));
         store32(s.data() + 8, 100);
         return s;
       }(),
       16},
      {"LZVN literals past the payload", lzvn(5, {0xe5, 'a', 'b'}), 16},
      {"LZVN opcode cut short", lzvn(3, {0xe3, 'a', 'b', 'c', 0xa0, 0x10}), 16},
      {"LZVN without end of stream", lzvn(3, {0xe3, 'a', 'b', 'c', 0x0e, 0x0e}), 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodedSize(c.stream, c.capacity), 0u) << c.name;
  }
}

// Which of a block's two bit streams an edit is about.
enum class BitStream { literals, lmd };

// The stream with a bit set above the valid bits of one block's stream's last byte: the first
// LZFSE block whose last byte has such bits.
Bytes withPaddingBitSet(const Bytes& stream, BitStream which) {
  for (const testing::StreamBlock& b : testing::blocksOf(stream)) {
    if (b.magic != kV2Magic) continue;
    const auto parsed = readV2Header(std::span(stream).subspan(b.offset, b.size));
    const LzfseBlockHeader& h = parsed->header;
    const int bits = which == BitStream::literals ? h.literalBits : h.lmdBits;
    const std::size_t streamEnd =
        b.offset + parsed->headerBytes + h.literalPayloadBytes +
        (which == BitStream::literals ? 0 : std::size_t{h.lmdPayloadBytes});
    if (bits == 0) continue;
    Bytes damaged = stream;
    damaged[streamEnd - 1] |= 0x80;
    return damaged;
  }
  ADD_FAILURE() << "no block with padding bits";
  return stream;
}

// A stream of exactly the given triples over source, each (literals, match, distance) in
// turn, every group of triples a block of its own.
struct Triple {
  std::uint32_t literals, match, distance;
};
Bytes streamOfTriples(std::span<const std::uint8_t> source,
                      std::initializer_list<std::vector<Triple>> blocks) {
  return testing::streamFromTriples(
      [&](LzfseBlockEncoder& encoder) {
        const std::uint8_t* at = source.data();
        for (const std::vector<Triple>& block : blocks) {
          for (const Triple& t : block) {
            encoder.addTriple(at, t.literals, t.match, t.distance);
            at += t.literals + t.match;
          }
          encoder.finish();
        }
      },
      4096);
}

// Streams that break a rule of the format and yet are whole enough that a lenient decoder would
// turn them into bytes; each beside the same stream without the fault, which decodes.
TEST(LzfseMalformedTest, StreamsTheFormatForbidsGiveZero) {
  const Bytes photoTile = testing::sampleTile(testing::SampleTile::photographic);
  const Bytes photo = encoded(photoTile);
  // All literals alike: the literal stream needs no bits, so it is empty.
  const Bytes zeroTile = testing::sampleTile(testing::SampleTile::zero);
  const Bytes zero = encoded(zeroTile);
  ASSERT_EQ(readV2Header(zero)->header.literalPayloadBytes, 0u);
  const auto withLiteralBits = [](const Bytes& stream, int bits) {
    return testing::rewriteHeaders(stream, [&](const LzfseBlockHeader& h, std::size_t) {
      LzfseBlockHeader changed = h;
      changed.literalBits = bits;
      return testing::v2Header(changed);
    });
  };
  // Runs of one byte, each a literal and a long match at distance 1 (long enough that no block
  // is stored raw), with four other literals between the runs.
  const Bytes run(4000, 'a');
  Bytes twoRuns(run.begin(), run.begin() + 2001);
  for (const char c : std::string("wxyz")) twoRuns.push_back(static_cast<std::uint8_t>(c));
  twoRuns.insert(twoRuns.end(), 2000, 'z');

  struct Case {
    std::string name;
    Bytes faulty;
    Bytes sound;  // the same stream without the fault
    std::span<const std::uint8_t> plain;
  };
  const Case cases[] = {
      {"a padding bit of the literal stream set", withPaddingBitSet(photo, BitStream::literals),
       photo, photoTile},
      {"a padding bit of the L/M/D stream set", withPaddingBitSet(photo, BitStream::lmd), photo,
       photoTile},
      {"a bit count for an empty literal stream", withLiteralBits(zero, -3), zero, zeroTile},
      {"the repeat code first in the stream", streamOfTriples(run, {{{1, 2000, 0}}}),
       streamOfTriples(run, {{{1, 2000, 1}}}), std::span(run).first(2001)},
      // The first block's last distance would make the second block decode.
      {"the repeat code first in a later block",
       streamOfTriples(run, {{{1, 999, 1}}, {{0, 2000, 0}}}),
       streamOfTriples(run, {{{1, 999, 1}}, {{0, 2000, 1}}}), std::span(run).first(3000)},
      {"the repeat code first in a block, with an empty match",
       streamOfTriples(twoRuns, {{{1, 2000, 1}}, {{4, 0, 0}, {0, 2000, 1}}}),
       streamOfTriples(twoRuns, {{{1, 2000, 1}}, {{4, 0, 4}, {0, 2000, 1}}}), twoRuns},
      {"an empty match from before the start",
       streamOfTriples(twoRuns, {{{1, 2000, 1}, {4, 0, 2006}, {0, 2000, 1}}}),
       streamOfTriples(twoRuns, {{{1, 2000, 1}, {4, 0, 2005}, {0, 2000, 1}}}), twoRuns},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.faulty, c.sound) << c.name;
    EXPECT_EQ(testing::countBlocks(c.faulty, kRawMagic), 0u) << c.name;
    EXPECT_TRUE(testing::decoded(c.sound, c.plain.size()) == Bytes(c.plain.begin(), c.plain.end()))
        << c.name;
    EXPECT_EQ(decodedSize(c.faulty, c.plain.size()), 0u) << c.name;
  }
}

TEST(LzfseMalformedTest, UndefinedLzvnOpcodesGiveZero) {
  for (const int op : {0x1e, 0x26, 0x2e, 0x36, 0x3e, 0x70, 0x77, 0x7f, 0xd0, 0xd6, 0xdf}) {
    Bytes payload = {0xe3, 'a', 'b', 'c', static_cast<std::uint8_t>(op), 0, 0, 0x06, 0, 0, 0,
                     0,    0,   0,   0};
    EXPECT_EQ(decodedSize(testing::streamOf({testing::lzvnBlock(3, payload)}), 64), 0u) << op;
    // The same stream with a no-op in that place decodes.
    payload[4] = 0x0e;
    payload[5] = payload[6] = 0x0e;
    EXPECT_EQ(decodedSize(testing::streamOf({testing::lzvnBlock(3, payload)}), 64), 3u) << op;
  }
}

// Every single bit the decoder can check, flipped in turn: refused, or a stream of another
// length, never other bytes of the same length (a tile would open with wrong pixels).
TEST(LzfseMalformedTest, FlippedCheckedBitsNeverGiveOtherBytesOfTheSameLength) {
  for (const Sample& s : samples()) {
    const Bytes plain = testing::decoded(s.stream, s.plainBytes);
    const auto mask = testing::dataBits(s.stream);
    ASSERT_TRUE(mask) << s.name;
    std::size_t flips = 0;
    for (std::size_t i = 0; i < s.stream.size(); ++i) {
      for (int bit = 0; bit < 8; ++bit) {
        if (((*mask)[i] >> bit) & 1) continue;
        Bytes damaged = s.stream;
        damaged[i] ^= static_cast<std::uint8_t>(1u << bit);
        const auto fault = testing::damageFault(damaged, plain, true);
        EXPECT_FALSE(fault) << s.name << ", byte " << i << " bit " << bit << ": " << *fault;
        ++flips;
      }
    }
    EXPECT_GT(flips, 32u) << s.name;
  }
}

// Bytes changed at random anywhere: the result may be anything from 0 to the capacity, but
// the decoder stays inside its buffers, gives the same with room to spare, and keeps to the
// rule above when only checked bits changed.
TEST(LzfseMalformedTest, CorruptedStreamsStayInBounds) {
  testing::SampleNoise noise(99);
  for (const Sample& s : samples()) {
    if (s.stream.size() > 100000) continue;
    const Bytes plain = testing::decoded(s.stream, s.plainBytes);
    const auto mask = testing::dataBits(s.stream);
    ASSERT_TRUE(mask) << s.name;
    for (int trial = 0; trial < 300; ++trial) {
      Bytes damaged = s.stream;
      bool onlyChecked = true;
      const int changes = 1 + static_cast<int>(noise.next() % 4);
      for (int i = 0; i < changes; ++i) {
        const std::size_t at = noise.next() % damaged.size();
        const auto to = static_cast<std::uint8_t>(noise.next());
        onlyChecked = onlyChecked && ((damaged[at] ^ to) & (*mask)[at]) == 0;
        damaged[at] = to;
      }
      const auto fault = testing::damageFault(damaged, plain, onlyChecked);
      EXPECT_FALSE(fault) << s.name << ", trial " << trial << ": " << *fault;
    }
  }
}

}  // namespace
}  // namespace lumatel
