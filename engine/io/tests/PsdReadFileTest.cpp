// The file-level reading of layered PSD files: the header's refusals, the resolution, the way
// into the layer records, and flat files opened from their merged picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/io/BEReader.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/PSDError.h"
#include "engine/io/tests/PsdFixture.h"

namespace lumatel {
namespace {

using namespace psdfixture;

// Each test describes a PSD as a File, turns it into bytes with build() and hands those to
// LumatelPSD::read, so nothing touches the disk. Files that should open go through open and have
// their document inspected. Files that should fail go through refusal, which checks both the type
// and the text of the error, or through a throw check where the bytes run out. The tables build a
// new File for each case and apply one change to it, so no case depends on the one before.
std::shared_ptr<LumatelDocument> open(const File& file) { return LumatelPSD::read(file.build()); }

// The message of what reading throws, with the error's type checked; "" when nothing is thrown.
template <class Error>
std::string refusal(const Bytes& bytes) {
  try {
    // The document is dropped, as only what is thrown matters here.
    LumatelPSD::read(bytes);
  } catch (const Error& error) {
    return error.what();
  } catch (const std::exception& other) {
    // The prefix keeps an error of the wrong type from matching an expected message, even when its
    // text is the right one.
    return std::string("unexpected: ") + other.what();
  }
  // An opened file gives an empty string, which equals none of the expected messages, so the
  // comparison in the caller fails.
  return "";
}

// The starting point of the header and resolution cases: it opens as it stands, so a refusal comes
// from the case's own change.
File oneLayer() {
  File file;
  file.records.push_back(Record::color(0, 0, 4, 4, 10, 20, 30).setName("A"));
  return file;
}

// Cases with two faults at once fix which check comes first, because only the earlier one may be
// reported.
TEST(PsdReadFileTest, HeaderRefusalsInTheirOrder) {
  const std::string notOurs = "This file is not a Lumatel document.";
  // The same text serves for both ends of the range: a side must be 1 to 30,000, so 0 is refused
  // with it just as 30,001 is.
  const std::string tooLarge =
      "This picture is larger than Lumatel can open (30,000 × 30,000 pixels).";
  struct Case {
    std::string name;
    std::function<void(File&)> change;
    std::string message;
    // Picks the error type expected: PSDError for a Photoshop feature that can't be read,
    // LumatelFileError for the rest.
    bool psdError = false;
  };
  const Case cases[] = {
      {"another signature", [](File& f) { f.signature = "8BPX"; }, notOurs},
      {"large-document version", [](File& f) { f.version = 2; }, notOurs},
      {"version 0", [](File& f) { f.version = 0; }, notOurs},
      // The depth is refused before the colour mode is looked at.
      {"16 bits, CMYK",
       [](File& f) {
         // Both values are unsupported, and the message must name the 16 bits, not color mode 4.
         f.depth = 16;
         f.mode = 4;
       },
       "This Photoshop file uses a feature Lumatel can't read (16-bit color).", true},
      {"CMYK", [](File& f) { f.mode = 4; },
       "This Photoshop file uses a feature Lumatel can't read (color mode 4; only RGB).", true},
      // The colour mode comes before the size.
      {"grey and no width",
       [](File& f) {
         // Mode 1 and width 0 are both refused on their own; together the message must be the one
         // about the mode.
         f.mode = 1;
         f.width = 0;
       },
       "This Photoshop file uses a feature Lumatel can't read (color mode 1; only RGB).", true},
      {"width 0", [](File& f) { f.width = 0; }, tooLarge},
      {"width 30001", [](File& f) { f.width = 30001; }, tooLarge},
      {"height 30001", [](File& f) { f.height = 30001; }, tooLarge},
      {"height 0", [](File& f) { f.height = 0; }, tooLarge},
  };
  for (const Case& c : cases) {
    File file = oneLayer();
    c.change(file);
    const Bytes bytes = file.build();
    if (c.psdError) {
      EXPECT_EQ(refusal<PSDFile::PSDError>(bytes), c.message) << c.name;
    } else {
      EXPECT_EQ(refusal<LumatelFileError>(bytes), c.message) << c.name;
    }
  }
  // Fewer than four bytes cannot even be told apart.
  EXPECT_THROW(LumatelPSD::read(Bytes{'8', 'B', 'P'}), BEReader::Short);
  // Here the signature is complete but the two-byte version is cut in half, so the file is short,
  // not foreign.
  EXPECT_THROW(LumatelPSD::read(Bytes{'8', 'B', 'P', 'S', 0}), BEReader::Short);
}

TEST(PsdReadFileTest, LargestCanvasOpens) {
  File file;
  file.width = 30000;
  file.height = 30000;
  // One pixel in the last column and row: with sides of 30,000 the highest coordinate is 29,999.
  file.records.push_back(Record::color(29999, 29999, 1, 1, 1, 2, 3));
  file.merged = be16(0);  // a layered file's merged picture is not read
  const auto document = open(file);
  EXPECT_EQ(document->width(), 30000);
  EXPECT_EQ(document->height(), 30000);
  EXPECT_EQ(document->layers()[0].pixels->pixel(29999, 29999), (RGBA8{1, 2, 3, 255}));
}

TEST(PsdReadFileTest, ResolutionResource) {
  // Writes one image resource: signature, id, name, data length, data. The name must come with its
  // length byte and padding already in place, so {0, 0} is an empty name.
  const auto resource = [](std::uint16_t id, const Bytes& name, const Bytes& data) {
    BEWriter out;
    out.tag("8BIM");
    out.u16(id);
    out.bytes(name);
    // The length leaves out the padding byte: 5 bytes of data are stored as length 5 and followed
    // by one zero, and the reader has to step over 6.
    out.u32(static_cast<std::uint32_t>(data.size()));
    out.bytes(data);
    if (data.size() % 2) out.u8(0);
    return std::move(out).data();
  };
  // Resolutions are 16.16 fixed point, so 300 is stored as 300 << 16 and 299.5 would be 299 << 16
  // plus 0x8000. The whole resource is 16 bytes, which is why the case with 12 is ignored.
  const Bytes dpi300 =
      concat({be32(300 << 16), be16(1), be16(1), be32(300 << 16), be16(1), be16(1)});
  // dpi is what the fixture stores itself, and extra follows it in the file; the cases with 150
  // rely on that order. With neither, 72 is expected. The threshold is tested from both sides:
  // 0xFFFF is 65535/65536, just below 1, and 0x10000 is exactly 1.
  struct Case {
    std::string name;
    std::optional<double> dpi;
    Bytes extra;
    double expected;
  };
  const Case cases[] = {
      {"none", std::nullopt, {}, 72},
      {"300", 300, {}, 300},
      {"fraction", 299.5, {}, 299.5},
      {"a resource of 12 bytes is ignored", std::nullopt,
       resource(1005, {0, 0}, Bytes(dpi300.begin(), dpi300.begin() + 12)), 72},
      // An odd name (length byte and 2 bytes, padded to 4) and odd data (padded to 6).
      {"after odd names and data", std::nullopt,
       concat({resource(1000, {2, 'a', 'b', 0}, {1, 2, 3, 4, 5}), resource(1005, {0, 0}, dpi300)}),
       300},
      {"a later one replaces an earlier one", 150, resource(1005, {0, 0}, dpi300), 300},
      {"0, as writers without a resolution store it, keeps what was there", 150,
       resource(1005, {0, 0}, Bytes(16, 0)), 150},
      {"below 1 keeps what was there", std::nullopt,
       resource(1005, {0, 0}, concat({be32(0xFFFF), Bytes(12, 0)})), 72},
      {"1 is taken", std::nullopt, resource(1005, {0, 0}, concat({be32(0x10000), Bytes(12, 0)})),
       1},
      {"another signature ends the scan, keeping what was found", 200,
       concat({text("MeSa"), resource(1005, {0, 0}, dpi300)}), 200},
  };
  for (const Case& c : cases) {
    File file = oneLayer();
    file.dpi = c.dpi;
    file.extraResources = c.extra;
    EXPECT_DOUBLE_EQ(open(file)->dpi(), c.expected) << c.name;
  }
}

TEST(PsdReadFileTest, FilesWithoutLayerRecordsOpenFromTheMergedPicture) {
  // Red, green, blue planes of a 2 x 1 picture, then alpha.
  const Bytes raw3 = concat({{0, 0}, {200, 10}, {100, 20}, {0, 30}});
  // A fourth plane with alpha 255 on the left and 128 on the right. The right pixel 10, 20, 30
  // then becomes 5, 10, 15, as 10 * 128 / 255 is about 5.
  const Bytes raw4 = concat({raw3, {255, 128}});
  struct Case {
    std::string name;
    std::function<void(File&)> change;
    RGBA8 left, right;
  };
  const Case cases[] = {
      {"no layer section",
       [&](File& f) {
         f.layerSection = false;
         f.merged = raw3;
       },
       {200, 100, 0, 255},
       {10, 20, 30, 255}},
      {"a layer and mask section of 4 bytes",
       [&](File& f) {
         // The section's 4 bytes hold nothing but a layer info length of 0.
         f.layerAndMaskSection = concat({be32(4), be32(0)});
         f.merged = raw3;
       },
       {200, 100, 0, 255},
       {10, 20, 30, 255}},
      {"layer info length 0",
       [&](File& f) {
         // The 10 bytes are the layer info length, 2 bytes and a last length. Read as a layer
         // count, 0xFFFF would be -1, so the case fails if the reader goes on past a layer info
         // length of 0.
         f.layerAndMaskSection = concat({be32(10), be32(0), be16(0xFFFF), be32(0)});
         f.merged = raw3;
       },
       {200, 100, 0, 255},
       {10, 20, 30, 255}},
      {"layer count 0",
       [&](File& f) {
         f.storedCount = 0;
         f.merged = raw3;
       },
       {200, 100, 0, 255},
       {10, 20, 30, 255}},
      {"four channels: the fourth is alpha, colours premultiplied",
       [&](File& f) {
         f.channels = 4;
         f.layerSection = false;
         f.merged = raw4;
       },
       {200, 100, 0, 255},
       {5, 10, 15, 128}},
      {"PackBits",
       [&](File& f) {
         f.layerSection = false;
         // One count per row and channel, then three rows of 3 bytes: the header 1 announces two
         // literal bytes, so 1, 200, 10 is the red row.
         f.merged =
             concat({be16(1), be16(3), be16(3), be16(3), {1, 200, 10, 1, 100, 20, 1, 0, 30}});
       },
       {200, 100, 0, 255},
       {10, 20, 30, 255}},
      {"only dividers",
       [&](File& f) {
         // Two dividers that end groups, with no group header above them, yield no layer, so the
         // merged picture is used although the file has records.
         f.records = {Record::sectionRecord(3, "</Layer group>"),
                      Record::sectionRecord(3, "</Layer group>")};
         f.merged = raw3;
       },
       {200, 100, 0, 255},
       {10, 20, 30, 255}},
  };
  for (const Case& c : cases) {
    // The size is set before the change, as the planes in the table are made for 2 x 1 pixels.
    File file;
    file.width = 2;
    file.height = 1;
    c.change(file);
    const auto document = open(file);
    ASSERT_EQ(document->layers().size(), 1u) << c.name;
    const LumatelLayer& layer = document->layers()[0];
    EXPECT_EQ(layer.name, "Background") << c.name;
    EXPECT_EQ(layer.kind, LumatelLayerKind::pixel) << c.name;
    EXPECT_EQ(layer.pixels->pixel(0, 0), c.left) << c.name;
    EXPECT_EQ(layer.pixels->pixel(1, 0), c.right) << c.name;
    EXPECT_EQ(document->activeID(), layer.id) << c.name;
    // These files too start with a single history step, like those with layer records.
    EXPECT_EQ(document->history().size(), 1u) << c.name;
  }
}

TEST(PsdReadFileTest, MergedPictureRefusals) {
  struct Case {
    std::string name;
    std::function<void(File&)> change;
    std::string message;  // empty for BEReader::Short
  };
  const std::string channels = "This Photoshop file is damaged (channels).";
  const Case cases[] = {
      {"ZIP", [](File& f) { f.merged = be16(2); },
       "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed picture)."},
      {"ZIP with prediction", [](File& f) { f.merged = be16(3); },
       "This Photoshop file uses a feature Lumatel can't read (ZIP-compressed picture)."},
      {"two channels", [](File& f) { f.channels = 2; }, channels},
      {"no channels, PackBits",
       [](File& f) {
         // Without channels there are no row counts or rows to read, so the number of channels is
         // the only thing left to refuse.
         f.channels = 0;
         f.merged = be16(1);
       },
       channels},
      // The planes are read before their number is refused.
      {"two channels cut short",
       [](File& f) {
         f.channels = 2;
         // Two raw planes of 2 pixels need 4 bytes and 3 are there, so the shortage is reported
         // before the number of channels.
         f.merged = concat({be16(0), Bytes(3)});
       },
       ""},
      {"two channels with a damaged row",
       [](File& f) {
         f.channels = 2;
         // The first row's header 5 claims six literal bytes but its row has one left.
         f.merged = concat({be16(1), be16(2), be16(2), {5, 1}, {0, 1}});
       },
       ""},
      {"no compression code", [](File& f) { f.merged = {0}; }, ""},
      {"row counts cut short",
       [](File& f) {
         // Three channels of one row need three counts; one is there.
         f.merged = concat({be16(1), be16(2)});
       },
       ""},
      {"rows cut short",
       [](File& f) {
         // The counts promise 6 bytes of rows and 2 follow.
         f.merged = concat({be16(1), be16(2), be16(2), be16(2), {1, 2}});
       },
       ""},
      {"raw planes cut short",
       [](File& f) {
         // Three planes of 2 pixels need 6 bytes, one more than there are.
         f.merged = concat({be16(0), Bytes(5)});
       },
       ""},
  };
  for (const Case& c : cases) {
    File file;
    file.width = 2;
    file.height = 1;
    file.layerSection = false;
    c.change(file);
    // Running out of bytes is checked by type alone; the other cases go on to compare the message.
    if (c.message.empty()) {
      EXPECT_THROW(open(file), BEReader::Short) << c.name;
      continue;
    }
    try {
      open(file);
      // Reached only when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.name << " opened";
    } catch (const LumatelError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.name;
    }
  }
}

TEST(PsdReadFileTest, ActiveLayerIsTheTopmostAndTheHistoryHasOneStep) {
  File file;
  // Records run from the bottom up: the divider of type 3 opens the group's contents and the type
  // 1 record above them closes it and gives the name. Four records thus make two top-level layers.
  file.records = {Record::color(0, 0, 1, 1, 1, 1, 1).setName("bottom"),
                  Record::sectionRecord(3, "</Layer group>"),
                  Record::color(0, 0, 1, 1, 2, 2, 2).setName("inside"),
                  Record::sectionRecord(1, "top group")};
  const auto document = open(file);
  ASSERT_EQ(document->layers().size(), 2u);
  EXPECT_EQ(document->layers()[1].name, "top group");
  // The group itself is active, not the layer inside it.
  EXPECT_EQ(document->activeID(), document->layers()[1].id);
  ASSERT_EQ(document->history().size(), 1u);
  EXPECT_EQ(document->history()[0].name, "Open");
  // The "Open" step does not count as a change, so a document just opened has nothing to save.
  EXPECT_EQ(document->changeCount(), 0);
}

}  // namespace
}  // namespace lumatel
