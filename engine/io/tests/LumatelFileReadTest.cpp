// Reading native files made by hand: the header checks, the manifest's strictness and repairs,
// and the checks of every tile entry, each case a small manifest over one shared blob.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/LayerNesting.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

using namespace testing;
using Kind = LumatelFileError::Kind;

// The blob every case may point into: a raw tile, an LZFSE tile and an LZFSE stream that
// decodes to only 1,000 bytes.
struct Blob {
  // Members are initialised in the order they are declared, and shortAt needs the size of packed,
  // so the three byte strings must stay above the three offsets.
  Bytes raw = patternTile(1);
  Bytes packed = lzfseOf(patternTile(2));
  // The parentheses make 1,000 bytes of value 7. The stream is whole and well formed but far short
  // of the 262,144 bytes of a tile, so it can fail only on the decoded size.
  Bytes shortStream = lzfseOf(Bytes(1000, 7));
  std::int64_t rawAt = 0;
  std::int64_t packedAt = static_cast<std::int64_t>(kTileBytes);
  // With packed taking p bytes, the short stream begins at 262,144 + p, right where the LZFSE tile
  // ends.
  std::int64_t shortAt = packedAt + static_cast<std::int64_t>(packed.size());

  // The parts must be joined in the order the offsets assume (raw, packed, short stream), or the
  // entries below would point into the wrong bytes.
  Bytes bytes() const {
    Bytes all = raw;
    all.insert(all.end(), packed.begin(), packed.end());
    all.insert(all.end(), shortStream.begin(), shortStream.end());
    return all;
  }
  // The last argument is the storage code: 0 for plain pixels, whose length must be exactly one
  // tile, and 1 for an LZFSE stream, whose length is that of the stream.
  Json rawEntry(std::int64_t i) const { return tileJson(i, rawAt, kTileBytes, 0); }
  Json packedEntry(std::int64_t i) const {
    return tileJson(i, packedAt, static_cast<std::int64_t>(packed.size()), 1);
  }
};

const Blob& blob() {
  // Built on first use and kept for the whole run, so cases can hold a reference to it from inside
  // their lambdas, and the tiles are compressed once.
  static const Blob b;
  return b;
}

// A reference into the manifest, so an edit made through it changes the file about to be written.
Json& layer0(Json& m) { return m["layers"][0]; }

// One of the two is set: the document when decoding returned, the error when it threw.
struct Outcome {
  std::shared_ptr<LumatelDocument> document;
  std::optional<LumatelFileError> error;
};

// Turns only LumatelFileError into a value. Another exception, such as a budget error, passes
// through and fails the test that called.
Outcome read(const Bytes& file) {
  try {
    return {LumatelFile::decode(file), std::nullopt};
  } catch (const LumatelFileError& error) {
    return {nullptr, error};
  }
}

// The detail is compared as a whole, so "tile 7", "tile 7 length" and "tile 7 data" count as three
// different outcomes and tell which check refused the entry.
void expectError(const Outcome& outcome, Kind kind, const std::string& detail,
                 const std::string& name) {
  // Leaves this helper before the empty error is read below. It does not leave the caller, which
  // goes on to its next case.
  ASSERT_TRUE(outcome.error.has_value()) << name << ": read without error";
  EXPECT_EQ(outcome.error->kind(), kind) << name << ": " << outcome.error->what();
  EXPECT_EQ(outcome.error->detail(), detail) << name << ": " << outcome.error->what();
}

TEST(LumatelFileReadTest, HeaderChecksInOrder) {
  // No blob is given, so the manifest runs to the end of the file and its true length is
  // valid.size() - 12. The length cases below count from that: size - 11 is one byte too many,
  // size - 13 one too few.
  const Bytes valid = fileOf(manifestJson());
  const auto withLength = [&](std::uint32_t n) {
    Bytes file = valid;
    // The length is four bytes at offset 8, lowest byte first: 0x01020304 is stored as 04 03 02
    // 01.
    for (int k = 0; k < 4; ++k) file[8 + k] = static_cast<std::uint8_t>(n >> (8 * k));
    return file;
  };
  Bytes version2 = valid;
  // The eighth byte of the signature carries the version. Another value there makes the file not a
  // Lumatel file at all, rather than a damaged one.
  version2[7] = 2;
  Bytes otherSignature = valid;
  otherSignature[0] = 'X';
  // The signature and four zero bytes: the shortest file that gets past the size check, so it is
  // refused for its zero length and not for being too short.
  Bytes twelve(valid.begin(), valid.begin() + 8);
  twelve.resize(12, 0);
  // These cases carry whole files, because the header lies outside the manifest that the later
  // cases edit.
  struct Case {
    const char* name;
    Bytes file;
    Kind kind;
    std::string detail;
  } cases[] = {
      {"11 bytes", Bytes(valid.begin(), valid.begin() + 11), Kind::notLumatelFile, ""},
      {"version byte 2", version2, Kind::notLumatelFile, ""},
      {"another signature", otherSignature, Kind::notLumatelFile, ""},
      {"length 0", withLength(0), Kind::damaged, "manifest size"},
      {"12 bytes, length 0", twelve, Kind::damaged, "manifest size"},
      {"length past the data", withLength(static_cast<std::uint32_t>(valid.size() - 11)),
       Kind::damaged, "manifest size"},
      {"length 2^32 - 1", withLength(0xFFFFFFFF), Kind::damaged, "manifest size"},
      {"length past the cap", fileOf(std::string(TiledContainer::kMaxManifestBytes + 1, ' ')),
       Kind::damaged, "manifest size"},
      {"length one short", withLength(static_cast<std::uint32_t>(valid.size() - 13)), Kind::damaged,
       "manifest"},
  };
  // The thumbnail reader takes the same files and must give nothing. An exception from it would
  // fail the test, as nothing here catches one.
  for (const Case& c : cases) {
    expectError(read(c.file), c.kind, c.detail, c.name);
    EXPECT_FALSE(LumatelFile::thumbnail(c.file).has_value()) << c.name;
  }
  EXPECT_TRUE(LumatelFile::isLumatelFile(valid));
  EXPECT_FALSE(LumatelFile::isLumatelFile(version2));
  // The signature check looks at eight bytes and needs no more: seven are refused and eight are
  // accepted, although eight are too few to decode.
  EXPECT_FALSE(LumatelFile::isLumatelFile(Bytes(valid.begin(), valid.begin() + 7)));
  EXPECT_TRUE(LumatelFile::isLumatelFile(Bytes(valid.begin(), valid.begin() + 8)));
}

