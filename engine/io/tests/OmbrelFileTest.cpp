// The sibling document file: a written document read back whole, the manifest's strictness and
// repairs as one table of hand-made manifests, the thumbnail, and the reader's budget.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/io/OmbrelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"
#include "engine/io/tests/OmbrelFixtures.h"

namespace lumatel {
namespace {

using namespace testing;
using Kind = OmbrelFileError::Kind;

// The id is random on every call, so the three layers of one manifest differ and no test can rely
// on a fixed id. Opacity 0.75 and blend "screen" are the values ManifestCases looks for on layers
// that a case left alone. With an empty tile list the layer needs no blob.
Json siblingLayerJson(const std::string& name) {
  return Json{{"id", Uuid::random().string()},
              {"name", name},
              {"opacity", 0.75},
              {"blend", "screen"},
              {"visible", true},
              {"locked", false},
              {"alphaLocked", false},
              {"clipping", false},
              {"tiles", Json::array()}};
}

// A 512 x 256 canvas (2 x 1 tiles) of three layers, the middle one active.
Json siblingManifest() {
  // Active is 1 of the indices 0 to 2, so a reader that moves it to either end gives a result that
  // differs from the start value. The keys "saved" and "thumbnail" are absent, and the cases that
  // open show that a file may lack them.
  return Json{{"format", "Ombrel document"},
              {"formatVersion", 1},
              {"app", "test"},
              {"width", 512},
              {"height", 256},
              {"dpi", 144},
              {"active", 1},
              {"layers",
               Json::array({siblingLayerJson("A"), siblingLayerJson("B"), siblingLayerJson("C")})},
              {"onion", OnionSkin{}.toJson()}};
}

// Dumps the manifest first because only the string overload of fileOf takes a signature; the Json
// overload would write the native one, which HeaderCases uses as a refusal.
Bytes siblingFile(const Json& manifest, const Bytes& blob = {}) {
  return fileOf(manifest.dump(), blob, OmbrelFile::magic);
}

// Holds either the document or the error, as filled by read, so a test can look at a refusal
// without its own try block.
struct Outcome {
  std::shared_ptr<OmbrelDocument> document;
  std::optional<OmbrelFileError> error;
};

// Turns only OmbrelFileError into a value. An exception of an unrelated type passes through, and
// the test framework reports it as a failure.
Outcome read(const Bytes& file) {
  try {
    return {OmbrelFile::decode(file), std::nullopt};
  } catch (const OmbrelFileError& error) {
    return {nullptr, error};
  }
}

TEST(OmbrelFile, WrittenDocumentReadsBackWhole) {
  const std::shared_ptr<OmbrelDocument> original = sampleDocument();
  OnionSkin onion;
  onion.enabled = true;
  // Before and after get different counts, so a reader or writer that swapped the two keys would
  // fail the comparison below.
  onion.before = 3;
  onion.after = 0;
  onion.opacity = 0.25;
  onion.tint = false;
  onion.beforeColor = {0.1, 0.2, 0.3, 0.4};
  original->setOnion(onion);

  const Bytes bytes = OmbrelFile::encode(*original);
  ASSERT_TRUE(std::equal(OmbrelFile::magic.begin(), OmbrelFile::magic.end(), bytes.begin()));
  const std::shared_ptr<OmbrelDocument> back = OmbrelFile::decode(bytes);

  EXPECT_EQ(back->width(), 600);
  EXPECT_EQ(back->height(), 300);
  EXPECT_EQ(back->dpi(), 300);
  EXPECT_EQ(back->activeIndex(), 1);
  EXPECT_EQ(back->onion(), onion);
  // Stops the test on unequal counts, since the loop indexes both lists with the same k.
  ASSERT_EQ(back->layers().size(), original->layers().size());
  for (std::size_t k = 0; k < back->layers().size(); ++k) {
    const Layer& a = *original->layers()[k];
    const Layer& b = *back->layers()[k];
    EXPECT_EQ(b.id(), a.id());
    EXPECT_EQ(b.settings(), a.settings()) << a.name;
    expectSamePixels(a, b);
  }
  // Opening is not an edit: a document just read has nothing to undo and a change count of 0.
  EXPECT_FALSE(back->canUndo());
  EXPECT_EQ(back->changeCount(), 0);

  // The manifest holds what the reader does not use, as written.
  const auto [manifest, blobStart] = OmbrelFile::manifest(bytes);
  EXPECT_EQ(manifest.format, "Ombrel document");
  EXPECT_EQ(manifest.formatVersion, 1);
  EXPECT_TRUE(manifest.saved);
  ASSERT_TRUE(manifest.thumbnail);
  // The thumbnail is described by the same kind of entry as a tile, with index -1, which no place
  // on the grid has.
  EXPECT_EQ(manifest.thumbnail->i, -1);
  EXPECT_EQ(manifest.thumbnail->c, 2);
  // Only the tiles that hold pixels are stored.
  EXPECT_EQ(manifest.layers[0].tiles.size(), 4u);
  // A 600 x 300 canvas takes 3 x 2 tiles of 256 pixels, six in all, so the counts of 4 and 2 show
  // that empty tiles were left out.
  EXPECT_EQ(manifest.layers[2].tiles.size(), 2u);
}

TEST(OmbrelFile, ManifestCases) {
  using Edit = std::function<void(Json&)>;
  using Check = std::function<void(const OmbrelDocument&)>;
  // One row is one edit to a valid manifest. An empty refusal means that check runs on the opened
  // document; otherwise check is null and must not be called, because calling an empty
  // std::function throws.
  struct Case {
    std::string name;
    Edit edit;
    std::string refusal;  // "damaged: <detail>" or "too large"; empty when it opens
    Check check;
  };
  const auto opens = [](std::string name, Edit edit, Check check) {
    return Case{std::move(name), std::move(edit), "", std::move(check)};
  };
  const auto damaged = [](std::string name, Edit edit, const std::string& detail) {
    return Case{std::move(name), std::move(edit), "damaged: " + detail, nullptr};
  };
  // The explicit return type keeps this a reference; plain deduction would copy the layer. The
  // reference is good only while the document lives, which the outcome in the loop ensures.
  const auto layer = [](const OmbrelDocument& d, int k) -> const Layer& {
    return *d.layers()[static_cast<std::size_t>(k)];
  };
  // The values sit just outside a limit or where a shortcut would show. The low 32 bits of 1 << 40
  // are all 0, so cutting the number to 32 bits would pick the bottom layer instead of layer 2.
  // The grid is 2 x 1, so tile indices end at 1 and index 2 is off it. The blob is empty in every
  // case, so a tile of kTileBytes at offset 0 runs past it.
  const std::vector<Case> cases = {
      opens(
          "active past the end is the top layer", [](Json& m) { m["active"] = 7; },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.activeIndex(), 2); }),
      opens(
          "negative active is the bottom layer", [](Json& m) { m["active"] = -1; },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.activeIndex(), 0); }),
      opens(
          "active beyond 32 bits", [](Json& m) { m["active"] = std::int64_t{1} << 40; },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.activeIndex(), 2); }),
      damaged(
          "no active", [](Json& m) { m.erase("active"); }, "manifest"),
      damaged(
          "active not a whole number", [](Json& m) { m["active"] = 1.5; }, "manifest"),
      opens(
          "no onion gives the defaults", [](Json& m) { m.erase("onion"); },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.onion(), OnionSkin{}); }),
      damaged(
          "onion without tint", [](Json& m) { m["onion"].erase("tint"); }, "manifest"),
      damaged(
          "onion with a mistyped key", [](Json& m) { m["onion"]["before"] = "1"; }, "manifest"),
      opens(
          "unknown blend is normal", [](Json& m) { m["layers"][0]["blend"] = "sparkle"; },
          [&](const OmbrelDocument& d) {
            EXPECT_EQ(layer(d, 0).blendMode, BlendMode::normal);
            // The fallback is per layer: the neighbour keeps its own blend.
            EXPECT_EQ(layer(d, 1).blendMode, BlendMode::screen);
          }),
      opens(
          "opacity above 1 and below 0 are clamped",
          [](Json& m) {
            m["layers"][0]["opacity"] = 1.5;
            m["layers"][1]["opacity"] = -0.2;
          },
          [&](const OmbrelDocument& d) {
            EXPECT_EQ(layer(d, 0).opacity, 1);
            EXPECT_EQ(layer(d, 1).opacity, 0);
            EXPECT_EQ(layer(d, 2).opacity, 0.75);
          }),
      opens(
          "no layers gives one empty Layer 1", [](Json& m) { m["layers"] = Json::array(); },
          [](const OmbrelDocument& d) {
            // Must hold before layers()[0] is read. The manifest still says active 1, which the
            // single new layer brings down to 0.
            ASSERT_EQ(d.layers().size(), 1u);
            EXPECT_EQ(d.layers()[0]->name, "Layer 1");
            EXPECT_TRUE(d.layers()[0]->isEmpty());
            EXPECT_EQ(d.activeIndex(), 0);
          }),
      opens(
          "dpi 0 is 72", [](Json& m) { m["dpi"] = 0; },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.dpi(), 72); }),
      opens(
          "negative dpi is 72", [](Json& m) { m["dpi"] = -300; },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.dpi(), 72); }),
      damaged(
          "a layer without alphaLocked", [](Json& m) { m["layers"][1].erase("alphaLocked"); },
          "manifest"),
      damaged(
          "a layer without tiles", [](Json& m) { m["layers"][1].erase("tiles"); }, "manifest"),
      damaged(
          "a layer id that is no UUID", [](Json& m) { m["layers"][1]["id"] = "layer-2"; },
          "manifest"),
      damaged(
          "layers not a list", [](Json& m) { m["layers"] = Json::object(); }, "manifest"),
      damaged(
          "a saved date of another form", [](Json& m) { m["saved"] = "yesterday"; }, "manifest"),
      opens(
          "unknown keys are ignored", [](Json& m) { m["sparkle"] = true; },
          [](const OmbrelDocument& d) { EXPECT_EQ(d.layers().size(), 3u); }),
      damaged(
          "zero width", [](Json& m) { m["width"] = 0; }, "canvas size"),
      Case{"a side past 30,000", [](Json& m) { m["width"] = 30001; }, "too large", nullptr},
      damaged(
          "a tile off the grid",
          [](Json& m) { m["layers"][2]["tiles"] = Json::array({tileJson(2, 0, 1, 0)}); }, "tile 2"),
      damaged(
          "a tile past the blob",
          [](Json& m) { m["layers"][2]["tiles"] = Json::array({tileJson(0, 0, kTileBytes, 0)}); },
          "tile 0"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so edits do not add up.
    Json manifest = siblingManifest();
    c.edit(manifest);
    const Outcome outcome = read(siblingFile(manifest));
    if (!c.refusal.empty()) {
      // A failed ASSERT leaves the whole test, not just this case, so later rows do not run; the
      // trace names the row that stopped it.
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->kind() == Kind::tooLarge ? std::string("too large")
                                                        : "damaged: " + outcome.error->detail(),
                c.refusal);
      continue;
    }
    // The message is evaluated only on failure, and then read has set the error, so the
    // dereference holds.
    ASSERT_TRUE(outcome.document) << outcome.error->what();
    c.check(*outcome.document);
    EXPECT_FALSE(outcome.document->canUndo());
  }
}

