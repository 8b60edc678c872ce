// Layer records as other writers and damaged files put them: the record's fields and blocks,
// the channel table, and how the channel planes become pixels and masks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/BlendMode.h"
#include "engine/io/BEReader.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/PSDError.h"
#include "engine/io/tests/PsdFixture.h"

namespace lumatel {
namespace {

using namespace psdfixture;

// Builds PSD files in memory, passes them through LumatelPSD::read and checks the document or the
// error that comes back. A test describes its layers as Record values, canvas() puts them in a
// File, and open() turns the File into bytes and reads them. The table tests give a list of cases
// to runCases(), which opens and checks them one after another. Input that must be refused is
// tried outside those lists, because runCases() counts an exception as a failure. Without groups,
// record i of the input becomes layer i of the result, and the checks rely on that order.
std::shared_ptr<LumatelDocument> open(const File& file) { return LumatelPSD::read(file.build()); }

// A file of a 4 x 4 canvas holding the records.
File canvas(std::vector<Record> records, std::uint32_t width = 4, std::uint32_t height = 4) {
  // The size matters to the result: what lies outside the canvas is dropped, so cases with wide
  // planes or several tiles pass their own width and height.
  File file;
  file.width = width;
  file.height = height;
  file.records = std::move(records);
  file.merged = be16(0);  // never read when a layer is made
  return file;
}

// The layer is an opaque 2 x 2 square of (9, 9, 9) at the canvas origin. A case about names or
// blocks thus still carries channel data that the reader has to get past.
Record named(const std::string& name) { return Record::color(0, 0, 2, 2, 9, 9, 9).setName(name); }

// A tile that was not made is a null entry in the list, so the size of the list does not tell how
// much is painted. The optional is dereferenced without a check and must hold a value.
int tileCount(const std::optional<TileSet>& raster) {
  int count = 0;
  for (const TilePtr& tile : raster->tiles()) count += tile ? 1 : 0;
  return count;
}

// The file is built by a function so that building it also happens inside the try block of
// runCases(). The check returns void, which the ASSERT macros need; a failed ASSERT leaves that
// check, and the next case still runs.
struct Case {
  std::string name;
  std::function<File()> make;
  std::function<void(const LumatelDocument&)> check;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the try block because the check runs after it, with references into this
    // document.
    std::shared_ptr<LumatelDocument> document;
    try {
      document = open(c.make());
    } catch (const std::exception& error) {
      // A file that is refused costs its own case and not the rest of the table.
      ADD_FAILURE() << "threw " << error.what();
      continue;
    }
    c.check(*document);
  }
}

// ASSERT cannot be used in a function that returns a value, so a wrong count is recorded and the
// first layer is returned anyway; the list must not be empty. The reference points into the
// document and lives as long as it does.
const LumatelLayer& only(const LumatelDocument& document) {
  EXPECT_EQ(document.layers().size(), 1u);
  return document.layers().front();
}

TEST(PsdLayerRecordTest, RecordFields) {
  std::vector<Case> cases = {
      {"flag 0x02 hides; other flag bits do not",
       [] {
         std::vector<Record> records;
         // Bit 0x02 decides alone: 0x18 is 0x10 and 0x08 and stays visible, while 0x1A is the same
         // two bits plus 0x02 and is hidden.
         for (std::uint8_t flags : {0x02, 0x01, 0x08, 0x18, 0x1A}) {
           Record record = named("f");
           record.flags = flags;
           records.push_back(record);
         }
         return canvas(records);
       },
       [](const LumatelDocument& d) {
         const bool visible[] = {false, true, true, true, false};
         for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(d.layers()[i].isVisible, visible[i]) << i;
       }},
      {"opacity, clipping and the iOpa fill",
       [] {
         Record half = named("half");
         half.opacity = 128;
         half.clip = 1;
         // The fill is the first byte of the four-byte payload, so 64 reads as 64 / 255.
         half.with({"8BIM", "iOpa", {64, 0, 0, 0}, std::nullopt});
         Record clipped = named("clip 2");
         // A clip value other than 0 and 1 still counts as clipping.
         clipped.clip = 2;
         clipped.with({"8BIM", "iOpa", {}, std::nullopt});  // too short: no fill read
         return canvas({half, clipped});
       },
       [](const LumatelDocument& d) {
         EXPECT_DOUBLE_EQ(d.layers()[0].opacity, 128 / 255.0);
         EXPECT_DOUBLE_EQ(d.layers()[0].fillOpacity, 64 / 255.0);
         EXPECT_TRUE(d.layers()[0].isClipping);
         EXPECT_TRUE(d.layers()[1].isClipping);
         EXPECT_DOUBLE_EQ(d.layers()[1].fillOpacity, 1.0);
       }},
      {"blend keys of the table and of other writers",
       [] {
         std::vector<Record> records;
         // Walking the whole enum means that a blend mode added later is tested here without an
         // edit, and fails if its key does not read back as the same mode.
         for (BlendMode mode : allCases<BlendMode>()) {
           Record record = named(std::string(rawValue(mode)));
           record.key = std::string(psdKey(mode));
           records.push_back(record);
         }
         // None of these six keys may match a table entry: they fall back to normal instead of
         // failing the file. "MUL " shows that case matters.
         for (const char* key : {"pass", "diss", "dkCl", "lgCl", "MUL ", "mul"}) {
           Record record = named(key);
           record.key = key;
           // The key field is four bytes wide, so the three-letter key needs one more byte to keep
           // the fields after it in place.
           if (record.key.size() < 4) record.key += "\xFF";  // an invalid byte becomes U+FFFD
           records.push_back(record);
         }
         return canvas(records);
       },
       [](const LumatelDocument& d) {
         const auto modes = allCases<BlendMode>();
         // The 6 is the number of foreign keys in the second loop above. It has to change with
         // that list, because the loops below split the layers at modes.size().
         ASSERT_EQ(d.layers().size(), modes.size() + 6);
         for (std::size_t i = 0; i < modes.size(); ++i) {
           EXPECT_EQ(d.layers()[i].blendMode, modes[i]) << d.layers()[i].name;
         }
         for (std::size_t i = modes.size(); i < d.layers().size(); ++i) {
           EXPECT_EQ(d.layers()[i].blendMode, BlendMode::normal) << d.layers()[i].name;
         }
       }},
      {"names: Pascal, luni alone, luni without padding, legacy bytes, NULs",
       [] {
         Record pascal = named("Sky");
         Record unicodeOnly = named("");
         unicodeOnly.with(luni("Dämmerung \xF0\x9F\x8C\x85"));
         // Three units unpadded (10 bytes), then a block right after it: no alignment is added.
         Record unpadded = named("x");
         unpadded.with(luni(u"abc", false)).with({"8BIM", "iOpa", {51, 0, 0, 0}, std::nullopt});
         Record legacy = named("");
         // 0xE9 on its own is not valid UTF-8, so it comes back as U+FFFD, the bytes EF BF BD in
         // the expected name.
         legacy.pascalName = {'C', 'a', 'f', 0xE9};
         Record overlong = named("");
         overlong.with(luni(u"ab", true, 1000));  // the count claims more than the block holds
         Record nuls = named("kept");
         // The length 6 is given because a string made from the bare literal would end at its
         // first NUL. The NULs on both sides go, and "Mid" remains.
         nuls.with(luni(std::u16string(u"\0\0Mid\0", 6)));
         Record onlyNuls = named("replaced");
         // The luni name counts even when nothing is left of it: the result is the default
         // "Layer", not the Pascal name "replaced".
         onlyNuls.with(luni(std::u16string(u"\0\0", 2)));
         Record empty = named("");
         Record lone = named("");
         // 0xD800 is the first half of a surrogate pair without its second half. It becomes
         // U+FFFD, and the "a" before it is kept.
         lone.with(luni(std::u16string{u'a', static_cast<char16_t>(0xD800)}));
         return canvas(
             {pascal, unicodeOnly, unpadded, legacy, overlong, nuls, onlyNuls, empty, lone});
       },
       [](const LumatelDocument& d) {
         const char* names[] = {"Sky",          "Dämmerung \xF0\x9F\x8C\x85",
                                "abc",          "Caf\xEF\xBF\xBD",
                                "ab",           "Mid",
                                "Layer",        "Layer",
                                "a\xEF\xBF\xBD"};
         ASSERT_EQ(d.layers().size(), std::size(names));
         for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(d.layers()[i].name, names[i]);
         // The fill of 51 sits in the block after the unpadded name. Rounding the 10 bytes up to
         // 12 would skip the start of that block, and the fill would stay 1.0.
         EXPECT_DOUBLE_EQ(d.layers()[2].fillOpacity, 51 / 255.0);
       }},
      {"odd-length blocks, 8B64 and a foreign signature",
       [] {
         Record odd = named("pascal");
         // The name after the three-byte payload is found only if the reader ends up exactly on
         // the next block signature.
         odd.with({"8BIM", "xyzw", {1, 2, 3}, std::nullopt}).with(luni("after odd"));
         Record wide = named("pascal");
         wide.with({"8B64", "luni", luni("wide").payload, std::nullopt});
         Record foreign = named("pascal");
         // The payload is a valid name, so the layer would be called "never" if the signature were
         // not looked at.
         foreign.with({"MeSa", "luni", luni("never").payload, std::nullopt});
         return canvas({odd, wide, foreign});
       },
       [](const LumatelDocument& d) {
         EXPECT_EQ(d.layers()[0].name, "after odd");
         EXPECT_EQ(d.layers()[1].name, "wide");
         EXPECT_EQ(d.layers()[2].name, "pascal");
       }},
      {"a block claiming more than the record: the next record starts where this one ends",
       [] {
         Record first = named("first");
         // The payload has 4 bytes but claims 100000. The blocks of this record end there, so the
         // luni after it is not read, and the claimed length must not move the start of the second
         // record.
         first.with({"8BIM", "junk", {1, 2, 3, 4}, 100000}).with(luni("never"));
         return canvas({first, named("second")});
       },
       [](const LumatelDocument& d) {
         ASSERT_EQ(d.layers().size(), 2u);
         EXPECT_EQ(d.layers()[0].name, "first");
         EXPECT_EQ(d.layers()[1].name, "second");
       }},
  };
  runCases(cases);
}

TEST(PsdLayerRecordTest, BlendSignatureOtherThan8BIMIsDamage) {
  for (const char* signature : {"8B64", "MIB8", "\0\0\0\0"}) {
    Record record = named("x");
    // The explicit length keeps the four NULs of the last signature; without it that string would
    // be empty.
    record.signature = std::string(signature, 4);
    try {
      // A sound record comes first: one damaged record fails the whole file, and the layer before
      // it is not returned on its own.
      open(canvas({named("fine"), record}));
      ADD_FAILURE() << signature << " opened";
    } catch (const PSDFile::PSDError& error) {
      EXPECT_EQ(error.kind(), PSDFile::PSDError::Kind::damaged);
      EXPECT_EQ(error.detail(), "layer record");
      // A Photoshop file was never autosaved here: no advice about recovered work.
      EXPECT_EQ(std::string(error.what()), "This Photoshop file is damaged (layer record).");
    }
  }
}

TEST(PsdLayerRecordTest, ChannelTable) {
  // Red differs at each of the six positions, 0 10 20 in the first row and 1 11 21 in the second,
  // so a swapped row or column shows up. The planes are row by row, with index r * 3 + c.
  const Bytes red = plane(3, 2, [](auto c, auto r) { return 10 * c + r; });
  const Bytes green = plane(3, 2, [](auto c, auto r) { return 100 + c * r; });
  const Bytes blue = solid(3, 2, 7);
  // Alpha is either 0 or 255, so premultiplying leaves a colour as it is or clears it, and the
  // expected pixels need no rounding.
  const Bytes alpha = plane(3, 2, [](auto c, auto) { return c == 0 ? 0 : 255; });
  const auto expectPixels = [&](const LumatelLayer& layer) {
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) {
        const auto i = static_cast<std::size_t>(r * 3 + c);
        const RGBA8 want =
            alpha[i] == 0 ? RGBA8{0, 0, 0, 0} : RGBA8{red[i], green[i], blue[i], 255};
        // The records that use this check have their corner at (1, 1), hence the shift from plane
        // to canvas coordinates.
        EXPECT_EQ(layer.pixels->pixel(1 + c, 1 + r), want) << c << "," << r;
      }
    }
  };
  std::vector<Case> cases = {
      {"PackBits and raw give the same pixels",
       [&] {
         return canvas({Record::pixels(1, 1, red, green, blue, alpha, 3, 2, true),
                        Record::pixels(1, 1, red, green, blue, alpha, 3, 2, false)});
       },
       [&](const LumatelDocument& d) {
         expectPixels(d.layers()[0]);
         expectPixels(d.layers()[1]);
       }},
      {"ids other than -2...2 and data shorter than 2 bytes are stepped over",
       [&] {
         Record record = Record::pixels(1, 1, red, green, blue, alpha, 3, 2);
         // Put in front of the channels that count: if the reader did not step over its data by
         // the stored length, the planes after it would be read from the wrong place.
         record.channels.insert(record.channels.begin(),
                                {-3, rleChannel(solid(3, 2, 1), 3, 2), std::nullopt});
         record.addChannel(3, {0, 2, 0xDE, 0xAD});  // ZIP, but never looked at
         record.addChannel(7, {});
         Record missingBlue = Record::pixels(0, 0, red, green, blue, std::nullopt, 3, 2);
         // One byte is too short even for the two-byte compression code, so this channel counts as
         // absent. The layer keeps a raster, but with no blue plane nothing is painted into it.
         missingBlue.channels[2] = {2, {0}, std::nullopt};
         return canvas({record, missingBlue});
       },
       [&](const LumatelDocument& d) {
         expectPixels(d.layers()[0]);
         ASSERT_TRUE(d.layers()[1].pixels.has_value());
         EXPECT_EQ(tileCount(d.layers()[1].pixels), 0);
       }},
      {"a repeated id replaces the first plane",
       [&] {
         Record record = Record::pixels(1, 1, solid(3, 2, 1), green, blue, alpha, 3, 2);
         // The first red plane is solid 1, so the check passes only if the later plane wins.
         record.addChannel(0, rleChannel(red, 3, 2));
         return canvas({record});
       },
       [&](const LumatelDocument& d) { expectPixels(only(d)); }},
      {"each channel starts where the previous one's stored length ends",
       [&] {
         Record record = Record::pixels(1, 1, red, green, blue, alpha, 3, 2, false);
         // The bytes a raw plane needs are 2 for the code and 6 for the pixels. Going on from
         // there instead of from the stored length would take 0xEEEE for the next compression
         // code.
         for (Channel& channel : record.channels) {
           // A writer that pads each channel: the decoder reads only what it needs.
           channel.data.insert(channel.data.end(), {0xEE, 0xEE, 0xEE});
         }
         return canvas({record, named("next")});
       },
       [&](const LumatelDocument& d) {
         expectPixels(d.layers()[0]);
         // The second layer proves that the padding of the last channel is skipped as well.
         EXPECT_EQ(d.layers()[1].pixels->pixel(0, 0), (RGBA8{9, 9, 9, 255}));
       }},
      {"ZIP data of an id that is not decoded, or of an empty rectangle, passes",
       [&] {
         Record empty = Record::sectionRecord(0, "empty");
         // Its compression code would be refused on a layer with pixels. An empty rectangle has
         // nothing to decode, so the code must not fail the file.
         empty.channels[1] = {0, {0, 2, 1, 2, 3}, std::nullopt};
         Record other = Record::pixels(1, 1, red, green, blue, alpha, 3, 2);
         other.addChannel(5, {0, 3, 9, 9});
         return canvas({empty, other});
       },
       [&](const LumatelDocument& d) { expectPixels(d.layers()[1]); }},
  };
  runCases(cases);

  // These records have pixels to decode, so the same codes are now an error. Code 4 gets the same
  // message as the two ZIP codes, and the three bytes after the code play no part.
  for (std::uint16_t code : {2, 3, 4}) {
    Record record = Record::pixels(1, 1, red, green, blue, alpha, 3, 2);
    record.channels[1].data = concat({be16(code), {1, 2, 3}});
    try {
      open(canvas({record}));
      ADD_FAILURE() << "compression " << code << " opened";
    } catch (const PSDFile::PSDError& error) {
      EXPECT_EQ(std::string(error.what()),
                "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed layers).");
    }
  }
}