// One edit to a good manifest and what must come of it. With a kind set, the error must match kind
// and detail; without one the file must open, and check, if given, looks at the document.
struct Case {
  std::string name;
  std::function<void(Json&)> edit;
  std::optional<Kind> kind;  // none: the file reads
  std::string detail;
  std::function<void(const LumatelDocument&)> check;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A fresh manifest for each case, so one edit cannot leak into the next.
    Json manifest = manifestJson();
    c.edit(manifest);
    // The shared blob follows every manifest, even where no tile points into it. Unused bytes
    // there are not an error.
    const Outcome outcome = read(fileOf(manifest, blob().bytes()));
    if (c.kind) {
      expectError(outcome, *c.kind, c.detail, c.name);
      continue;
    }
    // The message reads outcome.error only when the assertion fails, which is when the error is
    // set. A failure here ends runCases and skips the cases that remain, unlike a mismatch in
    // expectError.
    ASSERT_TRUE(outcome.document) << c.name << ": " << outcome.error->what();
    // Calling an empty std::function throws, so cases that only need the file to open leave check
    // null.
    if (c.check) c.check(*outcome.document);
  }
}

// Layers are listed from bottom to top, so the last one is the top layer. In a manifest with a
// single layer it is the same layer that layer0 edits.
const LumatelLayer& top(const LumatelDocument& d) { return d.layers().back(); }

TEST(LumatelFileReadTest, ManifestRecordsAreStrict) {
  // A broken record gives the same detail, "manifest", whichever key is at fault; the case name is
  // what tells the failures apart.
  const auto manifestError = [](std::string name, std::function<void(Json&)> edit) {
    return Case{std::move(name), std::move(edit), Kind::damaged, "manifest", nullptr};
  };
  // For these cases opening without an error is the whole test.
  const auto reads = [](std::string name, std::function<void(Json&)> edit) {
    return Case{std::move(name), std::move(edit), std::nullopt, "", nullptr};
  };
  const std::vector<Case> cases = {
      manifestError("not JSON", [](Json& m) { m = "{\"format\":"; }),
      manifestError("an array", [](Json& m) { m = Json::array(); }),
      manifestError("no layers", [](Json& m) { m.erase("layers"); }),
      manifestError("no format", [](Json& m) { m.erase("format"); }),
      manifestError("width as text", [](Json& m) { m["width"] = "1024"; }),
      manifestError("fractional width", [](Json& m) { m["width"] = 1024.5; }),
      manifestError("width past 64 bits", [](Json& m) { m["width"] = 9223372036854775808.0; }),
      manifestError("dpi as text", [](Json& m) { m["dpi"] = "72"; }),
      manifestError("active not an id", [](Json& m) { m["active"] = "layer-1"; }),
      manifestError("active braced",
                    [](Json& m) { m["active"] = "{" + Uuid::random().string() + "}"; }),
      manifestError("saved not a date", [](Json& m) { m["saved"] = "yesterday"; }),
      manifestError("saved with a fraction",
                    [](Json& m) { m["saved"] = "2024-05-01T09:30:00.5Z"; }),
      manifestError("saved in another zone",
                    [](Json& m) { m["saved"] = "2024-05-01T09:30:00+01:00"; }),
      manifestError("saved without zone", [](Json& m) { m["saved"] = "2024-05-01T09:30:00"; }),
      manifestError("saved on 30 February", [](Json& m) { m["saved"] = "2024-02-30T09:30:00Z"; }),
      manifestError("saved at hour 24", [](Json& m) { m["saved"] = "2024-05-01T24:00:00Z"; }),
      manifestError("saved as a number", [](Json& m) { m["saved"] = 1714555800; }),
      manifestError("thumbnail without c",
                    [](Json& m) {
                      // The preview's entry is part of the record, so a missing key refuses the
                      // whole file, even though the document itself never needs the picture.
                      m["thumbnail"] = Json{{"i", -1}, {"o", 0}, {"n", 1}};
                    }),
      manifestError("layer without expanded", [](Json& m) { layer0(m).erase("expanded"); }),
      manifestError("visible as text", [](Json& m) { layer0(m)["visible"] = "true"; }),
      manifestError("opacity as a Bool", [](Json& m) { layer0(m)["opacity"] = true; }),
      manifestError("layer without effects", [](Json& m) { layer0(m).erase("effects"); }),
      manifestError("layer without children", [](Json& m) { layer0(m).erase("children"); }),
      manifestError("fillSpec missing a key",
                    [](Json& m) {
                      // Starts from a complete record and takes one key away, so nothing but the
                      // missing angle can cause the refusal.
                      Json spec = FillSpec(FillKind::solid).toJson();
                      spec.erase("angle");
                      layer0(m)["fillSpec"] = spec;
                    }),
      manifestError("tile index 7.5",
                    [](Json& m) {
                      layer0(m)["pixels"] = Json::array({tileJson(7, 0, kTileBytes, 0)});
                      // The entry was valid before this line, pointing at the raw tile. Index 7.5
                      // must be refused and not cut to 7, which is a real tile of this grid.
                      layer0(m)["pixels"][0]["i"] = 7.5;
                    }),
      manifestError("tile offset as text",
                    [](Json& m) {
                      layer0(m)["pixels"] = Json::array({tileJson(7, 0, kTileBytes, 0)});
                      // The text holds the very offset that would be right as a number, so this
                      // tests the type and not the value.
                      layer0(m)["pixels"][0]["o"] = "0";
                    }),
      manifestError("pixels not a list", [](Json& m) { layer0(m)["pixels"] = Json::object(); }),
      reads("saved in UTC", [](Json& m) { m["saved"] = "2024-02-29T23:59:59Z"; }),
      reads("saved in year 9999", [](Json& m) { m["saved"] = "9999-12-31T23:59:59Z"; }),
      reads("saved in year 0", [](Json& m) { m["saved"] = "0000-01-01T00:00:00Z"; }),
      reads("formatVersion 2 and another format name",
            [](Json& m) {
              // Neither key decides whether the file opens. The version that counts is the one in
              // the signature, which HeaderChecksInOrder covers.
              m["formatVersion"] = 2;
              m["format"] = "something else";
            }),
      reads("unknown keys",
            [](Json& m) {
              // Keys the reader does not know are passed over, both at the top of the manifest and
              // inside a layer.
              m["future"] = Json::array({1, 2});
              layer0(m)["sparkle"] = true;
            }),
      reads("null optional keys",
            [](Json& m) {
              // For these optional keys null means the same as leaving the key out. A required key
              // such as expanded has no such freedom.
              m["active"] = nullptr;
              m["thumbnail"] = nullptr;
              m["saved"] = nullptr;
              layer0(m)["mask"] = nullptr;
              layer0(m)["text"] = nullptr;
            }),
      reads("a width written as 1024.0", [](Json& m) { m["width"] = 1024.0; }),
  };
  runCases(cases);
}

