/*
 * Pins down how BEWriter lays out integers, tags and raw bytes with the most significant byte
 * first, and how BEReader takes them apart again. The writer appends to one growing buffer and can
 * go back to fill in a value it could not know earlier. The reader moves a position over its own
 * copy of the input and throws BEReader::Short, without moving, when a request does not fit. The
 * last test fixes the wording of that error and of the Photoshop one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/io/BEReader.h"
#include "engine/io/BEWriter.h"
#include "engine/io/PSDError.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BigEndianTest, WriterLaysOutBigEndianValues) {
  BEWriter writer;
  writer.u8(0xAB);
  writer.u16(0x1234);
  writer.u32(0x01020304);
  // -2 goes through u32 as its two's complement, FF FF FF FE, the same bytes that i32 turns back
  // into -2 in the reader test.
  writer.u32(static_cast<std::uint32_t>(std::int32_t{-2}));
  writer.tag("8BIM");
  writer.bytes(Bytes{9, 8});
  EXPECT_EQ(writer.count(), 17u);
  EXPECT_EQ(writer.data(), (Bytes{0xAB, 0x12, 0x34, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, '8', 'B',
                                  'I', 'M', 9, 8}));
}

TEST(BigEndianTest, PatchOverwritesInPlace) {
  BEWriter writer;
  writer.u32(0);
  writer.u8(5);
  writer.patchU32(0, 0xA1B2C3D4);
  EXPECT_EQ(writer.data(), (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 5}));

  // The length-prefixed section pattern.
  const std::size_t at = writer.count();
  writer.u32(0);
  writer.tag("abc");
  // The length leaves out its own four bytes: the field starts at 5 and writing stops at 12, so 12
  // - 5 - 4 = 3, the size of "abc".
  writer.patchU32(at, static_cast<std::uint32_t>(writer.count() - at - 4));
  EXPECT_EQ(Bytes(writer.data().begin() + 5, writer.data().begin() + 9), (Bytes{0, 0, 0, 3}));

  // A patch must lie wholly inside what is already written. With 12 bytes, a patch at 9 would
  // touch bytes 9 to 12, one too many.
  EXPECT_THROW(writer.patchU32(writer.count() - 3, 1), std::out_of_range);
  EXPECT_THROW(writer.patchU32(writer.count() + 10, 1), std::out_of_range);
}

TEST(BigEndianTest, ReaderReadsEveryWidth) {
  BEReader reader(Bytes{0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE, 'L', 'u',
                        'm',  'a',  0xF0, 0x9F, 0x8E, 0xA8, 'a',  0xC3, 'b',  'c',  7});
  EXPECT_EQ(reader.u16(), 0x1234);
  EXPECT_EQ(reader.u32(), 0x01020304u);
  EXPECT_EQ(reader.i32(), -2);
  EXPECT_EQ(reader.tag(), "Luma");
  EXPECT_EQ(reader.tag(), "\U0001F3A8");
  EXPECT_EQ(reader.tag(), "a\uFFFDbc");  // a cut sequence becomes one replacement character
  EXPECT_EQ(reader.u8(), 7);
  EXPECT_EQ(reader.remaining(), 0);
}

TEST(BigEndianTest, ShortReadsThrowAndLeaveThePosition) {
  struct Case {
    const char* name;
    std::int64_t startAt;
    void (*read)(BEReader&);
  };
  // setPos accepts 5 and -1 for a three-byte input; the next read refuses them, even a read of
  // zero bytes. For the huge skip, adding the count to the position would overflow (1 plus the
  // largest int64), so the bounds check has to avoid that sum.
  const Case cases[] = {
      {"u8 at the end", 3, [](BEReader& r) { r.u8(); }},
      {"u16 over one byte", 2, [](BEReader& r) { r.u16(); }},
      {"u32 over three bytes", 0, [](BEReader& r) { r.u32(); }},
      {"i32 over one byte", 2, [](BEReader& r) { r.i32(); }},
      {"tag over three bytes", 0, [](BEReader& r) { r.tag(); }},
      {"slice past the end", 1, [](BEReader& r) { r.slice(3); }},
      {"slice of -1", 1, [](BEReader& r) { r.slice(-1); }},
      {"skip past the end", 2, [](BEReader& r) { r.skip(2); }},
      {"skip backwards", 2, [](BEReader& r) { r.skip(-1); }},
      {"huge skip", 1, [](BEReader& r) { r.skip(std::numeric_limits<std::int64_t>::max()); }},
      {"read past a set end", 5, [](BEReader& r) { r.slice(0); }},
      {"read before the start", -1, [](BEReader& r) { r.u8(); }},
  };
  for (const Case& c : cases) {
    BEReader reader(Bytes{1, 2, 3});
    reader.setPos(c.startAt);
    try {
      c.read(reader);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BEReader::Short& error) {
      EXPECT_STREQ(error.what(), "The file is cut short.") << c.name;
    }
    EXPECT_EQ(reader.pos(), c.startAt) << c.name;
  }
}

TEST(BigEndianTest, SlicesShareTheInputAndKeepPositions) {
  Bytes input{10, 11, 12, 13};
  BEReader reader(input);
  input[1] = 99;  // the reader holds its own copy
  EXPECT_EQ(reader.u8(), 10);
  const ByteSlice slice = reader.slice(2);
  // The index counts from the start of the whole input, not from the slice.
  EXPECT_EQ(slice.startIndex(), 1u);
  EXPECT_EQ(Bytes(slice.bytes().begin(), slice.bytes().end()), (Bytes{11, 12}));
  reader.skip(1);
  // Taking nothing is allowed at position 4 of 4, while the same request beyond the end throws.
  const ByteSlice empty = reader.slice(0);  // at the very end
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.startIndex(), 4u);
  EXPECT_EQ(reader.pos(), 4);
}

TEST(BigEndianTest, ErrorsSayWhatHappened) {
  const LumatelError& cutShort = BEReader::Short();
  EXPECT_STREQ(cutShort.what(), "The file is cut short.");
  const auto unsupported = PSDFile::PSDError::unsupported("ZIP-compressed layers");
  EXPECT_STREQ(unsupported.what(),
               "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed layers).");
  EXPECT_EQ(unsupported.detail(), "ZIP-compressed layers");
}

}  // namespace
}  // namespace lumatel
