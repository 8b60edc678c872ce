// Small layered documents for the PSD writer's tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"
#include "engine/io/ByteSink.h"

namespace lumatel::testing {

// A pixel layer whose pixels inside the rectangle follow a pattern that packs into both runs
// and literals: colour from the position, alpha `alpha` (premultiplied).
inline LumatelLayer patternLayer(const std::string& name, const TileGrid& grid, const IRect& rect,
                                 std::uint8_t alpha = 255) {
  LumatelLayer layer = LumatelLayer::pixelLayer(name, grid);
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) {
      const auto premultiplied = [&](std::int64_t straight) {
        // Evaluated from left to right: wrapped to 0...255 first, then scaled by alpha and rounded
        // down. A straight 200 at alpha 90 gives 200 * 90 / 255 = 70.
        return static_cast<std::uint8_t>(straight % 256 * alpha / 255);
      };
      // The integer division comes first, so three neighbouring columns share a value: x = 3, 4
      // and 5 all give 7. Green changes at every fifth position along the row, and blue is
      // constant within a row, which makes it one long run.
      const std::uint8_t red = premultiplied(x / 3 * 7);
      const std::uint8_t green = premultiplied((x + y) % 5 == 0 ? 200 : 40);
      const std::uint8_t blue = premultiplied(y * 11);
      layer.pixels->setPixel(x, y, {red, green, blue, alpha});
    }
  }
  return layer;
}

// The bytes are stored as given, so a caller with alpha below 255 must pass colours already
// premultiplied.
inline LumatelLayer solidLayer(const std::string& name, const TileGrid& grid, const IRect& rect,
                               const RGBA8& bytes) {
  LumatelLayer layer = LumatelLayer::pixelLayer(name, grid);
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) layer.pixels->setPixel(x, y, bytes);
  }
  return layer;
}

// Each call draws a new random id, so two groups with the same name and children are still
// different layers.
inline LumatelLayer groupOf(const std::string& name, std::vector<LumatelLayer> children,
                            bool expanded = true) {
  LumatelLayer group(Uuid::random(), name, LumatelLayerKind::group);
  group.children = std::move(children);
  group.isExpanded = expanded;
  return group;
}

// The layers are listed from the bottom up.
inline std::shared_ptr<LumatelDocument> documentOf(int width, int height,
                                                   std::vector<LumatelLayer> layers,
                                                   double dpi = 72) {
  return std::make_shared<LumatelDocument>(width, height, dpi, std::move(layers), std::nullopt);
}

// Keeps what it is given, piece by piece.
class RecordingSink final : public ByteSink {
 public:
  void write(std::span<const std::uint8_t> bytes) override {
    // Copies the bytes, since the span is only a view of the caller's memory. An empty write still
    // adds an empty piece.
    pieces.emplace_back(bytes.begin(), bytes.end());
  }
  // The pieces in the order they were written, as one run of bytes.
  std::vector<std::uint8_t> joined() const {
    std::vector<std::uint8_t> out;
    for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
  }
  // One entry per call of write, so a test can see how the output was divided as well as what it
  // holds.
  std::vector<std::vector<std::uint8_t>> pieces;
};

}  // namespace lumatel::testing