TEST(LumatelFileReadTest, CanvasAndLayerValuesAreRepaired) {
  // Values of the right type but out of range are mended, and check shows what they became. Only
  // the canvas size, given as full cases below, can refuse the file here.
  const auto reads = [](std::string name, std::function<void(Json&)> edit,
                        std::function<void(const LumatelDocument&)> check) {
    return Case{std::move(name), std::move(edit), std::nullopt, "", std::move(check)};
  };
  // The lambdas below hold these ids by reference, so they must be declared before the list and
  // outlive runCases.
  const Uuid first = Uuid::random(), second = Uuid::random();
  const std::vector<Case> cases = {
      {"width 0", [](Json& m) { m["width"] = 0; }, Kind::damaged, "canvas size", nullptr},
      {"height -3", [](Json& m) { m["height"] = -3; }, Kind::damaged, "canvas size", nullptr},
      {"width 30,001", [](Json& m) { m["width"] = 30001; }, Kind::tooLarge, "", nullptr},
      {"width 0 before height 30,001",
       [](Json& m) {
         // Both sides are wrong in different ways. The zero width is reported as damage before the
         // height is found too large.
         m["width"] = 0;
         m["height"] = 30001;
       },
       Kind::damaged, "canvas size", nullptr},
      reads(
          "30,000 x 30,000",
          [](Json& m) {
            // The largest canvas that opens; 30,001 on a side is refused above.
            m["width"] = 30000;
            m["height"] = 30000;
          },
          [](const LumatelDocument& d) {
            EXPECT_EQ(d.width(), 30000);
            // 117 tiles of 256 pixels cover 29,952, so a side of 30,000 needs a 118th, partly
            // filled: 118 x 118 = 13,924 tiles.
            EXPECT_EQ(top(d).pixels->grid().count(), 118 * 118);
          }),
      reads(
          "dpi kept", [](Json&) {}, [](const LumatelDocument& d) { EXPECT_EQ(d.dpi(), 144); }),
      reads(
          "dpi 0", [](Json& m) { m["dpi"] = 0; },
          [](const LumatelDocument& d) { EXPECT_EQ(d.dpi(), 72); }),
      reads(
          "dpi -5", [](Json& m) { m["dpi"] = -5; },
          [](const LumatelDocument& d) { EXPECT_EQ(d.dpi(), 72); }),
      reads(
          "kind in another case", [](Json& m) { layer0(m)["kind"] = "Text"; },
          [](const LumatelDocument& d) { EXPECT_EQ(top(d).kind, LumatelLayerKind::pixel); }),
      reads(
          "kind naming nothing", [](Json& m) { layer0(m)["kind"] = "sparkle"; },
          [](const LumatelDocument& d) {
            EXPECT_EQ(top(d).kind, LumatelLayerKind::pixel);
            // The kind is settled before the raster is looked at, so a layer that falls back to
            // pixel also gets the empty raster a pixel layer must have.
            EXPECT_TRUE(top(d).pixels.has_value());
          }),
      reads(
          "blend in another case", [](Json& m) { layer0(m)["blend"] = "Multiply"; },
          [](const LumatelDocument& d) { EXPECT_EQ(top(d).blendMode, BlendMode::normal); }),
      reads(
          "blend naming nothing", [](Json& m) { layer0(m)["blend"] = "sparkle"; },
          [](const LumatelDocument& d) { EXPECT_EQ(top(d).blendMode, BlendMode::normal); }),
      reads(
          "blend colorDodge", [](Json& m) { layer0(m)["blend"] = "colorDodge"; },
          [](const LumatelDocument& d) { EXPECT_EQ(top(d).blendMode, BlendMode::colorDodge); }),
      reads(
          "opacity 1.5 and fill -0.25",
          [](Json& m) {
            // Both values are clamped to the range 0 to 1: 1.5 becomes 1 and -0.25 becomes 0.
            layer0(m)["opacity"] = 1.5;
            layer0(m)["fill"] = -0.25;
          },
          [](const LumatelDocument& d) {
            EXPECT_EQ(top(d).opacity, 1);
            EXPECT_EQ(top(d).fillOpacity, 0);
          }),
      reads(
          "pixel layer without pixels", [](Json&) {},
          [](const LumatelDocument& d) {
            // A pixel layer always has a raster, so a missing list becomes an empty one on the
            // document's grid. A missing mask stays missing.
            ASSERT_TRUE(top(d).pixels.has_value());
            EXPECT_EQ(top(d).pixels->grid(), d.grid());
            EXPECT_TRUE(top(d).pixels->isEmpty());
            EXPECT_FALSE(top(d).hasMask());
          }),
      reads(
          "text layer without pixels", [](Json& m) { layer0(m)["kind"] = "text"; },
          [](const LumatelDocument& d) {
            EXPECT_EQ(top(d).kind, LumatelLayerKind::text);
            // Only pixel layers are given a raster. A text layer without pixels or settings opens
            // with neither.
            EXPECT_FALSE(top(d).pixels.has_value());
            EXPECT_FALSE(top(d).text.has_value());
          }),
      reads(
          "pixel layer with text settings",
          [](Json& m) { layer0(m)["text"] = TextSpec("kept").toJson(); },
          [](const LumatelDocument& d) {
            // The kind comes from its own key and is not guessed from the content, and settings
            // that do not belong to the kind are kept.
            EXPECT_EQ(top(d).kind, LumatelLayerKind::pixel);
            ASSERT_TRUE(top(d).text.has_value());
            EXPECT_EQ(top(d).text->text, "kept");
          }),
      reads(
          "empty mask list, mask off",
          [](Json& m) {
            // An empty list and no list differ for a mask: the list, even with no tiles, gives the
            // layer a mask, while a missing key gives none.
            layer0(m)["mask"] = Json::array();
            layer0(m)["maskEnabled"] = false;
          },
          [](const LumatelDocument& d) {
            ASSERT_TRUE(top(d).hasMask());
            EXPECT_TRUE(top(d).mask->isEmpty());
            EXPECT_FALSE(top(d).maskEnabled);
          }),
      reads(
          "no active: the top layer",
          [&](Json& m) {
            // With no active id the last layer in the list is chosen, so the second of the two is
            // expected.
            m["layers"] = Json::array({layerJson("pixel", first), layerJson("pixel", second)});
          },
          [&](const LumatelDocument& d) { EXPECT_EQ(d.activeID(), second); }),
      reads(
          "active kept unchecked", [&](Json& m) { m["active"] = first.string(); },
          [&](const LumatelDocument& d) { EXPECT_EQ(d.activeID(), first); }),
      reads(
          "active in lower case",
          [&](Json& m) {
            std::string text = first.string();
            // Only the case of the letters changes. Ids are read in either case, while an id in
            // braces is refused in the strict test above.
            for (char& ch : text) ch = static_cast<char>(std::tolower(ch));
            m["active"] = text;
          },
          [&](const LumatelDocument& d) { EXPECT_EQ(d.activeID(), first); }),
      reads(
          "no layers: one empty pixel layer", [](Json& m) { m["layers"] = Json::array(); },
          [](const LumatelDocument& d) {
            // A document must have a layer, so an empty list opens with a new one, which is also
            // active.
            ASSERT_EQ(d.layers().size(), 1u);
            EXPECT_EQ(top(d).name, "Layer 1");
            EXPECT_EQ(d.activeID(), top(d).id);
            // The opened state is the single history entry and counts as no change, so adding the
            // missing layer does not mark the document as edited.
            ASSERT_EQ(d.history().size(), 1u);
            EXPECT_EQ(d.history()[0].name, "Open");
            EXPECT_EQ(d.changeCount(), 0);
          }),
      reads(
          "a repeated id gets a fresh one; active names the first",
          [&](Json& m) {
            // The layer at the bottom and the child of the group above it share one id. The reader
            // meets the bottom layer first, so that one keeps the id.
            Json group = layerJson("group", second);
            group["children"] = Json::array({layerJson("pixel", first)});
            m["layers"] = Json::array({layerJson("pixel", first), group});
            m["active"] = first.string();
          },
          [&](const LumatelDocument& d) {
            const LumatelLayer& repeat = top(d).children.at(0);
            EXPECT_EQ(d.layers()[0].id, first);
            EXPECT_NE(repeat.id, first);
            // The new id must differ from the enclosing group's too, or the repair would create
            // another duplicate.
            EXPECT_NE(repeat.id, second);
            // Looking the id up must lead to the first holder, at path {0}, and not to the child
            // at {1, 0}.
            EXPECT_EQ(d.activeLayer()->id, first);
            EXPECT_EQ(d.path(first), (IndexPath{0}));
          }),
  };
  runCases(cases);
}