TEST(OmbrelFile, HeaderCases) {
  const Bytes good = siblingFile(siblingManifest());
  Bytes version2 = good;
  // Byte 7 is the last of the eight signature bytes. Changing it makes the file a foreign one, not
  // a damaged one.
  version2[7] = 2;
  Bytes zeroLength = good;
  std::fill(zeroLength.begin() + 8, zeroLength.begin() + 12, 0);
  Bytes pastTheEnd = good;
  // The length is stored low byte first in bytes 8 to 11, so this sets its top byte: at least
  // 0x7F000000, or 2,130,706,432 bytes, far more than the file holds.
  pastTheEnd[11] = 0x7F;
  // The header is 12 bytes, 8 of signature and 4 of length, so eleven bytes is the longest file
  // that cannot hold it.
  const struct {
    std::string name;
    Bytes bytes;
    Kind kind;
    std::string detail;
  } cases[] = {
      {"the native signature", fileOf(siblingManifest()), Kind::notOmbrelFile, ""},
      {"eleven bytes", Bytes(good.begin(), good.begin() + 11), Kind::notOmbrelFile, ""},
      {"version 2", version2, Kind::notOmbrelFile, ""},
      {"a manifest length of 0", zeroLength, Kind::damaged, "manifest size"},
      {"a manifest length past the end", pastTheEnd, Kind::damaged, "manifest size"},
      {"a manifest that is not JSON", fileOf("{\"width\": ", {}, OmbrelFile::magic), Kind::damaged,
       "manifest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = read(c.bytes);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), c.kind);
    EXPECT_EQ(outcome.error->detail(), c.detail);
    // For the same bytes info gives an empty result where decode throws.
    EXPECT_FALSE(OmbrelFile::info(c.bytes));
  }
  EXPECT_STREQ(OmbrelFileError::notOmbrelFile().what(), "This file is not an Ombrel document.");
}

TEST(OmbrelFile, InfoReadsTheManifestOnly) {
  Json manifest = siblingManifest();
  manifest["width"] = 30001;
  manifest["height"] = 10;
  // A tile the reader would refuse.
  manifest["layers"][0]["tiles"] = Json::array({tileJson(0, 0, 99, 1)});
  const Bytes file = siblingFile(manifest);
  // The inner parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(OmbrelFile::info(file), (OmbrelFile::Info{30001, 10, 3}));
  try {
    OmbrelFile::decode(file);
    FAIL() << "a 30,001-pixel side opened";
  } catch (const OmbrelFileError& error) {
    // The file also has a tile that lies outside its empty blob, yet the canvas size is the reason
    // reported.
    EXPECT_EQ(error.kind(), Kind::tooLarge);
    EXPECT_STREQ(
        error.what(),
        "The canvas in this file is larger than Ombrel can open (30,000 × 30,000 pixels).");
  }
}

TEST(OmbrelFile, ReadingSpendsFromTheBudget) {
  const Bytes bytes = OmbrelFile::encode(*sampleDocument());
  // Layers 0 and 2 of the sample alone store 4 + 2 tiles, so room for four runs out. Each read
  // gets its own budget, so what the failed one spent cannot affect the next.
  PlaneBudget small(4 * static_cast<std::int64_t>(kTileBytes));
  EXPECT_THROW(OmbrelFile::decode(bytes, small), PlaneBudgetError);
  PlaneBudget enough(11 * static_cast<std::int64_t>(kTileBytes));
  EXPECT_NO_THROW(OmbrelFile::decode(bytes, enough));
}

// Hidden layers are left out, clipping applies, the onion skin does not, and the longer side is
// the thumbnail side.
TEST(OmbrelFile, ThumbnailShowsTheLayersAsSet) {
  const TileGrid grid(1000, 500);
  std::vector<LayerPtr> layers;
  layers.push_back(rectLayer(grid, "left half", {0, 0, 500, 500}, {255, 0, 0, 255}));
  layers.push_back(rectLayer(grid, "clipped", {0, 0, 1000, 500}, {0, 255, 0, 255}));
  // Clips the green layer to the red one below it, so green may show only where x is under 500.
  layers.back()->isClipping = true;
  layers.push_back(rectLayer(grid, "hidden", {0, 0, 1000, 500}, {0, 0, 255, 255}));
  layers.back()->isVisible = false;
  OmbrelDocument document(1000, 500, 72, std::move(layers), 1);
  OnionSkin onion;
  onion.enabled = true;
  document.setOnion(onion);

  const std::optional<Image> thumbnail = OmbrelFile::thumbnail(OmbrelFile::encode(document));
  ASSERT_TRUE(thumbnail);
  // The longer side goes from 1000 to 320, a scale of 0.32, which takes 500 to 160.
  EXPECT_EQ(thumbnail->width(), 320);
  EXPECT_EQ(thumbnail->height(), 160);
  const std::optional<RGBABuffer> pixels = RGBABuffer::fromImage(*thumbnail);
  ASSERT_TRUE(pixels);
  // Thumbnail point (40, 80) is canvas point (125, 250), where green covers the red it is clipped
  // to. Point (280, 80) is (875, 250): no red lies there, so green is cut away, and the hidden
  // blue must not fill the gap.
  EXPECT_EQ(pixels->pixel(40, 80), (RGBA8{0, 255, 0, 255}));
  EXPECT_EQ(pixels->pixel(280, 80), (RGBA8{0, 0, 0, 0}));

  DocumentSnapshot snapshot = document.snapshot();
  const std::optional<Image> small = OmbrelFile::thumbnail(OmbrelFile::encode(snapshot, 50));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width(), 50);
  EXPECT_EQ(small->height(), 25);
}

