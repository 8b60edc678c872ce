// Damaged and hostile PSD files: every prefix and every length field of a sample file, extreme
// counts and rectangles, memory claimed by a few bytes, the order in which failures are
// reported, and the same pixels whatever the number of threads.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/io/BEReader.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/PSDError.h"
#include "engine/io/tests/PsdFixture.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using namespace psdfixture;

constexpr std::int64_t kSmallBudget = std::int64_t{64} << 20;

// Names, rasters and settings of a tree, ids left out (files without private blocks get fresh
// ones).
std::string signature(const std::vector<LumatelLayer>& layers) {
  std::string out;
  for (const LumatelLayer& l : layers) {
    out += l.name + "/" + std::string(rawValue(l.kind)) + "/" +
           std::to_string(l.pixels ? l.pixels->fingerprint() : 0) + "/" +
           std::to_string(l.mask ? l.mask->fingerprint() : 0) + "/" + std::to_string(l.opacity) +
           (l.isVisible ? "v" : "h") + (l.maskEnabled ? "m" : "-") + "{" + signature(l.children) +
           "} ";
  }
  return out;
}

// A 300 x 270 canvas (four tiles) with what a layered file holds: raw and PackBits channels,
// alpha, a mask, groups, Unicode names, a private block, a layer partly off the canvas.
File sampleFile() {
  const std::int32_t w = 300, h = 270;
  File file;
  file.width = w;
  file.height = h;
  file.channels = 4;
  file.dpi = 240;
  const auto wave = [](auto c, auto r) { return (c / 16 + r / 8) % 4 * 60; };
  file.records.push_back(
      Record::pixels(0, 0, plane(w, h, wave), solid(w, h, 40), solid(w, h, 90), std::nullopt, w, h)
          .setName("Background"));
  file.records.push_back(Record::sectionRecord(3, "</Layer group>"));
  Record soft =
      Record::pixels(20, 250, plane(60, 30, wave), plane(60, 30, [](auto c, auto) { return c; }),
                     solid(60, 30, 200), plane(60, 30, [](auto, auto r) { return r * 8; }), 60, 30);
  soft.setName("soft").with(luni("weich \xE2\x80\x93 soft"));
  soft.mask = MaskData{10, 240, 60, 290, 0, 0};
  soft.addChannel(-2,
                  rleChannel(plane(50, 50, [](auto c, auto r) { return (c + r) * 2; }), 50, 50));
  file.records.push_back(soft);
  LumatelLayer source(Uuid::random(), "", LumatelLayerKind::pixel);
  source.opacity = 0.7;
  file.records.push_back(Record::pixels(-5, -7, plane(30, 20, wave), solid(30, 20, 2),
                                        solid(30, 20, 3), std::nullopt, 30, 20, false)
                             .setName("raw, off the edge")
                             .with(privateBlock(LumatelPSD::Extra::of(source).toJson().dump())));
  file.records.push_back(Record::sectionRecord(2, "closed"));
  file.merged = be16(0);  // not read in a layered file
  return file;
}

std::string readOutcome(const Bytes& bytes, std::int64_t budget = kSmallBudget) {
  PlaneBudget planeBudget(budget);
  try {
    return "opened " + signature(LumatelPSD::read(bytes, planeBudget)->layers());
  } catch (const BEReader::Short&) {
    return "short";
  } catch (const LumatelError& error) {
    return std::string("refused: ") + error.what();
  } catch (const std::exception& error) {
    return std::string("UNTYPED: ") + error.what();
  }
}

TEST(PsdReadDamageTest, EveryPrefixIsShortOrTheWholeFile) {
  const File file = sampleFile();
  const Bytes bytes = file.build();
  const std::string whole = readOutcome(bytes);
  ASSERT_EQ(whole.rfind("opened ", 0), 0u) << whole;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    const std::string outcome =
        readOutcome(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    // The merged picture after the layers is never read, so a file cut inside it still opens.
    if (outcome != "short" && outcome != whole) {
      ADD_FAILURE() << "prefix " << n << ": " << outcome;
      break;
    }
  }
  // A flat file needs every byte of its merged picture.
  File flat = sampleFile();
  flat.layerSection = false;
  flat.merged = concat({be16(1), Bytes(static_cast<std::size_t>(2 * flat.height * 4), 0)});
  const Bytes flatBytes = flat.build();
  ASSERT_EQ(readOutcome(flatBytes).rfind("opened ", 0), 0u);
  for (std::size_t n = 0; n < flatBytes.size(); ++n) {
    ASSERT_EQ(
        readOutcome(Bytes(flatBytes.begin(), flatBytes.begin() + static_cast<std::ptrdiff_t>(n))),
        "short")
        << n;
  }
}

TEST(PsdReadDamageTest, EveryLengthFieldAtItsExtremes) {
  const File file = sampleFile();
  const Bytes bytes = file.build();
  ASSERT_GT(file.lengthFields.size(), 20u);
  for (std::size_t at : file.lengthFields) {
    for (std::uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
      Bytes damaged = bytes;
      for (int k = 0; k < 4; ++k)
        damaged[at + k] = static_cast<std::uint8_t>(value >> (24 - 8 * k));
      const std::string outcome = readOutcome(damaged);
      EXPECT_EQ(outcome.find("UNTYPED"), std::string::npos) << "field at " << at << " = " << value;
    }
  }
}