TEST(LumatelFileReadTest, TileEntriesAreChecked) {
  const Blob& b = blob();
  // A list, not a Json: compilers disagree on whether a Json braced from one Json is a copy of it
  // or an array holding it.
  const auto pixels = [](std::vector<Json> entries) {
    // The list is captured by value, because the returned lambda runs in runCases, after this call
    // and its argument are gone.
    return [entries](Json& m) { layer0(m)["pixels"] = entries; };
  };
  // The detail names the stage that refused the tile: "tile 7" for an index or range outside the
  // grid or blob, "tile 7 length" for a wrong raw size, "tile 7 data" for a stream that does not
  // give one tile.
  const auto fails = [](std::string name, std::function<void(Json&)> edit, std::string detail) {
    return Case{std::move(name), std::move(edit), Kind::damaged, std::move(detail), nullptr};
  };
  // The bound for stored ranges. An entry at blobLength - 100 with 101 bytes ends one byte past
  // it.
  const std::int64_t blobLength = static_cast<std::int64_t>(b.bytes().size());
  // Adding offset and length overflows with this: huge - 1 + 2 is one more than 64 signed bits
  // hold. The reader must refuse such an entry without relying on that sum.
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  // The return type is spelled out to give a reference to the slot in the document. The slot is
  // null where the file has no entry for that tile.
  const auto tileAt = [](const LumatelDocument& d, int i) -> const TilePtr& {
    return top(d).pixels->tile(i);
  };
  const std::vector<Case> cases = {
      fails("short LZFSE stream",
            pixels({tileJson(7, b.shortAt, static_cast<std::int64_t>(b.shortStream.size()), 1)}),
            "tile 7 data"),
      fails("LZFSE stream cut short",
            pixels({tileJson(7, b.packedAt, static_cast<std::int64_t>(b.packed.size()) - 10, 1)}),
            "tile 7 data"),
      fails("raw tile of 1,000 bytes", pixels({tileJson(7, 0, 1000, 0)}), "tile 7 length"),
      fails("storage code 9 of 1,000 bytes", pixels({tileJson(7, 0, 1000, 9)}), "tile 7 length"),
      fails("length 0", pixels({tileJson(7, 0, 0, 0)}), "tile 7"),
      fails("negative length", pixels({tileJson(7, 0, -1, 1)}), "tile 7"),
      fails("negative offset", pixels({tileJson(7, -1, 100, 1)}), "tile 7"),
      fails("bytes past the end", pixels({tileJson(7, blobLength - 100, 101, 1)}), "tile 7"),
      fails("offset and length overflowing", pixels({tileJson(7, huge, huge, 1)}), "tile 7"),
      fails("offset near the limit", pixels({tileJson(7, huge - 1, 2, 1)}), "tile 7"),
      fails("index equal to the count", pixels({tileJson(8, 0, kTileBytes, 0)}), "tile 8"),
      fails("index -1", pixels({tileJson(-1, 0, kTileBytes, 0)}), "tile -1"),
      fails("the first failure in the list wins",
            pixels({b.rawEntry(0), tileJson(3, 0, 1000, 0), tileJson(9, 0, kTileBytes, 0)}),
            "tile 3 length"),
      fails("pixels before the mask",
            [&](Json& m) {
              // The mask's fault shows from the entry alone, the pixels' only on decoding, yet the
              // pixels' is reported. Errors follow the order of the lists, not the order in which
              // they are cheapest to find.
              layer0(m)["mask"] = Json::array({tileJson(2, 0, 1000, 0)});
              layer0(m)["pixels"] = Json::array({tileJson(5, b.shortAt, 10, 1)});
            },
            "tile 5 data"),
      fails("the mask before the children",
            [&](Json& m) {
              // The child would fail as "tile 1 length" and the mask as "tile 6". A layer's own
              // lists come before its children, so the mask is named.
              Json child = layerJson();
              child["pixels"] = Json::array({tileJson(1, 0, 1000, 0)});
              layer0(m)["kind"] = "group";
              layer0(m)["children"] = Json::array({child});
              layer0(m)["mask"] = Json::array({tileJson(6, -5, 10, 0)});
            },
            "tile 6"),
      fails("a later layer's failure after an earlier one's",
            [&](Json& m) {
              // Tile 4 fails only when its 20 bytes are decoded, while index 99 is outside the
              // grid at sight. The lower layer comes first in the file, so its error is the one
              // given.
              Json lower = layerJson(), upper = layerJson();
              lower["pixels"] = Json::array({b.rawEntry(0), tileJson(4, b.shortAt, 20, 1)});
              upper["pixels"] = Json::array({tileJson(99, 0, kTileBytes, 0)});
              m["layers"] = Json::array({lower, upper});
            },
            "tile 4 data"),
      {"raw and LZFSE tiles read exactly", pixels({b.rawEntry(0), b.packedEntry(7)}),
       std::nullopt, "",
       [&](const LumatelDocument& d) {
         EXPECT_EQ(bytesOf(*tileAt(d, 0)), b.raw);
         EXPECT_EQ(bytesOf(*tileAt(d, 7)), patternTile(2));
         // Tiles with no entry stay null instead of being filled with empty pixels.
         for (int i = 1; i < 7; ++i) EXPECT_FALSE(tileAt(d, i)) << i;
       }},
      {"storage code 2 of a whole tile reads raw", pixels({tileJson(3, b.rawAt, kTileBytes, 2)}),
       std::nullopt, "", [&](const LumatelDocument& d) { EXPECT_EQ(bytesOf(*tileAt(d, 3)), b.raw); }},
      {"the later of two entries with one index wins",
       pixels({b.rawEntry(5), b.packedEntry(5)}), std::nullopt, "",
       [&](const LumatelDocument& d) { EXPECT_EQ(bytesOf(*tileAt(d, 5)), patternTile(2)); }},
      {"one stored range read by two entries is one frozen tile",
       pixels({b.packedEntry(1), b.packedEntry(2)}), std::nullopt, "",
       [&](const LumatelDocument& d) {
         // Compares the pointers, not the pixels: both slots must hold the same tile object.
         EXPECT_EQ(tileAt(d, 1), tileAt(d, 2));
         EXPECT_TRUE(tileAt(d, 1)->frozen());
         EXPECT_EQ(bytesOf(*tileAt(d, 1)), patternTile(2));
       }},
      {"a failure after a shared range is still found",
       pixels({b.packedEntry(1), b.packedEntry(2), tileJson(3, b.shortAt, 10, 1)}), Kind::damaged,
       "tile 3 data", nullptr},
      {"a mask's tiles", [&](Json& m) { layer0(m)["mask"] = Json::array({b.packedEntry(6)}); },
       std::nullopt, "",
       [&](const LumatelDocument& d) {
         ASSERT_TRUE(top(d).hasMask());
         EXPECT_EQ(bytesOf(*top(d).mask->tile(6)), patternTile(2));
         // The tile went to the mask alone. The layer has no pixel list, so its raster stays
         // empty.
         EXPECT_TRUE(top(d).pixels->isEmpty());
       }},
      {"bytes after the last part are ignored",
       pixels({tileJson(0, b.packedAt, static_cast<std::int64_t>(b.packed.size()), 1)}),
       std::nullopt, "", nullptr},
  };
  runCases(cases);
}

