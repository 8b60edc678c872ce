// A small valid file damaged in every way a sweep can reach: every prefix, every byte flipped,
// and every stored offset, length and index set to the values that overflow careless sums. The
// reader must answer each with a document or one typed error, and the thumbnail reader with a
// picture or nothing; run under the sanitizers, no read may leave the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "engine/io/LumatelFile.h"
#include "engine/io/tests/NativeFileFixtures.h"

namespace lumatel {
namespace {

using namespace testing;

// 260 x 40 pixels (2 x 1 tiles): a pixel layer with two tiles and a mask tile, and a group
// whose child has a raw tile; a preview.
Bytes smallFile() {
  LumatelDocument document(260, 40);
  const TileGrid grid = document.grid();
  LumatelLayer& base = document.layers()[0];
  std::memcpy(base.pixels->writable(0).pixels(), patternTile(1).data(), kTileBytes);
  std::memcpy(base.pixels->writable(1).pixels(), patternTile(2).data(), kTileBytes);
  base.mask = TileSet(grid);
  base.mask->setPixel(3, 3, {0, 0, 0, 200});
  LumatelLayer child = LumatelLayer::pixelLayer("Child", grid);
  Tile& noise = child.pixels->writable(1);
  std::uint32_t x = 7;
  for (std::size_t k = 0; k < kTileBytes; ++k) {
    x = x * 1664525u + 1013904223u;
    noise.pixels()[k] = static_cast<std::uint8_t>(k % 4 == 3 ? x >> 24 | 1 : x >> 24);
  }
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(std::move(child));
  document.layers().push_back(std::move(group));
  document.commit("Build");
  return LumatelFile::encode(document);
}

enum class Result { document, fileError, budgetError };

// What reading gives; anything but a document or the two typed errors fails the test.
Result readOnce(std::span<const std::uint8_t> file, std::string* detail = nullptr) {
  EXPECT_NO_THROW(LumatelFile::thumbnail(file));
  try {
    LumatelFile::decode(file);
    return Result::document;
  } catch (const LumatelFileError& error) {
    if (detail) *detail = error.detail();
    return Result::fileError;
  } catch (const PlaneBudgetError&) {
    return Result::budgetError;
  }
}

// The byte positions worth damaging: all of them, but of a raw tile's pixels only the first
// and last few (the reader copies the rest without looking).
std::vector<std::size_t> positions(const Bytes& file) {
  const auto [manifest, blobOffset] = LumatelFile::manifest(file);
  const std::int64_t blobStart = blobOffset;  // a binding the lambda below can capture
  std::vector<std::pair<std::int64_t, std::int64_t>> skipped;
  const std::function<void(const std::vector<LumatelFile::LayerEntry>&)> walk =
      [&](const std::vector<LumatelFile::LayerEntry>& entries) {
        for (const auto& entry : entries) {
          for (const auto* list : {&entry.pixels, &entry.mask}) {
            if (!*list) continue;
            for (const auto& tile : **list) {
              if (tile.c == 0)
                skipped.emplace_back(blobStart + tile.o + 64, blobStart + tile.o + tile.n - 64);
            }
          }
          walk(entry.children);
        }
      };
  walk(manifest.layers);
  std::vector<std::size_t> out;
  for (std::size_t at = 0; at <= file.size(); ++at) {
    const auto k = static_cast<std::int64_t>(at);
    if (std::none_of(skipped.begin(), skipped.end(),
                     [&](const auto& r) { return k >= r.first && k < r.second; })) {
      out.push_back(at);
    }
  }
  return out;
}

TEST(LumatelFileDamageTest, EveryPrefixIsReadOrRefused) {
  const Bytes file = smallFile();
  const auto [manifest, blobStart] = LumatelFile::manifest(file);
  const std::size_t tilesEnd = static_cast<std::size_t>(blobStart + manifest.thumbnail->o);
  for (const std::size_t length : positions(file)) {
    const std::span<const std::uint8_t> prefix(file.data(), length);
    const Result result = readOnce(prefix);
    // Only the preview may be cut: the document reads without it.
    EXPECT_EQ(result == Result::document, length >= tilesEnd) << length;
    if (length < file.size()) {
      EXPECT_FALSE(LumatelFile::thumbnail(prefix).has_value()) << length;
    }
  }
  EXPECT_TRUE(LumatelFile::thumbnail(file).has_value());
}

// Each bit flipped on its own, the lowest and the highest of every byte: a test for each, so
// that the two share the work between the suite's shards.
class LumatelFileFlipTest : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(LumatelFileFlipTest, EveryFlippedByteIsReadOrRefused) {
  const std::uint8_t mask = GetParam();
  Bytes file = smallFile();
  for (const std::size_t at : positions(file)) {
    if (at == file.size()) continue;
    file[at] ^= mask;
    const Result result = readOnce(file);
    if (at < 12) {
      EXPECT_EQ(result, Result::fileError) << at;
    }
    file[at] ^= mask;
  }
}

INSTANTIATE_TEST_SUITE_P(LowAndHighBits, LumatelFileFlipTest,
                         ::testing::Values(std::uint8_t{0x01}, std::uint8_t{0x80}));

TEST(LumatelFileDamageTest, ExtremeOffsetsLengthsAndIndices) {
  const Bytes file = smallFile();
  const auto [manifest, blobStart] = LumatelFile::manifest(file);
  const std::int64_t values[] = {0, -1, std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::uint32_t>::max(),
                                 std::numeric_limits<std::int64_t>::max()};
  const Bytes blob(file.begin() + blobStart, file.end());
  const Json original = manifest.toJson();

  // Every stored part of a layer, found again in the JSON by walking it.
  std::vector<Json::json_pointer> tiles;
  const std::function<void(const Json&, Json::json_pointer)> walk = [&](const Json& layer,
                                                                        Json::json_pointer at) {
    for (const char* list : {"pixels", "mask"}) {
      if (!layer.contains(list)) continue;
      for (std::size_t k = 0; k < layer[list].size(); ++k) tiles.push_back(at / list / k);
    }
    for (std::size_t k = 0; k < layer["children"].size(); ++k) {
      walk(layer["children"][k], at / "children" / k);
    }
  };
  for (std::size_t k = 0; k < original["layers"].size(); ++k) {
    walk(original["layers"][k], Json::json_pointer("/layers") / k);
  }
  ASSERT_EQ(tiles.size(), 4u);

  for (const Json::json_pointer& tile : tiles) {
    const std::int64_t index = original[tile]["i"];
    for (const char* key : {"o", "n", "i"}) {
      for (const std::int64_t value : values) {
        Json edited = original;
        edited[tile][key] = value;
        std::string detail;
        const Result result = readOnce(fileOf(edited, blob), &detail);
        const std::string where = tile.to_string() + " " + key + "=" + std::to_string(value);
        if (std::string(key) == "o" && value == 0) {
          // Another part's bytes: they may or may not decode as this tile.
          EXPECT_NE(result, Result::budgetError) << where;
          continue;
        }
        if (std::string(key) == "i" && value == 0) {
          EXPECT_EQ(result, Result::document) << where;
          continue;
        }
        ASSERT_EQ(result, Result::fileError) << where;
        const std::int64_t reported = std::string(key) == "i" ? value : index;
        EXPECT_EQ(detail, "tile " + std::to_string(reported)) << where;
      }
    }
  }

  // The preview's entry: the document never reads it, and no picture lies anywhere else.
  for (const char* key : {"o", "n"}) {
    for (const std::int64_t value : values) {
      Json edited = original;
      edited["thumbnail"][key] = value;
      const Bytes damaged = fileOf(edited, blob);
      EXPECT_EQ(readOnce(damaged), Result::document) << key << "=" << value;
      EXPECT_FALSE(LumatelFile::thumbnail(damaged).has_value()) << key << "=" << value;
    }
  }

  // The manifest's length field (32 bits: the wider values are cut to 2^32 - 1).
  for (const std::int64_t value : values) {
    Bytes damaged = file;
    const auto n = static_cast<std::uint32_t>(
        std::min<std::int64_t>(value < 0 ? std::numeric_limits<std::uint32_t>::max() : value,
                               std::numeric_limits<std::uint32_t>::max()));
    for (int k = 0; k < 4; ++k) damaged[8 + k] = static_cast<std::uint8_t>(n >> (8 * k));
    std::string detail;
    EXPECT_EQ(readOnce(damaged, &detail), Result::fileError) << value;
    EXPECT_EQ(detail, "manifest size") << value;
  }
}

}  // namespace
}  // namespace lumatel