TEST(PsdReadDamageTest, ExtremeCountsAndRectangles) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const auto recordWith = [](const std::function<void(Record&)>& edit) {
    Record record = Record::color(0, 0, 2, 2, 1, 2, 3);
    edit(record);
    File file;
    file.records = {record};
    file.merged = be16(0);
    return file;
  };
  // PackBits channel data claiming `rows` rows, of which only the first row counts are there.
  const auto claimedRows = [](std::int64_t counts) {
    return concat({be16(1), Bytes(static_cast<std::size_t>(2 * counts), 0)});
  };
  struct Case {
    std::string name;
    File file;
    std::string outcome;  // "short", or the start of the text expected
  };
  std::vector<Case> cases = {
      {"layer count -32768 without records",
       [] {
         File f;
         f.storedCount = -32768;
         f.merged = be16(0);
         return f;
       }(),
       "short"},
      {"65,535 channels", recordWith([](Record& r) { r.storedChannelCount = 65535; }), "short"},
      {"i32 extreme edges, raw", recordWith([&](Record& r) {
         r.top = kMin;
         r.left = kMin;
         r.bottom = kMax;
         r.right = kMax;
         for (Channel& c : r.channels) c.data = {0, 0, 1, 2, 3};
       }),
       "short"},
      {"i32 extreme edges, PackBits", recordWith([&](Record& r) {
         r.top = kMin;
         r.left = kMin;
         r.bottom = kMax;
         r.right = kMax;
         for (Channel& c : r.channels) c.data = claimedRows(4);
       }),
       "short"},
      {"2^31 rows of PackBits", recordWith([&](Record& r) {
         r.bottom = kMax;
         for (Channel& c : r.channels) c.data = claimedRows(100);
       }),
       "short"},
      {"a mask rectangle of extreme edges", recordWith([&](Record& r) {
         r.mask = MaskData{kMin, kMin, kMax, kMax, 0, 0};
         r.addChannel(-2, claimedRows(3));
       }),
       "short"},
      {"a private block of 4 GB", recordWith([](Record& r) {
         r.with({"8BIM", "Qaro", text("{}  "), 0xFFFFFFFF});
       }),
       "short"},
      {"a luni count of 4 billion", recordWith([](Record& r) {
         r.with({"8BIM", "luni", be32(0xFFFFFFFF), 0xFFFFFFFF});
       }),
       "short"},
      // The section's own length bounds the scan, whatever a resource inside it claims.
      {"a resource claiming 4 GB inside its section",
       [] {
         File f = File{};
         f.extraResources = concat({text("8BIM"), be16(1005), be16(0), be32(0xFFFFFFF0)});
         f.records = {Record::color(0, 0, 1, 1, 1, 1, 1)};
         f.merged = be16(0);
         return f;
       }(),
       "opened"},
      // Rows past the canvas's sides are never decoded: only 2 x 2 pixels are.
      {"2^32 columns, two rows", recordWith([&](Record& r) {
         r.left = kMin;
         r.right = kMax;
         r.top = 0;
         r.bottom = 2;
         for (Channel& c : r.channels)
           c.data = concat({be16(1), be16(2), be16(2), {0x81, 7, 0x81, 7}});
       }),
       "opened"},
  };
  for (const Case& c : cases) {
    const std::string outcome = readOutcome(c.file.build());
    EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << c.name << ": " << outcome;
  }
}

TEST(PsdReadDamageTest, AFewBytesCannotClaimGigabytes) {
  // A 30,000-pixel square layer whose rows are all empty: zero-padded, with no alpha plane they
  // are opaque black, 13,924 tiles (3.6 GB) from about 180 KB.
  File file;
  file.width = 30000;
  file.height = 30000;
  Record black;
  black.bottom = 30000;
  black.right = 30000;
  for (std::int16_t id : {0, 1, 2}) black.addChannel(id, concat({be16(1), Bytes(60000, 0)}));
  file.records = {black};
  file.merged = be16(0);
  const std::string outcome = readOutcome(file.build());
  EXPECT_EQ(outcome, "refused: The file's pictures are too large to open.");

  // A 1 x 1 mask whose default hides everything needs every tile of the canvas.
  File mask;
  mask.width = 30000;
  mask.height = 30000;
  Record record;
  record.channels = {{-2, rawChannel({0}), std::nullopt}};
  record.mask = MaskData{0, 0, 1, 1, 0, 0};
  mask.records = {record};
  mask.merged = be16(0);
  EXPECT_EQ(readOutcome(mask.build()), "refused: The file's pictures are too large to open.");
}