// Groups nested to the limit read; one level more is a damaged manifest, refused before the
// reader descends into it.
TEST(LumatelFileReadTest, NestingIsLimited) {
  // Builds from the inside out: one pixel layer wrapped in depth - 1 groups. nested(3) is a group
  // holding a group holding a layer.
  const auto nested = [](int depth) {
    Json layer = layerJson();
    for (int d = 1; d < depth; ++d) {
      Json group = layerJson("group");
      group["children"] = Json::array({layer});
      layer = group;
    }
    return manifestJson(Json::array({layer}));
  };
  const auto document = LumatelFile::decode(fileOf(nested(kMaxLayerDepth)));
  const LumatelLayer* layer = &document->layers().back();
  // Counts the outermost layer as level 1, so the walk down to the childless layer ends at the
  // number given to nested.
  int depth = 1;
  while (!layer->children.empty()) {
    layer = &layer->children.back();
    ++depth;
  }
  EXPECT_EQ(depth, kMaxLayerDepth);
  expectError(read(fileOf(nested(kMaxLayerDepth + 1))), Kind::damaged, "manifest", "too deep");

  // Far deeper than any stack holds, unbalanced or under an unknown key followed by more keys
  // (which copies the value as the record grows): refused before it is parsed.
  constexpr int kDeep = 200000;
  std::string open;
  // Opens 400,000 brackets and closes none. The text goes to fileOf as it stands, since building
  // it as a Json would need the same depth.
  for (int i = 0; i < kDeep; ++i) open += "{\"children\":[";
  expectError(read(fileOf(open)), Kind::damaged, "manifest", "unbalanced");
  const std::string plain = manifestJson().dump();
  // Puts the deep value first by dropping the opening brace of a good manifest: {"a":1} becomes
  // {"future":[[...]],"a":1}. The brackets balance, so only the depth can be refused.
  const std::string withDeepKey =
      "{\"future\":" + std::string(kDeep, '[') + std::string(kDeep, ']') + "," + plain.substr(1);
  expectError(read(fileOf(withDeepKey)), Kind::damaged, "manifest", "deep unknown key");
}

