/*
 * Exercises PackBits, the run-length coding of PSD rows, in both directions. Exact byte tables fix
 * the packets that the encoder chooses and what the decoder does with long, short or broken input.
 * Seeded random rows then compare encoder, full decoder and window decoder with each other. The
 * last tests cover the memory budget, which is charged before the output is reserved, and the
 * channel encoder, which packs each row separately and records its packed size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/io/BEReader.h"
#include "engine/io/PackBits.h"

namespace lumatel::PSDFile {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Counts up from `from` and wraps after 255, so the bytes really differ only while n is at most
// 256.
Bytes distinct(int n, int from = 0) {
  Bytes out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(from + i));
  return out;
}

Bytes pack(const Bytes& input) {
  Bytes out;
  packBits(input.data(), static_cast<std::int64_t>(input.size()), out);
  return out;
}

// Every call gets a fresh default budget, so one decoding cannot use up what the next one needs.
// Tests about the budget itself call unpackBits directly.
Bytes unpack(const Bytes& packed, std::int64_t expected) {
  PlaneBudget budget;
  return unpackBits(packed, expected, budget);
}

// In the packed bytes a header from 0 to 127 announces that many plus one literal bytes, and a
// header from 129 to 255 repeats the next byte 257 minus header times. So 0x03 means four
// literals, 0xFE three copies and 0x81 the longest run, 128.
struct EncodeCase {
  std::string name;
  Bytes input;
  Bytes packed;
};

// A pair becomes a run at the start of a packet, but inside a literal it takes three equal bytes
// to end the literal. Splitting for a pair costs space: 41 42 42 43 takes 5 bytes as one literal
// and 6 as literal, run, literal. No packet covers more than 128 bytes, so the 129th starts a new
// one.
std::vector<EncodeCase> encodeCases() {
  return {
      {"empty", {}, {}},
      {"single byte", {0x41}, {0x00, 0x41}},
      {"run of 2 then a byte", {0x41, 0x41, 0x42}, {0xFF, 0x41, 0x00, 0x42}},
      {"run of 3 ends a literal", {0x41, 0x42, 0x42, 0x42}, {0x00, 0x41, 0xFE, 0x42}},
      {"a pair stays in a literal", {0x41, 0x42, 0x42, 0x43}, {0x03, 0x41, 0x42, 0x42, 0x43}},
      {"pair at the end of a literal", {1, 2, 3, 3}, {0x03, 1, 2, 3, 3}},
      {"run of 3 at the end", {1, 2, 7, 7, 7}, {0x01, 1, 2, 0xFE, 7}},
      {"128 equal bytes", Bytes(128, 0x55), {0x81, 0x55}},
      {"129 equal bytes", Bytes(129, 0x55), {0x81, 0x55, 0x00, 0x55}},
      {"130 equal bytes", Bytes(130, 0x55), {0x81, 0x55, 0xFF, 0x55}},
      {"128 distinct bytes", distinct(128), concat({{0x7F}, distinct(128)})},
      {"129 distinct bytes", distinct(129), concat({{0x7F}, distinct(128), {0x00, 128}})},
      {"literal, run, literal", {9, 8, 5, 5, 5, 5, 1, 2}, {0x01, 9, 8, 0xFD, 5, 0x01, 1, 2}},
      {"pairs inside a literal", {1, 2, 2, 3, 3, 4}, {0x05, 1, 2, 2, 3, 3, 4}},
      {"pairs at packet starts are runs", {1, 1, 2, 2, 3, 3}, {0xFF, 1, 0xFF, 2, 0xFF, 3}},
  };
}

TEST(PackBitsTest, EncoderBytes) {
  for (const EncodeCase& c : encodeCases()) {
    EXPECT_EQ(pack(c.input), c.packed) << c.name;
    EXPECT_EQ(unpack(c.packed, static_cast<std::int64_t>(c.input.size())), c.input) << c.name;
  }
}

// The 0xEE already in the vector must survive, since callers collect several rows in one output.
// Counts of 0 and -5 add nothing, not even a header.
TEST(PackBitsTest, EncoderAppendsAndIgnoresNonPositiveCounts) {
  Bytes out{0xEE};
  const Bytes input{3, 3};
  packBits(input.data(), 0, out);
  packBits(input.data(), -5, out);
  packBits(input.data(), 2, out);
  EXPECT_EQ(out, (Bytes{0xEE, 0xFF, 3}));
}

// Rows mixing runs of every length with literals and stray pairs, decoded again; the packed
// size never passes the bound of one header byte per 128 bytes.
TEST(PackBitsTest, EveryEncoderOutputDecodes) {
  // The fixed seed gives the same rows in every run, so a reported trial number is enough to find
  // a failure again.
  SeededRandom random(17);
  for (int trial = 0; trial < 400; ++trial) {
    Bytes row;
    const int length = static_cast<int>(random.next() % 700);
    while (static_cast<int>(row.size()) < length) {
      const auto value = static_cast<std::uint8_t>(random.next() % 4);  // few values: many runs
      // The count may be 0, which adds nothing and lets the loop go on. It may also reach 299,
      // which forces runs to be split, and can carry the row past the chosen length. The checks
      // below therefore use the real size of the row.
      const int repeat = random.next() % 3 == 0 ? static_cast<int>(random.next() % 300) : 1;
      row.insert(row.end(), static_cast<std::size_t>(repeat), value);
    }
    const Bytes packed = pack(row);
    const auto n = static_cast<std::int64_t>(row.size());
    // The bound is reached by 129 distinct bytes: 1 + 128 for the first packet and 1 + 1 for the
    // second make 131, which is 129 + 256 / 128.
    ASSERT_LE(static_cast<std::int64_t>(packed.size()), n + (n + 127) / 128) << "trial " << trial;
    ASSERT_EQ(unpack(packed, n), row) << "trial " << trial;
    // The loop looks at every packed byte, data as well as headers. This works because the data
    // bytes are 0 to 3, so 0x80 could appear only as a header, where it means no operation.
    for (std::uint8_t header : packed) ASSERT_NE(header, 0x80) << "trial " << trial;
  }
}

TEST(PackBitsTest, DecoderPadsCutsAndRefusesPacketsPastTheInput) {
  struct Case {
    std::string name;
    Bytes input;
    std::int64_t expected;
    Bytes output;  // empty with `throws`
    bool throws = false;
  };
  // Output beyond the wanted length is cut, and missing output is filled with zeros. A packet that
  // has been started must be complete in the input, though: 0x02 0x41 fails even when one byte is
  // wanted and present. Once enough bytes are out, the rest is not read, so the lone 0x02 in the
  // third case does no harm.
  const Case cases[] = {
      {"overlong run is cut", {0x00, 0x41, 0xFD, 0x42}, 4, {0x41, 0x42, 0x42, 0x42}},
      {"overlong literal is cut", {0x03, 1, 2, 3, 4}, 2, {1, 2}},
      {"leftover input is ignored", {0x00, 7, 0xFF, 8, 0x02}, 1, {7}},
      {"empty input pads", {}, 5, {0, 0, 0, 0, 0}},
      {"short input pads", {0xFE, 9}, 5, {9, 9, 9, 0, 0}},
      {"no-op header", {0x80, 0x00, 0x41}, 1, {0x41}},
      {"expected zero", {0x00, 1}, 0, {}},
      {"literal past the input", {0x02, 0x41, 0x42}, 3, {}, true},
      {"literal past the input though fewer bytes are wanted", {0x02, 0x41}, 1, {}, true},
      {"run header at the end", {0x00, 1, 0xFE}, 4, {}, true},
      {"negative length", {0x00, 1}, -1, {}, true},
  };
  for (const Case& c : cases) {
    if (c.throws) {
      EXPECT_THROW(unpack(c.input, c.expected), BEReader::Short) << c.name;
    } else {
      EXPECT_EQ(unpack(c.input, c.expected), c.output) << c.name;
    }
  }
}

// A window of the decoded row is exactly that part of the whole decoding, however the packets
// fall across its edges; packets after it are never looked at.
TEST(PackBitsTest, WindowsAreSlicesOfTheWholeDecoding) {
  SeededRandom random(5);
  for (int trial = 0; trial < 60; ++trial) {
    Bytes row;
    // At least 400 bytes are needed so that the largest skip below, 399, still leaves one byte to
    // take.
    while (row.size() < 400) {
      const auto value = static_cast<std::uint8_t>(random.next() % 3);
      row.insert(row.end(), random.next() % 2 ? 1 + random.next() % 200 : 1, value);
    }
    Bytes packed = pack(row);
    // Every third row loses half its packed bytes. If the cut falls between packets the decoder
    // pads with zeros, and the windows must show the same zeros.
    if (trial % 3 == 0) packed.resize(packed.size() / 2);  // ends early: zeros follow
    const auto n = static_cast<std::int64_t>(row.size());
    Bytes whole;
    try {
      whole = unpack(packed, n);
    } catch (const BEReader::Short&) {
      continue;  // the cut fell inside a packet
    }
    // The values lie around 128, the longest packet, so that windows begin just before, at and
    // just after likely packet edges.
    for (std::int64_t skip : {0, 1, 127, 128, 129, 250, 399}) {
      for (std::int64_t take : {0, 1, 5, 128, 300}) {
        const std::int64_t clipped = std::min(take, n - skip);
        // The filler 0xAA is outside the values 0 to 2 used in the rows, so a position the decoder
        // forgets to write, padding included, shows up in the comparison.
        Bytes window(static_cast<std::size_t>(clipped), 0xAA);
        unpackBitsWindow(packed, skip, clipped, window.data());
        ASSERT_EQ(window, Bytes(whole.begin() + skip, whole.begin() + skip + clipped))
            << "trial " << trial << ", skip " << skip << ", take " << take;
      }
    }
  }
  // A packet that runs past the input fails only when the window needs it.
  const Bytes broken{0xFE, 7, 0x05, 1};
  // The broken input holds a run of three sevens and then a header for six literals with one byte
  // behind it.
  Bytes out(3);
  unpackBitsWindow(broken, 0, 3, out.data());
  EXPECT_EQ(out, (Bytes{7, 7, 7}));
  // Skipping 2 and taking 2 needs one byte from the run and one from the incomplete literal, so
  // the decoder has to open the second packet. A negative skip is refused with the same exception.
  EXPECT_THROW(unpackBitsWindow(broken, 2, 2, out.data()), BEReader::Short);
  EXPECT_THROW(unpackBitsWindow(broken, -1, 2, out.data()), BEReader::Short);
}

TEST(PackBitsTest, DecoderSpendsTheBudgetBeforeReserving) {
  // Three bytes claiming a plane of 2^40 bytes are refused before any memory is reserved.
  PlaneBudget budget(1000);
  const Bytes tiny{0xFE, 9, 0x80};
  EXPECT_THROW(unpackBits(tiny, std::int64_t{1} << 40, budget), PlaneBudgetError);
  // A refused request costs nothing, so the full 1000 are still there for the next one.
  EXPECT_EQ(budget.remaining(), 1000);
  // The charge is the wanted size, not the packed size: three bytes of input cost 600 here, most
  // of it zero padding. That leaves 400, so 401 is refused and exactly 400 still passes.
  EXPECT_EQ(unpackBits(tiny, 600, budget).size(), 600u);
  EXPECT_EQ(budget.remaining(), 400);
  EXPECT_THROW(unpackBits(tiny, 401, budget), PlaneBudgetError);
  EXPECT_EQ(unpackBits(tiny, 400, budget).size(), 400u);
  EXPECT_EQ(budget.remaining(), 0);

  PlaneBudget standard;
  EXPECT_THROW(unpackBits(tiny, standard.remaining() + 1, standard), PlaneBudgetError);
}

// The first row 1 1 1 packs to a run of 2 bytes, and the second row 2 3 4 to a literal of 4. The
// counts hold these packed sizes, which a reader needs to find where each row starts.
TEST(PackBitsTest, ChannelEncoderPacksRowsSeparately) {
  const Bytes plane{1, 1, 1, 2, 3, 4};
  const PackedChannel packed = rle(plane, 3, 2);
  EXPECT_EQ(packed.counts, (std::vector<std::uint16_t>{2, 4}));
  EXPECT_EQ(packed.data, (Bytes{0xFE, 0x01, 0x02, 0x02, 0x03, 0x04}));

  // A run never reaches across rows.
  const PackedChannel same = rle(Bytes(6, 5), 3, 2);
  EXPECT_EQ(same.counts, (std::vector<std::uint16_t>{2, 2}));
  EXPECT_EQ(same.data, (Bytes{0xFE, 5, 0xFE, 5}));

  // Without rows there are no counts, but rows of width 0 still have one count each, all 0. A
  // plane whose size is not width times height is refused, as 4 * 2 is 8 and not 6.
  EXPECT_EQ(rle(plane, 3, 0), PackedChannel{});
  EXPECT_EQ(rle(plane, 0, 3).counts, (std::vector<std::uint16_t>{0, 0, 0}));
  EXPECT_TRUE(rle(plane, 0, 3).data.empty());
  EXPECT_THROW(rle(plane, 4, 2), std::invalid_argument);
  EXPECT_THROW(rle(plane, 3, -1), std::invalid_argument);
}

TEST(PackBitsTest, WidestRowsFitTheirCount) {
  // Distinct-ish bytes pack to w + w / 128: the worst case, well inside 16 bits at 30,000.
  Bytes row(30000);
  // Neighbouring values differ by 7 modulo 251, so no two are equal and no run can form. The row
  // needs 235 headers, because 30,000 / 128 is 234.4 rounded up.
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 % 251);
  const PackedChannel packed = rle(row, 30000, 1);
  EXPECT_EQ(packed.counts[0], 30000 + 235);
  EXPECT_EQ(unpack(packed.data, 30000), row);
  // The 70,000 equal bytes would pack to 547 runs, or 1,094 bytes, which fits a 16-bit count
  // easily. The refusal therefore depends on the width of the row and not on how well it packs.
  EXPECT_THROW(rle(Bytes(70000), 70000, 1), std::length_error);
}

}  // namespace
}  // namespace lumatel::PSDFile
