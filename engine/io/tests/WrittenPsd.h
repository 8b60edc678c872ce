// The fields of a layered PSD file as the writer's tests look at them: a plain walk over the
// bytes with the big-endian reader, every length checked against what follows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/BEReader.h"
#include "engine/io/PackBits.h"
#include "engine/io/PlaneBudget.h"

namespace lumatel::testing {

// The id and length come from the layer's record; the data stays empty until parse has read all
// records. The length includes the two bytes of the compression code.
struct WrittenChannel {
  std::int16_t id = 0;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> data;  // as stored, compression code first
};

struct WrittenMask {
  std::int64_t top = 0, left = 0, bottom = 0, right = 0;
  std::uint8_t defaultColor = 0;
  std::uint8_t flags = 0;
};

// One layer's record. The pointers that channel and block return lead into its vectors, so they
// hold only while the record lives and those vectors are unchanged.
struct WrittenRecord {
  std::int64_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<WrittenChannel> channels;
  std::string blendKey;
  std::uint8_t opacity = 0, clipping = 0, flags = 0;
  std::optional<WrittenMask> mask;
  std::vector<std::uint8_t> pascal;  // length byte, the bytes and the padding
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blocks;  // in order

  const WrittenChannel* channel(std::int16_t id) const {
    for (const WrittenChannel& c : channels) {
      if (c.id == id) return &c;
    }
    return nullptr;
  }
  // Gives the first block with this key, or null. A repeated key shows only in blockKeys, which
  // keeps duplicates and file order.
  const std::vector<std::uint8_t>* block(const std::string& key) const {
    for (const auto& [k, payload] : blocks) {
      if (k == key) return &payload;
    }
    return nullptr;
  }
  std::vector<std::string> blockKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, payload] : blocks) keys.push_back(k);
    return keys;
  }
  // Needs a filled pascal field, which record ensures by storing at least four bytes. The bytes 3,
  // 'I', 'n', 'k' give "Ink"; padding is left out.
  std::string pascalText() const {
    return std::string(pascal.begin() + 1, pascal.begin() + 1 + pascal[0]);
  }
  // The name "luni" holds, as UTF-16 code units.
  std::u16string unicodeName() const {
    // A missing block and a count of 0 both give an empty string. A closing zero is kept if the
    // count includes it.
    const std::vector<std::uint8_t>* payload = block("luni");
    if (!payload) return {};
    BEReader in(*payload);
    const std::uint32_t n = in.u32();
    std::u16string units;
    for (std::uint32_t i = 0; i < n; ++i) units.push_back(static_cast<char16_t>(in.u16()));
    return units;
  }
};

// The whole file after parse. Its checks are expectations, so a wrong length is reported against
// the running test and the walk goes on.
struct WrittenPsd {
  std::string signature;
  std::uint16_t version = 0, channels = 0, depth = 0, mode = 0;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> resources;
  std::uint32_t layerAndMaskLength = 0;
  std::uint32_t layerInfoLength = 0;
  std::int16_t layerCount = 0;
  std::vector<WrittenRecord> records;
  std::optional<std::uint8_t> padding;  // the byte after the channel data when the length is odd
  std::uint32_t globalMaskLength = 0;
  std::uint16_t mergedCompression = 0;
  std::array<std::vector<std::uint8_t>, 4> merged;  // decoded red, green, blue, alpha