// Each list's tile slots and each distinct stored part are paid for before any tile is decoded;
// entries that point to one part pay for it once.
TEST(LumatelFileReadTest, TilesBeyondTheBudgetAreRefused) {
  const Blob& b = blob();
  Json twoParts = Json::array();
  // Eleven entries over eight tiles: even k takes the raw part, odd k the packed one, and k = 8, 9
  // and 10 name tiles 0, 1 and 2 again with the same parts as before.
  for (int k = 0; k < 11; ++k) twoParts.push_back(k % 2 ? b.packedEntry(k % 8) : b.rawEntry(k % 8));
  Json manifest = manifestJson();
  layer0(manifest)["pixels"] = twoParts;
  const Bytes file = fileOf(manifest, b.bytes());
  // The grid has eight tiles, and each slot is paid for whether or not it is filled.
  const std::int64_t slots = 8 * static_cast<std::int64_t>(sizeof(TilePtr));

  // Room for the slots and one of the two parts, so the second part is refused.
  PlaneBudget tight(slots + static_cast<std::int64_t>(kTileBytes));
  EXPECT_THROW(LumatelFile::decode(file, tight), PlaneBudgetError);
  PlaneBudget enough(slots + 2 * static_cast<std::int64_t>(kTileBytes));
  const auto document = LumatelFile::decode(file, enough);
  // Decoding spends the budget passed in. Nothing left over shows that the nine repeated entries
  // cost nothing and that both parts were paid in full.
  EXPECT_EQ(enough.remaining(), 0);
  const std::vector<TilePtr>& tiles = document->layers()[0].pixels->tiles();
  EXPECT_EQ(tiles[0], tiles[2]);  // the raw part: entries 0, 2, ... 10 (index 2 last)
  EXPECT_EQ(tiles[1], tiles[7]);  // the packed part
  // Sharing goes by stored range, so two different parts must remain two tiles.
  EXPECT_NE(tiles[0], tiles[1]);
  EXPECT_EQ(std::memcmp(tiles[1]->pixels(), patternTile(2).data(), kTileBytes), 0);
  // Shared, so frozen: writing one layer's tile copies it first.
  EXPECT_TRUE(tiles[0]->frozen());

  // Empty rasters cost their tile slots: on a 30,000-pixel square, layers without a tile list.
  Json empty = manifestJson(Json::array({layerJson(), layerJson(), layerJson("text")}));
  // Of the three layers only the two pixel layers get a raster; the text layer has none and costs
  // nothing. That is why two rasters' worth is enough below.
  empty["width"] = empty["height"] = 30000;
  const std::int64_t bigSlots = 118 * 118 * static_cast<std::int64_t>(sizeof(TilePtr));
  // Pays for the first pixel layer's slots and leaves nothing for the second's, so an empty raster
  // can exhaust a budget without a single stored tile.
  PlaneBudget oneRaster(bigSlots);
  EXPECT_THROW(LumatelFile::decode(fileOf(empty), oneRaster), PlaneBudgetError);
  PlaneBudget twoRasters(2 * bigSlots);
  EXPECT_NO_THROW(LumatelFile::decode(fileOf(empty), twoRasters));
}

