// Small PSD files built field by field over BEWriter, so that each test states exactly the bytes
// it is about: a file is a header, an optional resolution resource, optional layer records with
// their channels and blocks, and a merged picture. Every field can be set to what another writer
// (or a damaged file) would put there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/LumatelLayer.h"
#include "engine/io/BEWriter.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/PackBits.h"
#include "engine/io/PrivateLayerBlock.h"
#include "engine/io/TextEncoding.h"

namespace lumatel::psdfixture {

using Bytes = std::vector<std::uint8_t>;

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes be16(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
inline Bytes be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Channel data, compression code included.
inline Bytes emptyChannel() { return {0, 0}; }
inline Bytes rawChannel(const Bytes& plane) { return concat({{0, 0}, plane}); }
inline Bytes rleChannel(const Bytes& plane, std::int64_t w, std::int64_t h) {
  return LumatelPSD::rleChannel(plane, w, h);
}
// A plane of w x h bytes, each from its column and row.
template <class F>
Bytes plane(std::int64_t w, std::int64_t h, F&& value) {
  Bytes out;
  for (std::int64_t r = 0; r < h; ++r) {
    for (std::int64_t c = 0; c < w; ++c) out.push_back(static_cast<std::uint8_t>(value(c, r)));
  }
  return out;
}
inline Bytes solid(std::int64_t w, std::int64_t h, std::uint8_t v) {
  return Bytes(static_cast<std::size_t>(w * h), v);
}

struct Channel {
  std::int16_t id = 0;
  Bytes data;
  std::optional<std::uint32_t>
      storedLength;  // the length written in the record, when not the data's
};

struct Block {
  std::string signature = "8BIM";
  std::string key;
  Bytes payload;
  std::optional<std::uint32_t> storedLength;
};

// "luni": the count, the units, and padding to a multiple of 4 unless asked not to.
inline Block luni(const std::u16string& name, bool pad = true,
                  std::optional<std::uint32_t> count = std::nullopt) {
  BEWriter out;
  out.u32(count.value_or(static_cast<std::uint32_t>(name.size())));
  for (char16_t unit : name) out.u16(static_cast<std::uint16_t>(unit));
  while (pad && out.count() % 4 != 0) out.u8(0);
  return {"8BIM", "luni", std::move(out).data(), std::nullopt};
}
inline Block luni(const std::string& utf8Name) { return luni(utf16(utf8Name)); }
inline Block section(std::uint32_t type, std::string key = "lsct") {
  return {"8BIM", std::move(key), be32(type), std::nullopt};
}
inline Block privateBlock(const std::string& json) {
  Bytes payload = text(json);
  while (payload.size() % 4 != 0) payload.push_back(' ');
  return {"8BIM", std::string(LumatelPSD::kPrivateBlockKey), std::move(payload), std::nullopt};
}

struct MaskData {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::uint8_t defaultColor = 255;
  std::uint8_t flags = 0;
  std::uint32_t length = 20;  // 20 as most writers store it; the fields need 18
};

struct Record {
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<Channel> channels;
  std::string signature = "8BIM";
  std::string key = "norm";
  std::uint8_t opacity = 255;
  std::uint8_t clip = 0;
  std::uint8_t flags = 0;
  std::optional<MaskData> mask;
  Bytes pascalName;  // the name's stored bytes
  std::vector<Block> blocks;
  std::optional<std::uint32_t> storedChannelCount;
  std::optional<std::uint32_t> storedExtraLength;

  // Red, green, blue (and alpha first, as writers put it) of a rectangle, PackBits or raw.
  static Record pixels(std::int32_t top, std::int32_t left, const Bytes& red, const Bytes& green,
                       const Bytes& blue, std::optional<Bytes> alpha, std::int32_t w,
                       std::int32_t h, bool packed = true) {
    Record record;
    record.top = top;
    record.left = left;
    record.bottom = top + h;
    record.right = left + w;
    const auto channel = [&](const Bytes& p) {
      return packed ? rleChannel(p, w, h) : rawChannel(p);
    };
    if (alpha) record.channels.push_back({-1, channel(*alpha), std::nullopt});
    record.channels.push_back({0, channel(red), std::nullopt});
    record.channels.push_back({1, channel(green), std::nullopt});
    record.channels.push_back({2, channel(blue), std::nullopt});
    return record;
  }
  // One colour over a rectangle, opaque.
  static Record color(std::int32_t top, std::int32_t left, std::int32_t w, std::int32_t h,
                      std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return pixels(top, left, solid(w, h, r), solid(w, h, g), solid(w, h, b), solid(w, h, 255), w,
                  h);
  }
  // A section record with no pixels: a divider (3) or a folder (1 open, 2 closed).
  static Record sectionRecord(std::uint32_t type, const std::string& name) {
    Record record;
    for (std::int16_t id : {-1, 0, 1, 2})
      record.channels.push_back({id, emptyChannel(), std::nullopt});
    record.setName(name);
    record.blocks.push_back(section(type));
    return record;
  }

  Record& setName(const std::string& name) {
    pascalName = text(name);
    return *this;
  }
  Record& with(Block block) {
    blocks.push_back(std::move(block));
    return *this;
  }
  Record& addChannel(std::int16_t id, Bytes data) {
    channels.push_back({id, std::move(data), std::nullopt});
    return *this;
  }
};

struct File {
  std::string signature = "8BPS";
  std::uint16_t version = 1;
  std::uint16_t channels = 3;
  std::uint32_t width = 4;
  std::uint32_t height = 4;
  std::uint16_t depth = 8;
  std::uint16_t mode = 3;
  std::optional<double> dpi;  // a resolution resource when set
  Bytes extraResources;       // further resource bytes after it
  std::vector<Record> records;
  std::optional<std::int16_t> storedCount;   // the layer count as stored; -records.size() else
  bool layerSection = true;                  // false: a layer and mask section of length 0
  std::optional<Bytes> layerAndMaskSection;  // written as it stands, its length field included
  Bytes merged;                              // compression code and data; raw black when empty

  // Where the length fields of the built file stand, for the damage sweep.
  mutable std::vector<std::size_t> lengthFields;

  Bytes build() const {
    lengthFields.clear();
    BEWriter out;
    out.tag(signature);
    out.u16(version);
    out.bytes(Bytes(6, 0));
    out.u16(channels);
    out.u32(height);
    out.u32(width);
    out.u16(depth);
    out.u16(mode);
    lengthFields.push_back(out.count());
    out.u32(0);  // colour mode data
    BEWriter resources;
    if (dpi) {
      resources.tag("8BIM");
      resources.u16(1005);
      resources.u16(0);  // empty name and its pad byte
      resources.u32(16);
      const auto fixed = static_cast<std::uint32_t>(*dpi * 65536);
      resources.u32(fixed);
      resources.u16(1);
      resources.u16(1);
      resources.u32(fixed);
      resources.u16(1);
      resources.u16(1);
    }
    resources.bytes(extraResources);
    lengthFields.push_back(out.count());
    out.u32(static_cast<std::uint32_t>(resources.count()));
    out.bytes(resources.data());

    const std::size_t layerAndMask = out.count();
    lengthFields.push_back(layerAndMask);
    if (layerAndMaskSection) {
      out.bytes(*layerAndMaskSection);
    } else {
      out.u32(0);
    }
    if (layerSection && !layerAndMaskSection) {
      const std::size_t layerInfo = out.count();
      lengthFields.push_back(layerInfo);
      out.u32(0);
      out.u16(static_cast<std::uint16_t>(
          storedCount.value_or(static_cast<std::int16_t>(-static_cast<int>(records.size())))));
      for (const Record& record : records) writeRecord(out, record);
      for (const Record& record : records) {
        for (const Channel& channel : record.channels) out.bytes(channel.data);
      }
      if ((out.count() - layerInfo - 4) % 2 != 0) out.u8(0);
      out.patchU32(layerInfo, static_cast<std::uint32_t>(out.count() - layerInfo - 4));
      out.u32(0);  // global layer mask information
      out.patchU32(layerAndMask, static_cast<std::uint32_t>(out.count() - layerAndMask - 4));
    }
    if (merged.empty()) {
      out.u16(0);
      out.bytes(Bytes(static_cast<std::size_t>(width) * height * channels, 0));
    } else {
      out.bytes(merged);
    }
    return std::move(out).data();
  }

 private:
  void writeRecord(BEWriter& out, const Record& record) const {
    out.u32(static_cast<std::uint32_t>(record.top));
    out.u32(static_cast<std::uint32_t>(record.left));
    out.u32(static_cast<std::uint32_t>(record.bottom));
    out.u32(static_cast<std::uint32_t>(record.right));
    out.u16(static_cast<std::uint16_t>(
        record.storedChannelCount.value_or(static_cast<std::uint32_t>(record.channels.size()))));
    for (const Channel& channel : record.channels) {
      out.u16(static_cast<std::uint16_t>(channel.id));
      lengthFields.push_back(out.count());
      out.u32(channel.storedLength.value_or(static_cast<std::uint32_t>(channel.data.size())));
    }
    out.tag(record.signature);
    out.tag(record.key);
    out.u8(record.opacity);
    out.u8(record.clip);
    out.u8(record.flags);
    out.u8(0);
    const std::size_t extraAt = out.count();
    lengthFields.push_back(extraAt);
    out.u32(0);
    if (record.mask) {
      const MaskData& mask = *record.mask;
      lengthFields.push_back(out.count());
      out.u32(mask.length);
      out.u32(static_cast<std::uint32_t>(mask.top));
      out.u32(static_cast<std::uint32_t>(mask.left));
      out.u32(static_cast<std::uint32_t>(mask.bottom));
      out.u32(static_cast<std::uint32_t>(mask.right));
      out.u8(mask.defaultColor);
      out.u8(mask.flags);
      for (std::uint32_t i = 18; i < mask.length; ++i) out.u8(0);
    } else {
      lengthFields.push_back(out.count());
      out.u32(0);
    }
    lengthFields.push_back(out.count());
    out.u32(0);  // blending ranges
    out.u8(static_cast<std::uint8_t>(record.pascalName.size()));
    out.bytes(record.pascalName);
    for (std::size_t n = record.pascalName.size() + 1; n % 4 != 0; ++n) out.u8(0);
    for (const Block& block : record.blocks) {
      out.tag(block.signature);
      out.tag(block.key);
      lengthFields.push_back(out.count());
      out.u32(block.storedLength.value_or(static_cast<std::uint32_t>(block.payload.size())));
      out.bytes(block.payload);
    }
    out.patchU32(extraAt, record.storedExtraLength.value_or(
                              static_cast<std::uint32_t>(out.count() - extraAt - 4)));
  }
};

// A tree as text: names bottom first, a group's children in brackets after its name.
inline std::string treeShape(const std::vector<LumatelLayer>& layers) {
  std::string out;
  for (const LumatelLayer& l : layers) {
    if (!out.empty()) out += ' ';
    out += l.name;
    if (l.isGroup()) {
      out += '[';
      out += treeShape(l.children);
      out += ']';
    }
  }
  return out;
}

}  // namespace lumatel::psdfixture