TEST(PsdReadDamageTest, TheBudgetCountsTilesKept) {
  // Two layers of 2 x 2 tiles each on a 512 x 512 canvas: 8 tiles in all.
  File file;
  file.width = 512;
  file.height = 512;
  file.records = {Record::color(0, 0, 512, 512, 1, 2, 3), Record::color(0, 0, 512, 512, 4, 5, 6)};
  file.merged = be16(0);
  const Bytes bytes = file.build();
  const auto tiles = [](std::int64_t n) { return n * static_cast<std::int64_t>(kTileBytes); };
  EXPECT_EQ(readOutcome(bytes, tiles(7)), "refused: The file's pictures are too large to open.");
  const std::string opened = readOutcome(bytes, tiles(8));
  EXPECT_EQ(opened.rfind("opened", 0), 0u) << opened;
  EXPECT_EQ(readOutcome(bytes, tiles(100)), opened);
}

TEST(PsdReadDamageTest, TheFirstFailureInTheFileIsReported) {
  // A row whose literal packet claims more bytes than the row holds, on the canvas.
  const auto damagedRow = [] {
    Record record = Record::color(0, 0, 2, 2, 1, 2, 3);
    record.channels[1].data = concat({be16(1), be16(2), be16(2), {0x05, 1}, {0xFF, 2}});
    return record;
  };
  const auto zipped = [] {
    Record record = Record::color(0, 0, 2, 2, 1, 2, 3);
    record.channels[2].data = concat({be16(2), {1, 2, 3}});
    return record;
  };
  const std::string zip =
      "refused: This Photoshop file uses a feature Lumatel can't read (ZIP-compressed layers).";
  struct Case {
    std::string name;
    std::vector<Record> records;
    std::string outcome;
  };
  const Case cases[] = {
      {"damaged row, then ZIP", {damagedRow(), zipped()}, "short"},
      {"ZIP, then damaged row", {zipped(), damagedRow()}, zip},
      {"a damaged row in a later channel of the same record as the ZIP",
       [&] {
         Record record = zipped();
         record.channels[3].data = damagedRow().channels[1].data;
         return std::vector<Record>{record};
       }(),
       zip},
      {"a damaged row in an earlier channel of the same record",
       [&] {
         Record record = zipped();
         record.channels[1].data = damagedRow().channels[1].data;
         return std::vector<Record>{record};
       }(),
       "short"},
      // Rows above the canvas are stepped over by their counts, never decoded.
      {"a damaged row off the canvas",
       [] {
         Record record = Record::color(-1, 0, 2, 3, 1, 2, 3);
         record.channels[1].data =
             concat({be16(1), be16(2), be16(2), be16(2), {0x05, 1}, {0xFF, 2}, {0xFF, 2}});
         return std::vector<Record>{record};
       }(),
       "opened"},
  };
  for (const Case& c : cases) {
    File file;
    file.records = c.records;
    file.merged = be16(0);
    const std::string outcome = readOutcome(file.build());
    EXPECT_EQ(outcome.substr(0, c.outcome.size()), c.outcome) << c.name << ": " << outcome;
  }
}

int tilesKept(const std::vector<LumatelLayer>& layers) {
  int count = 0;
  for (const LumatelLayer& l : layers) {
    for (const auto* raster : {&l.pixels, &l.mask}) {
      if (!*raster) continue;
      for (const TilePtr& tile : (*raster)->tiles()) count += tile ? 1 : 0;
    }
    count += tilesKept(l.children);
  }
  return count;
}

TEST(PsdReadDamageTest, SamePixelsOnAnyNumberOfThreadsAndNearTheBudget) {
  File file = sampleFile();
  file.width = 700;
  file.height = 600;
  const auto big = [](auto c, auto r) { return (c * c + r) % 251; };
  file.records.push_back(
      Record::pixels(-30, 100, plane(650, 640, big), solid(650, 640, 3),
                     plane(650, 640, [](auto c, auto) { return c % 256; }),
                     plane(650, 640, [](auto, auto r) { return r % 3 ? 255 : 0; }), 650, 640));
  // Transparent but for one pixel: it could need every tile and keeps one.
  Bytes sparse = solid(700, 600, 0);
  sparse[600 * 700 - 1] = 255;
  file.records.push_back(Record::pixels(0, 0, solid(700, 600, 9), solid(700, 600, 9),
                                        solid(700, 600, 9), sparse, 700, 600));
  file.merged = be16(0);
  const Bytes bytes = file.build();
  const std::string parallel = readOutcome(bytes, std::int64_t{1} << 32);
  ASSERT_EQ(parallel.rfind("opened", 0), 0u) << parallel;
  {
    const ConcurrencyLimit one(1);
    EXPECT_EQ(readOutcome(bytes, std::int64_t{1} << 32), parallel);
  }
  // Exactly what the layers keep, less than the most they could need: the bands run one after
  // another and fit.
  const int kept = tilesKept(LumatelPSD::read(bytes)->layers());
  EXPECT_EQ(readOutcome(bytes, kept * static_cast<std::int64_t>(kTileBytes)), parallel);
  EXPECT_EQ(readOutcome(bytes, (kept - 1) * static_cast<std::int64_t>(kTileBytes)),
            "refused: The file's pictures are too large to open.");
}

}  // namespace
}  // namespace lumatel