// A small file whose four 30,000-pixel square layers all point every entry at one stored tile
// makes one tile, not 55,696 of 256 KB (14.6 GB): it opens within the tiles' slots and one tile.
TEST(LumatelFileReadTest, RepeatedEntriesOfOneStoredTileMakeOneTile) {
  const Bytes stored = lzfseOf(Bytes(kTileBytes, 200));
  constexpr std::int64_t kTiles = 118 * 118;
  Json layers = Json::array();
  for (int l = 0; l < 4; ++l) {
    Json entries = Json::array();
    for (std::int64_t i = 0; i < kTiles; ++i) {
      // Every entry names the whole stream at offset 0, so the tile index is all that differs
      // between them.
      entries.push_back(tileJson(i, 0, static_cast<std::int64_t>(stored.size()), 1));
    }
    Json layer = layerJson();
    layer["pixels"] = std::move(entries);
    layers.push_back(std::move(layer));
  }
  Json manifest = manifestJson(std::move(layers));
  manifest["width"] = manifest["height"] = 30000;
  const Bytes file = fileOf(manifest, stored);
  // Slots for four layers and the pixels of one tile. With 16-byte pointers that is 55,696 x 16 +
  // 262,144 = 1,153,280 bytes, under the 2 MiB checked next.
  const std::int64_t made = 4 * kTiles * static_cast<std::int64_t>(sizeof(TilePtr)) +
                            static_cast<std::int64_t>(kTileBytes);
  EXPECT_LT(made, std::int64_t{2} << 20);

  // One byte less must fail and the exact sum must pass, which pins the cost from both sides.
  PlaneBudget tooSmall(made - 1);
  EXPECT_THROW(LumatelFile::decode(file, tooSmall), PlaneBudgetError);
  PlaneBudget exact(made);
  const auto document = LumatelFile::decode(file, exact);
  const TilePtr& first = document->layers()[0].pixels->tiles()[0];
  for (const LumatelLayer& layer : document->layers()) {
    // Stops at the first mismatch, where EXPECT_EQ could report up to 55,696 of them.
    for (const TilePtr& tile : layer.pixels->tiles()) ASSERT_EQ(tile, first);
  }
  // The last byte of the tile, so the stream was decoded to its end.
  EXPECT_EQ(first->pixels()[kTileBytes - 1], 200);
  // The default budget opens it too.
  EXPECT_NO_THROW(LumatelFile::decode(file));
}