  // A channel's plane: packed rows unpacked to w x h bytes, or nothing for an empty channel.
  static std::vector<std::uint8_t> plane(const WrittenChannel& channel, std::int64_t w,
                                         std::int64_t h) {
    BEReader in(channel.data);
    // Code 0 returns at once, without a look at what follows; any other code is read as packed
    // rows.
    if (in.u16() == 0) return {};
    std::vector<std::uint16_t> counts;
    // The packed sizes of all h rows stand together before the first row, so the table has to be
    // read in full first.
    for (std::int64_t r = 0; r < h; ++r) counts.push_back(in.u16());
    std::vector<std::uint8_t> out;
    PlaneBudget budget;
    for (std::int64_t r = 0; r < h; ++r) {
      const ByteSlice row = in.slice(counts[static_cast<std::size_t>(r)]);
      const std::vector<std::uint8_t> bytes = PSDFile::unpackBits(row, w, budget);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(in.remaining(), 0) << "channel " << channel.id << " holds more than its rows";
    return out;
  }

  static WrittenPsd parse(const std::vector<std::uint8_t>& bytes) {
    WrittenPsd f;
    BEReader in(bytes);
    f.signature = in.tag();
    f.version = in.u16();
    in.skip(6);
    f.channels = in.u16();
    // The file stores height before width.
    f.height = in.u32();
    f.width = in.u32();
    f.depth = in.u16();
    f.mode = in.u16();
    // The inner call reads the section's length and the outer one steps over that many bytes.
    in.skip(in.u32());
    const ByteSlice resources = in.slice(in.u32());
    f.resources.assign(resources.bytes().begin(), resources.bytes().end());
    f.layerAndMaskLength = in.u32();
    // Measured from just after the length field, which does not count itself.
    const std::int64_t sectionEnd = in.pos() + f.layerAndMaskLength;
    if (f.layerAndMaskLength > 0) {
      f.layerInfoLength = in.u32();
      const std::int64_t infoEnd = in.pos() + f.layerInfoLength;
      f.layerCount = static_cast<std::int16_t>(in.u16());
      // The count may be stored negative, and its size is then the number of layers: -2 means two
      // records. The field keeps the sign for the tests.
      const int count = f.layerCount < 0 ? -f.layerCount : f.layerCount;
      for (int i = 0; i < count; ++i) f.records.push_back(record(in));
      // Channel data follows only after the last record, in the same order of layers and channels,
      // so it takes a second pass with the lengths gathered in the first.
      for (WrittenRecord& r : f.records) {
        for (WrittenChannel& c : r.channels) {
          const ByteSlice data = in.slice(c.length);
          c.data.assign(data.bytes().begin(), data.bytes().end());
        }
      }
      // At most one byte is taken here; if more are left, the next check reports them.
      if (in.pos() < infoEnd) f.padding = in.u8();
      EXPECT_EQ(in.pos(), infoEnd) << "layer information length";
      f.globalMaskLength = in.u32();
      in.skip(f.globalMaskLength);
      EXPECT_EQ(in.pos(), sectionEnd) << "layer and mask information length";
    }
    // Puts the reader at the merged image even when the section's own contents did not add up.
    in.setPos(sectionEnd);
    f.mergedCompression = in.u16();
    std::vector<std::uint16_t> counts;
    // The row sizes of all four planes come before any pixels. Row r of plane k has its size at k
    // * height + r: with height 10, row 3 of plane 2 is entry 23.
    for (std::uint32_t k = 0; k < 4 * f.height; ++k) counts.push_back(in.u16());
    PlaneBudget budget;
    for (std::size_t k = 0; k < 4; ++k) {
      for (std::uint32_t r = 0; r < f.height; ++r) {
        const ByteSlice row = in.slice(counts[k * f.height + r]);
        const std::vector<std::uint8_t> bytes = PSDFile::unpackBits(row, f.width, budget);
        f.merged[k].insert(f.merged[k].end(), bytes.begin(), bytes.end());
      }
    }
    EXPECT_EQ(in.remaining(), 0) << "bytes after the merged image";
    return f;
  }

 private:
  // Reads one record and leaves the reader at the start of the next, or at the channel data after
  // the last one.
  static WrittenRecord record(BEReader& in) {
    WrittenRecord r;
    r.top = in.i32();
    r.left = in.i32();
    r.bottom = in.i32();
    r.right = in.i32();
    const std::uint16_t channels = in.u16();
    for (int k = 0; k < channels; ++k) {
      WrittenChannel c;
      c.id = static_cast<std::int16_t>(in.u16());
      c.length = in.u32();
      r.channels.push_back(c);
    }
    EXPECT_EQ(in.tag(), "8BIM");
    r.blendKey = in.tag();
    r.opacity = in.u8();
    r.clipping = in.u8();
    r.flags = in.u8();
    EXPECT_EQ(in.u8(), 0) << "filler";
    const std::uint32_t extra = in.u32();
    // The mask, blending ranges, name and blocks must together end exactly here.
    const std::int64_t end = in.pos() + extra;
    const std::uint32_t maskLength = in.u32();
    if (maskLength > 0) {
      EXPECT_EQ(maskLength, 20u);
      WrittenMask m;
      m.top = in.i32();
      m.left = in.i32();
      m.bottom = in.i32();
      m.right = in.i32();
      m.defaultColor = in.u8();
      m.flags = in.u8();
      // The rectangle takes 16 bytes and the colour and flags one each, which leaves 2 of the
      // expected 20 to skip.
      in.skip(static_cast<std::int64_t>(maskLength) - 18);
      r.mask = m;
    }
    in.skip(in.u32());  // blending ranges
    const std::uint8_t nameLength = in.u8();
    // Steps back so that the slice below includes the length byte.
    in.setPos(in.pos() - 1);
    // Length byte and name are rounded up to a multiple of four: a name of 3 bytes takes 4, one of
    // 4 takes 8, and an empty one still takes 4.
    const ByteSlice pascal = in.slice((1 + nameLength + 3) / 4 * 4);
    r.pascal.assign(pascal.bytes().begin(), pascal.bytes().end());
    // Each block starts right where the previous payload's stored length ends, so any padding must
    // be counted in that length. A block that runs past the end stops the loop and fails the check
    // after it.
    while (in.pos() < end) {
      EXPECT_EQ(in.tag(), "8BIM");
      const std::string key = in.tag();
      const ByteSlice payload = in.slice(in.u32());
      r.blocks.emplace_back(
          key, std::vector<std::uint8_t>(payload.bytes().begin(), payload.bytes().end()));
    }
    EXPECT_EQ(in.pos(), end) << "extra data length";
    return r;
  }
};

}  // namespace lumatel::testing