TEST(OmbrelFile, ThumbnailRangeOutsideTheDataGivesNothing) {
  const Bytes written = OmbrelFile::encode(*sampleDocument());
  const auto [manifest, blobStart] = OmbrelFile::manifest(written);
  // Stored offsets count from the start of the blob, so this copy stays valid behind a rewritten
  // manifest of another length.
  const Bytes blob(written.begin() + blobStart, written.end());
  const OmbrelFile::TileEntry stored = *manifest.thumbnail;
  // Added in 64 bits, big - 4 and 8 pass the maximum, so a plain test of offset plus length
  // against the blob's size could not be relied on.
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::string name;
    std::int64_t o, n;
    bool found;
  } cases[] = {
      {"as written", stored.o, stored.n, true},
      {"negative length", stored.o, -1, false},
      {"negative offset", -1, stored.n, false},
      {"one byte past the end", stored.o, stored.n + 1, false},
      {"an offset whose sum wraps", big - 4, 8, false},
      {"a length whose sum wraps", stored.o, big, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json json = manifest.toJson();
    // Only the range changes; index -1 and c 2 are the values the writer gave, so the range alone
    // decides the result.
    json["thumbnail"] = tileJson(-1, c.o, c.n, 2);
    EXPECT_EQ(OmbrelFile::thumbnail(siblingFile(json, blob)).has_value(), c.found);
  }
  // Bytes too short for a signature also give an empty result, not an exception.
  EXPECT_FALSE(OmbrelFile::thumbnail(Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace lumatel
