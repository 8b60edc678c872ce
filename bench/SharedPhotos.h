// The photos of the shared test data beside the project, decoded once, for benchmarks that
// need real pictures; nothing when the test data is absent.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "platform/imageio/PictureDecoder.h"

namespace lumatel::bench {

inline const std::filesystem::path& sharedTestData() {
  static const std::filesystem::path path =
      std::filesystem::path(LUMATEL_SOURCE_DIR) / ".." / "shared" / "testdata";
  return path;
}

// The landscape photo of the shared test data (premultiplied RGBA), or nothing.
inline const std::optional<RGBABuffer>& landscapePhoto() {
  static const std::optional<RGBABuffer> photo = []() -> std::optional<RGBABuffer> {
    std::ifstream file(sharedTestData() / "photos" / "picosdeeuropa_by_Aitzol_Berasategi.jpg",
                       std::ios::binary);
    if (!file) return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    std::optional<RGBABuffer> decoded;
    const auto result = imageio::decodePicture(bytes, 30000, [&](int w, int h) {
      decoded.emplace(w, h);
      return decoded->data();
    });
    if (result.status != imageio::DecodeStatus::decoded) return std::nullopt;
    return decoded;
  }();
  return photo;
}

}  // namespace lumatel::bench