TEST(PsdLayerRecordTest, PixelsFromPlanes) {
  std::vector<Case> cases = {
      {"colours are premultiplied; alpha 0 stays transparent whatever its colour",
       [] {
         // The planes list one channel for three pixels: (200, 100, 0) at alpha 128, (255, 40, 1)
         // at alpha 0 and (90, 90, 90) at alpha 255. The first gives 200 * 128 / 255 = 100.4,
         // stored as 100, and 100 * 128 / 255 = 50.2, stored as 50.
         return canvas({Record::pixels(0, 0, {200, 255, 90}, {100, 40, 90}, {0, 1, 90},
                                       Bytes{128, 0, 255}, 3, 1)});
       },
       [](const LumatelDocument& d) {
         const LumatelLayer& layer = only(d);
         EXPECT_EQ(layer.pixels->pixel(0, 0), (RGBA8{100, 50, 0, 128}));
         EXPECT_EQ(layer.pixels->pixel(1, 0), (RGBA8{0, 0, 0, 0}));
         EXPECT_EQ(layer.pixels->pixel(2, 0), (RGBA8{90, 90, 90, 255}));
       }},
      {"every colour at every alpha, in the 16-bit loops",
       [] {
         const auto column = [](auto c, auto) { return c; };
         const auto row = [](auto, auto r) { return r; };
         // The column is the colour and the row is the alpha. Within any row 255 - c and c ^ r
         // also take each value from 0 to 255 once, so all three colour channels meet every pair,
         // in different orders.
         return canvas({Record::pixels(0, 0, plane(256, 256, column),
                                       plane(256, 256, [](auto c, auto) { return 255 - c; }),
                                       plane(256, 256, [](auto c, auto r) { return c ^ r; }),
                                       plane(256, 256, row), 256, 256)},
                       256, 256);
       },
       [](const LumatelDocument& d) {
         // Adding 127 before the division rounds to the nearest value: 1 at alpha 128 gives 255 /
         // 255 = 1, and 1 at alpha 127 gives 254 / 255 = 0. The largest sum, 255 * 255 + 127 =
         // 65152, still fits in 16 unsigned bits.
         const auto premultiplied = [](int v, int a) {
           return static_cast<std::uint8_t>((v * a + 127) / 255);
         };
         const LumatelLayer& layer = only(d);
         for (int a = 0; a < 256; ++a) {
           for (int v = 0; v < 256; ++v) {
             const RGBA8 want{premultiplied(v, a), premultiplied(255 - v, a),
                              premultiplied(v ^ a, a), static_cast<std::uint8_t>(a)};
             // Compared by hand and stopped at the first difference, since one wrong rounding rule
             // could otherwise report thousands of pixels.
             if (layer.pixels->pixel(v, a) != want) {
               ADD_FAILURE() << "v " << v << ", a " << a;
               return;
             }
           }
         }
       }},
      {"without alpha every pixel is opaque",
       [] { return canvas({Record::pixels(0, 0, {0}, {0}, {0}, std::nullopt, 1, 1)}); },
       [](const LumatelDocument& d) {
         // Black is used on purpose: if a missing alpha were read as 0, the pixel would be (0, 0,
         // 0, 0).
         EXPECT_EQ(only(d).pixels->pixel(0, 0), (RGBA8{0, 0, 0, 255}));
       }},
      {"a tile whose pixels are all transparent is not made",
       [] {
         // 300 x 1 across two tiles; only the second holds a visible pixel.
         Bytes a = solid(300, 1, 0);
         a[299] = 7;
         return canvas({Record::pixels(0, 0, solid(300, 1, 50), solid(300, 1, 60),
                                       solid(300, 1, 70), a, 300, 1)},
                       600, 4);
       },
       [](const LumatelDocument& d) {
         const LumatelLayer& layer = only(d);
         EXPECT_FALSE(layer.pixels->tile(0));
         EXPECT_TRUE(layer.pixels->tile(1));
         // 50 * 7 / 255 = 1.4 gives 1, 60 * 7 / 255 = 1.6 and 70 * 7 / 255 = 1.9 both give 2.
         EXPECT_EQ(layer.pixels->pixel(299, 0), (RGBA8{1, 2, 2, 7}));
       }},
      {"0 x 0, inverted and off-canvas rectangles give an empty raster",
       [] {
         Record zero = Record::sectionRecord(0, "zero");
         Record inverted = Record::color(3, 3, 1, 1, 1, 1, 1).setName("inverted");
         // The swap puts the bottom edge above the top edge, so the height is negative, and it
         // must be treated as nothing to draw.
         std::swap(inverted.top, inverted.bottom);
         Record off = Record::color(-10, 50, 2, 2, 1, 1, 1).setName("off");
         return canvas({zero, inverted, off});
       },
       [](const LumatelDocument& d) {
         ASSERT_EQ(d.layers().size(), 3u);
         for (const LumatelLayer& layer : d.layers()) {
           // Empty does not mean absent: these layers keep a raster without tiles and stay pixel
           // layers.
           ASSERT_TRUE(layer.pixels.has_value()) << layer.name;
           EXPECT_EQ(tileCount(layer.pixels), 0) << layer.name;
           EXPECT_EQ(layer.kind, LumatelLayerKind::pixel) << layer.name;
         }
       }},
      {"negative offsets and rectangles larger than the canvas keep what lies on it",
       [] {
         const auto at = [](auto c, auto r) { return 16 * r + c; };
         // The first two arguments are top and left. Top -2 with 4 rows leaves canvas rows 0 and
         // 1, and left -3 with 5 columns leaves canvas columns 0 and 1.
         Record negative = Record::pixels(-2, -3, plane(5, 4, at), solid(5, 4, 1), solid(5, 4, 2),
                                          std::nullopt, 5, 4);
         Record larger = Record::pixels(-1, -1, plane(6, 6, at), solid(6, 6, 3), solid(6, 6, 4),
                                        std::nullopt, 6, 6);
         return canvas({negative, larger});
       },
       [](const LumatelDocument& d) {
         const LumatelLayer& negative = d.layers()[0];
         // Canvas (0, 0) is column 3, row 2 of the plane, so red is 16 * 2 + 3 = 35. An error of
         // one column changes it by 1, an error of one row by 16.
         EXPECT_EQ(negative.pixels->pixel(0, 0), (RGBA8{16 * 2 + 3, 1, 2, 255}));
         EXPECT_EQ(negative.pixels->pixel(1, 1), (RGBA8{16 * 3 + 4, 1, 2, 255}));
         EXPECT_EQ(negative.pixels->pixel(2, 0), (RGBA8{0, 0, 0, 0}));
         EXPECT_EQ(negative.pixels->pixel(0, 2), (RGBA8{0, 0, 0, 0}));
         const LumatelLayer& larger = d.layers()[1];
         for (int y = 0; y < 4; ++y) {
           for (int x = 0; x < 4; ++x) {
             EXPECT_EQ(larger.pixels->pixel(x, y),
                       (RGBA8{static_cast<std::uint8_t>(16 * (y + 1) + x + 1), 3, 4, 255}));
           }
         }
       }},
  };
  runCases(cases);
}

