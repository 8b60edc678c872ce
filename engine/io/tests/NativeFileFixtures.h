// Building native files by hand for the reader's tests: a manifest as JSON, a blob of chosen
// bytes, and tiles of known content.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Tile.h"
#include "engine/document/EffectsSpec.h"
#include "engine/io/LumatelFile.h"
#include "platform/compression/Lzfse.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace lumatel::testing {

using Bytes = std::vector<std::uint8_t>;

// The signature, the manifest's length, the manifest and the blob.
inline Bytes fileOf(const std::string& manifest, const Bytes& blob = {},
                    const TiledContainer::Magic& magic = LumatelFile::magic) {
  Bytes file(magic.begin(), magic.end());
  const auto n = static_cast<std::uint32_t>(manifest.size());
  for (int k = 0; k < 4; ++k) file.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
  file.insert(file.end(), manifest.begin(), manifest.end());
  file.insert(file.end(), blob.begin(), blob.end());
  return file;
}

inline Bytes fileOf(const Json& manifest, const Bytes& blob = {}) {
  return fileOf(manifest.dump(), blob);
}

// A layer entry with every required key, no tile lists and no children.
inline Json layerJson(const std::string& kind = "pixel", const Uuid& id = Uuid::random()) {
  return Json{{"id", id.string()},
              {"name", "Layer"},
              {"kind", kind},
              {"opacity", 1},
              {"fill", 1},
              {"blend", "normal"},
              {"visible", true},
              {"locked", false},
              {"clipping", false},
              {"maskEnabled", true},
              {"expanded", true},
              {"effects", EffectsSpec().toJson()},
              {"children", Json::array()}};
}

// A manifest of a 1024 x 512 canvas (4 x 2 tiles) with the given layers.
inline Json manifestJson(Json layers = Json::array({layerJson()})) {
  return Json{{"format", "Lumatel document"},
              {"formatVersion", 1},
              {"app", "test"},
              {"width", 1024},
              {"height", 512},
              {"dpi", 144},
              {"layers", std::move(layers)}};
}

inline Json tileJson(std::int64_t i, std::int64_t o, std::int64_t n, std::int64_t c) {
  return Json{{"i", i}, {"o", o}, {"n", n}, {"c", c}};
}

// A tile whose every byte depends on its position and the seed, alpha never 0.
inline Bytes patternTile(int seed) {
  Bytes tile(kTileBytes);
  for (std::size_t k = 0; k < tile.size(); ++k) {
    tile[k] = k % 4 == 3 ? static_cast<std::uint8_t>(128 + (k / 4 + seed) % 128)
                         : static_cast<std::uint8_t>((k / 4 % 256) * (seed + 1) / 3);
  }
  return tile;
}

inline Bytes lzfseOf(const Bytes& plain) {
  Bytes stream(plain.size() + 4096);
  stream.resize(lzfseEncode(plain, stream));
  return stream;
}

inline Bytes bytesOf(const Tile& tile) { return Bytes(tile.pixels(), tile.pixels() + kTileBytes); }

}  // namespace lumatel::testing