// The default budget is the memory the system can still give, read afresh: MemAvailable, not
// the physical total.
TEST(LumatelFileReadTest, DefaultBudgetIsTheMemoryAvailable) {
  // The name must include its colon, as the file writes it. The loop expects a name, a number and
  // a unit on each line and ends at the first that does not fit, such as the huge page counts,
  // which have no unit. The two values wanted here stand before those.
  const auto meminfo = [](const std::string& wanted) -> std::int64_t {
    std::ifstream file("/proc/meminfo");
    std::string key;
    std::int64_t kilobytes = 0;
    std::string unit;
    while (file >> key >> kilobytes >> unit) {
      // The file counts in units of 1,024 bytes, while budgets are in bytes.
      if (key == wanted) return kilobytes * 1024;
    }
    return 0;
  };
  // Available memory moves while the test runs, so it is read on both sides of the budget. The
  // budget must lie between the two readings, give or take the slack.
  const std::int64_t before = meminfo("MemAvailable:");
  const std::int64_t budget = PlaneBudget::defaultBytes();
  const std::int64_t after = meminfo("MemAvailable:");
  const std::int64_t total = meminfo("MemTotal:");
  // Zero means the value was not found, and there is then nothing to compare the budget with.
  if (before == 0 || after == 0 || total == 0) {
    GTEST_SKIP() << "/proc/meminfo has no MemAvailable or MemTotal";
  }
  constexpr std::int64_t kSlack = std::int64_t{256} << 20;  // other programs come and go
  EXPECT_GE(budget, std::min(before, after) - kSlack);
  EXPECT_LE(budget, std::max(before, after) + kSlack);

  // Distinct raw parts past it (each entry one byte further into the blob) are refused before
  // any is decoded. They add up to more than the whole memory: the budget the read takes is
  // measured again, and beside other tests what is available can grow by gigabytes meanwhile.
  const std::int64_t entries =
      (total + (std::int64_t{1} << 30)) / static_cast<std::int64_t>(kTileBytes);
  // Reckons about 40 bytes of JSON for an entry. With 16 GiB of memory there are 17 GiB / 256 KiB
  // = 69,632 entries, or some 2.8 MB. Past the cap the file would be refused for its manifest size
  // and never reach the budget.
  if (entries * 40 > TiledContainer::kMaxManifestBytes) {
    GTEST_SKIP() << "this machine's memory takes a manifest past the length limit";
  }
  Json many = Json::array();
  // The index wraps round the eight tiles but the offset k never repeats, so no two entries share
  // a stored range and each part is charged.
  for (std::int64_t k = 0; k <= entries; ++k) many.push_back(tileJson(k % 8, k, kTileBytes, 0));
  Json manifest = manifestJson();
  layer0(manifest)["pixels"] = many;
  // The last entry starts at offset entries and ends at entries + kTileBytes, which is inside this
  // blob. All ranges are therefore valid and only the budget can refuse the file.
  Bytes data(kTileBytes + static_cast<std::size_t>(entries) + 1, 9);
  // Caught by hand so that the message can be checked as well as the type. An exception of another
  // type still fails the test.
  try {
    LumatelFile::decode(fileOf(manifest, data));
    ADD_FAILURE() << "read past the default budget";
  } catch (const PlaneBudgetError& error) {
    EXPECT_STREQ(error.what(), "The file's pictures are too large to open.");
  }
}

TEST(LumatelFileReadTest, ManifestOnlyChecksTheHeaderAndRecord) {
  Json m = manifestJson();
  m["width"] = 40000;  // decode would refuse it; the manifest itself reads
  // Index 99 is outside the grid and there is no blob for the range to lie in. Reading the
  // manifest alone judges neither.
  layer0(m)["pixels"] = Json::array({tileJson(99, 5, 7, 1)});
  const Bytes file = fileOf(m);
  const auto [manifest, blobStart] = LumatelFile::manifest(file);
  // The blob begins after the 12-byte header and the manifest text, with no padding between them.
  // Tile offsets count from here.
  EXPECT_EQ(blobStart, 12 + static_cast<std::int64_t>(m.dump().size()));
  EXPECT_EQ(manifest.width, 40000);
  ASSERT_EQ(manifest.layers.size(), 1u);
  // The fields stand in the order index, offset, length and storage code, and come back just as
  // written.
  EXPECT_EQ(manifest.layers[0].pixels->at(0), (LumatelFile::TileEntry{99, 5, 7, 1}));
  EXPECT_FALSE(manifest.saved.has_value());
  // Decoding checks the canvas before the tiles, so the width is reported and not the impossible
  // tile 99.
  expectError(read(file), Kind::tooLarge, "", "40,000 wide");
}

// Tiles compressed by another conforming LZFSE encoder open with exactly their pixels; a stream
// of anything but one tile is damaged data.
TEST(LumatelFileReadTest, ReferenceStreamsOpenExactly) {
  LUMATEL_REQUIRE_SHARED_DATA(dir, "lzfse");
  const char* tiles[] = {"tile-zero",   "tile-uniform",      "tile-gradient",
                         "tile-random", "tile-smooth-noise", "tile-half-transparent"};
  Bytes blobBytes;
  Json entries = Json::array();
  std::vector<Bytes> plain;
  for (std::size_t k = 0; k < std::size(tiles); ++k) {
    const Bytes stream = readFile(dir / (std::string(tiles[k]) + ".lzfse"));
    plain.push_back(readFile(dir / (std::string(tiles[k]) + ".bin")));
    // Guards the comparison below: the expected pixels must be exactly one tile.
    ASSERT_EQ(plain.back().size(), kTileBytes) << tiles[k];
    // The offset is the blob's size so far, so the entry has to be made before its stream is
    // appended.
    entries.push_back(tileJson(static_cast<std::int64_t>(k),
                               static_cast<std::int64_t>(blobBytes.size()),
                               static_cast<std::int64_t>(stream.size()), 1));
    blobBytes.insert(blobBytes.end(), stream.begin(), stream.end());
  }
  Json manifest = manifestJson();
  layer0(manifest)["pixels"] = entries;
  const auto document = LumatelFile::decode(fileOf(manifest, blobBytes));
  for (std::size_t k = 0; k < std::size(tiles); ++k) {
    const TilePtr& tile = top(*document).pixels->tile(static_cast<int>(k));
    // Must hold before the tile is dereferenced on the next line; a missing entry would leave the
    // slot null.
    ASSERT_TRUE(tile) << tiles[k];
    EXPECT_EQ(bytesOf(*tile), plain[k]) << tiles[k];
  }

  for (const char* other : {"text-4096", "multi-block-1mib", "one-byte"}) {
    const Bytes stream = readFile(dir / (std::string(other) + ".lzfse"));
    // Replaces the six entries above with a single one, and the file gets this stream as its whole
    // blob, so the offset is 0 and the range is valid. What fails is the decoded size.
    layer0(manifest)["pixels"] =
        Json::array({tileJson(6, 0, static_cast<std::int64_t>(stream.size()), 1)});
    expectError(read(fileOf(manifest, stream)), Kind::damaged, "tile 6 data", other);
  }
}

}  // namespace
}  // namespace lumatel