TEST(PsdLayerRecordTest, LayerMasks) {
  const Bytes values = {0, 64, 255, 128};  // a 2 x 2 mask
  // The rectangle is always 2 x 2, and its plane is the channel added last; a case below removes
  // that plane with pop_back().
  const auto masked = [&](std::int32_t top, std::int32_t left, std::uint8_t defaultColor,
                          std::uint8_t flags = 0) {
    Record record = Record::color(0, 0, 4, 4, 5, 5, 5).setName("masked");
    record.mask = MaskData{top, left, top + 2, left + 2, defaultColor, flags};
    record.addChannel(-2, rleChannel(values, 2, 2));
    return record;
  };
  // The file stores how much a mask shows, the layer how much it hides: the value is 255 minus the
  // stored byte, repeated in all four components. So 64 becomes 191 and 128 becomes 127. The layer
  // must have a mask.
  const auto hidden = [](const LumatelLayer& layer, int x, int y) {
    return layer.mask->pixel(x, y);
  };
  std::vector<Case> cases = {
      {"default 255 and a small rectangle: nothing hidden outside it",
       [&] { return canvas({masked(1, 1, 255)}); },
       [&](const LumatelDocument& d) {
         const LumatelLayer& layer = only(d);
         ASSERT_TRUE(layer.mask.has_value());
         EXPECT_TRUE(layer.maskEnabled);
         EXPECT_EQ(hidden(layer, 1, 1), (RGBA8{255, 255, 255, 255}));
         EXPECT_EQ(hidden(layer, 2, 1), (RGBA8{191, 191, 191, 191}));
         EXPECT_EQ(hidden(layer, 1, 2), (RGBA8{0, 0, 0, 0}));
         EXPECT_EQ(hidden(layer, 2, 2), (RGBA8{127, 127, 127, 127}));
         EXPECT_EQ(hidden(layer, 0, 0), (RGBA8{0, 0, 0, 0}));
         EXPECT_EQ(hidden(layer, 3, 3), (RGBA8{0, 0, 0, 0}));
       }},
      {"default 0 hides everything outside the rectangle",
       [&] { return canvas({masked(1, 1, 0)}); },
       [&](const LumatelDocument& d) {
         const LumatelLayer& layer = only(d);
         EXPECT_EQ(hidden(layer, 0, 0), (RGBA8{255, 255, 255, 255}));
         EXPECT_EQ(hidden(layer, 3, 3), (RGBA8{255, 255, 255, 255}));
         // Inside the rectangle the plane counts and not the default: the stored 255 still hides
         // nothing.
         EXPECT_EQ(hidden(layer, 1, 2), (RGBA8{0, 0, 0, 0}));
       }},
      {"default 255 far from the rectangle makes no tile",
       [&] {
         Record record = masked(1, 1, 255);
         // The default 255 is stored as hidden 0, which is what a tile that was not made stands
         // for, so the large canvas costs nothing.
         return canvas({record}, 600, 600);
       },
       [&](const LumatelDocument& d) { EXPECT_EQ(tileCount(only(d).mask), 1); }},
      {"a rectangle partly off the canvas", [&] { return canvas({masked(-1, 2, 255)}); },
       [&](const LumatelDocument& d) {
         const LumatelLayer& layer = only(d);
         // With its top at -1 the first mask row is off the canvas. Canvas row 0 shows the second
         // row, 255 and 128, and row 1 is already outside.
         EXPECT_EQ(hidden(layer, 2, 0), (RGBA8{0, 0, 0, 0}));
         EXPECT_EQ(hidden(layer, 3, 0), (RGBA8{127, 127, 127, 127}));
         EXPECT_EQ(hidden(layer, 3, 1), (RGBA8{0, 0, 0, 0}));
       }},
      {"flags 0x02: disabled", [&] { return canvas({masked(1, 1, 255, 0x02)}); },
       [&](const LumatelDocument& d) {
         EXPECT_TRUE(only(d).mask.has_value());
         EXPECT_FALSE(only(d).maskEnabled);
       }},
      {"mask data of fewer than 18 bytes, and no plane -2: no mask",
       [&] {
         // The default 0 would hide the area outside the rectangle if this mask were wrongly
         // accepted.
         Record short16 = masked(1, 1, 0);
         short16.mask->length = 16;
         Record noPlane = masked(1, 1, 0);
         noPlane.channels.pop_back();
         // The disabled flag has no effect without a mask plane, and the layer reports its mask
         // switch as on.
         noPlane.mask->flags = 0x02;
         return canvas({short16, noPlane});
       },
       [&](const LumatelDocument& d) {
         for (const LumatelLayer& layer : d.layers()) {
           EXPECT_FALSE(layer.mask.has_value());
           EXPECT_TRUE(layer.maskEnabled);
         }
       }},
      {"a group record with a mask channel",
       [&] {
         Record folder = Record::sectionRecord(1, "group");
         folder.mask = MaskData{0, 0, 2, 2, 255, 0};
         folder.addChannel(-2, rawChannel(values));
         // Records run from the bottom up, so the divider comes first and the group's own record,
         // with its mask, comes after the child.
         return canvas({Record::sectionRecord(3, "</Layer group>"), named("child"), folder});
       },
       [&](const LumatelDocument& d) {
         const LumatelLayer& group = only(d);
         EXPECT_TRUE(group.isGroup());
         ASSERT_TRUE(group.mask.has_value());
         EXPECT_EQ(hidden(group, 0, 0), (RGBA8{255, 255, 255, 255}));
         EXPECT_FALSE(group.pixels.has_value());
       }},
  };
  runCases(cases);
}

}  // namespace
}  // namespace lumatel
