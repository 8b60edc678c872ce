// The sibling painting product's document file ("ombrel"): the tiled container of the native
// file under the signature "QAROOMB" with version 1, a manifest of the canvas, the active
// layer's index, the onion-skin settings and a flat list of raster layers, and a blob of the
// layers' tiles and a PNG thumbnail.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/DocumentFileError.h"
#include "engine/io/ManifestDate.h"
#include "engine/io/PlaneBudget.h"
#include "engine/io/TiledContainer.h"
#include "engine/paint/DocumentSnapshot.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/OnionSkin.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"

namespace lumatel::OmbrelFile {

inline constexpr TiledContainer::Magic magic{'Q', 'A', 'R', 'O', 'O', 'M', 'B', 0x01};
inline constexpr std::string_view fileExtension = "ombrel";
inline constexpr std::string_view typeIdentifier = "example.qaro.ombrel";
inline constexpr std::string_view formatName = "Ombrel document";
inline constexpr std::string_view appCredit = "Ombrel by Qaro (https://qaro.example)";
// The longest side of the thumbnail encode(document) stores.
inline constexpr int thumbnailSide = 320;

using TileEntry = TiledContainer::TileEntry;

// One layer of the manifest; every key is required.
struct LayerEntry {
  Uuid id;
  std::string name;
  double opacity = 1;
  std::string blend = "normal";
  bool visible = true;
  bool locked = false;
  bool alphaLocked = false;
  bool clipping = false;
  std::vector<TileEntry> tiles;

  // Throws JsonEncodeError for an opacity that is not finite.
  Json toJson() const;
  static LayerEntry fromJson(const Json& json);
};

struct Manifest {
  std::string format{formatName};
  std::int64_t formatVersion = 1;
  std::string app{appCredit};
  std::int64_t width = 0;
  std::int64_t height = 0;
  double dpi = 72;
  std::int64_t active = 0;         // an index into `layers`
  std::vector<LayerEntry> layers;  // bottom first
  std::optional<OnionSkin> onion;  // when present, all seven of its keys are required
  std::optional<TileEntry> thumbnail;
  std::optional<ManifestTime> saved;

  Json toJson() const;
  static Manifest fromJson(const Json& json);
};

// What info(of:) reads from the manifest alone.
struct Info {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t layerCount = 0;
  friend bool operator==(const Info&, const Info&) = default;
};

// ---- Writing --------------------------------------------------------------------------------

// The document as it is now (every tile frozen first, so later edits copy), with a thumbnail
// of at most thumbnailSide. Throws JsonEncodeError for a number that is not finite.
std::vector<std::uint8_t> encode(OmbrelDocument& document);
// The snapshot with a thumbnail of at most `side` pixels on its longer side: every layer
// composited as it is set, without the onion skin, and stored as a 72 dpi PNG. A thumbnail that
// cannot be made leaves the file without one.
std::vector<std::uint8_t> encode(const DocumentSnapshot& snapshot, int side);

// ---- Reading --------------------------------------------------------------------------------

// The manifest and the blob's start (12 + the manifest's length). Throws OmbrelFileError.
std::pair<Manifest, std::int64_t> manifest(std::span<const std::uint8_t> data);

// A new document with the file's layers, active layer, resolution and onion settings and a
// history of one step "Open". Opacity is brought into 0...1, an unknown blend mode reads as
// normal, a resolution of 0 or less as 72, the active index is brought inside the list, and an
// empty list gives one empty layer "Layer 1". Throws one OmbrelFileError at the first failed
// check, or PlaneBudgetError when the listed tiles claim more than the budget.
std::shared_ptr<OmbrelDocument> decode(std::span<const std::uint8_t> data);
std::shared_ptr<OmbrelDocument> decode(std::span<const std::uint8_t> data, PlaneBudget& budget);

// The canvas size and layer count of a file whose header and manifest read; nothing otherwise.
// No tile is read and no size tested. Never throws.
std::optional<Info> info(std::span<const std::uint8_t> data);

// The stored thumbnail, or nothing when there is none, its range lies outside the data or it
// does not decode. Never throws.
std::optional<Image> thumbnail(std::span<const std::uint8_t> data);

}  // namespace lumatel::OmbrelFile
