/*
 * Implements the state a layer carries through edits: version marks, the freezing of shared tiles,
 * the reading of its mask and a content hash. bumpVersion pairs a per-layer count with a stamp
 * from one process-wide counter. fingerprint feeds the layer's properties, rasters and records
 * through Mixer in a fixed order and then recurses into the children, so changing that order
 * changes the hashes.
 */
#include "engine/document/LumatelLayer.h"

#include <atomic>
#include <cmath>

#include "engine/core/OmbrelEngine.h"

namespace lumatel {
namespace {

// Indexed by the enumerator's value in displayName, so the order must follow LumatelLayerKind.
constexpr std::string_view kKindNames[] = {"Pixel layer", "Adjustment layer", "Fill layer",
                                           "Text layer",  "Shape layer",      "Group"};

class Mixer {
 public:
  void mix(std::uint64_t value) { h_ = OmbrelEngine::fnvMix(h_, value); }
  void mixText(std::string_view text) {
    h_ = OmbrelEngine::fnvAppend(h_, text.data(), text.size());
  }
  // A fraction of 0...1 in ten-thousandths. Stored files can hold any number here; clamping
  // first keeps the conversion defined.
  void mixFraction(double value) {
    const double clamped = std::isnan(value) ? 0 : std::fmin(1.0, std::fmax(0.0, value));
    // Differences below the rounding step do not reach the hash: 0.33333 and 0.33334 both give
    // 3333.
    mix(static_cast<std::uint64_t>(std::round(clamped * 10000)));
  }
  // The hash of a record's stored form with its keys sorted; a record that cannot be
  // encoded is left out.
  template <class Spec>
  void mixSpec(const Spec& spec) {
    try {
      const nlohmann::json sorted = spec.toJson();
      const std::string text = sorted.dump();
      mix(OmbrelEngine::fnv(text.data(), text.size()));
    } catch (const JsonEncodeError&) {
    }
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = OmbrelEngine::kFnvOffsetBasis;
};

}  // namespace

std::string_view displayName(LumatelLayerKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

// The atomic add gives each caller its own number, starting at 1, even across threads. Relaxed
// order is enough because only uniqueness matters.
std::uint64_t LumatelLayer::nextVersionStamp() {
  static std::atomic<std::uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void LumatelLayer::bumpVersion() {
  ++version;
  versionStamp = nextVersionStamp();
}

LumatelLayer LumatelLayer::pixelLayer(std::string name, const TileGrid& grid) {
  LumatelLayer layer(Uuid::random(), std::move(name), LumatelLayerKind::pixel);
  layer.pixels = TileSet(grid);
  return layer;
}

void LumatelLayer::freezeAll() const {
  if (pixels) pixels->freeze();
  if (mask) mask->freeze();
  for (const LumatelLayer& child : children) child.freezeAll();
}

// The mask stores what is hidden, so alpha 255 gives 0 and alpha 55 gives 200. A missing or
// disabled mask shows everything.
std::uint8_t LumatelLayer::maskValue(std::int64_t x, std::int64_t y) const {
  if (!maskEnabled || !mask) return 255;
  return static_cast<std::uint8_t>(255 - mask->alpha(x, y));
}

// version and versionStamp are not mixed in, so raising them alone leaves the result unchanged.
std::uint64_t LumatelLayer::fingerprint() const {
  Mixer m;
  m.mixText(id.string());
  m.mixText(name);
  m.mixText(rawValue(kind));
  m.mixFraction(opacity);
  m.mixFraction(fillOpacity);
  m.mixText(rawValue(blendMode));
  m.mix(isVisible ? 1 : 2);
  m.mix(isLocked ? 3 : 4);
  m.mix(isClipping ? 5 : 6);
  m.mix(maskEnabled ? 7 : 8);
  m.mix(pixels ? pixels->fingerprint() : 11);
  // The XOR makes a raster count differently as a mask than as pixels.
  m.mix(mask ? mask->fingerprint() ^ 0x55 : 12);
  if (adjustment) m.mixSpec(*adjustment);
  if (fill) m.mixSpec(*fill);
  if (text) m.mixSpec(*text);
  if (shape) m.mixSpec(*shape);
  m.mixSpec(effects);
  for (const LumatelLayer& child : children) m.mix(child.fingerprint());
  return m.value();
}

}  // namespace lumatel
