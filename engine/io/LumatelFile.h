// The native layered document file ("lumatel"): the signature "QAROLUM" with version 1, a JSON
// manifest of the canvas and the layer tree, and a blob of the layers' tiles and a PNG preview.
// A document saved and reopened comes back with every layer, mask, setting and pixel, the same
// tree and the same active layer. Saving encodes a frozen snapshot, so the encoding may run on
// another thread while editing goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AdjustmentSpec.h"
#include "engine/document/EffectsSpec.h"
#include "engine/document/FillSpec.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "engine/io/ByteSink.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/InputBytes.h"
#include "engine/io/ManifestDate.h"
#include "engine/io/PlaneBudget.h"
#include "engine/io/TiledContainer.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "platform/graphics/Image.h"

namespace lumatel::LumatelFile {

inline constexpr TiledContainer::Magic magic{'Q', 'A', 'R', 'O', 'L', 'U', 'M', 0x01};
inline constexpr std::string_view fileExtension = "lumatel";
inline constexpr std::string_view typeIdentifier = "example.qaro.lumatel";
inline constexpr std::string_view formatName = "Lumatel document";
inline constexpr std::string_view appCredit = "Lumatel by Qaro (https://qaro.example)";
// The longest side of a snapshot's preview.
inline constexpr int previewSide = 320;

using TileEntry = TiledContainer::TileEntry;

// One layer of the manifest, its keys written in field order.
struct LayerEntry {
  Uuid id;
  std::string name;
  std::string kind;  // the kind's identifier; any other text reads as a pixel layer
  double opacity = 1;
  double fill = 1;  // the fill opacity
  std::string blend = "normal";
  bool visible = true;
  bool locked = false;
  bool clipping = false;
  bool maskEnabled = true;
  bool expanded = true;
  std::optional<std::vector<TileEntry>> pixels;  // absent: no pixel tile set
  std::optional<std::vector<TileEntry>> mask;    // absent: no mask; empty: hides nothing
  std::optional<AdjustmentSpec> adjustment;
  std::optional<FillSpec> fillSpec;
  std::optional<TextSpec> text;
  std::optional<ShapeSpec> shape;
  EffectsSpec effects;
  std::vector<LayerEntry> children;  // bottom first

  // Throws JsonEncodeError for a number that is not finite.
  Json toJson() const;
  // `depth` is the entry's own (1 at the top level); children deeper than kMaxLayerDepth are
  // refused with JsonDecodeError before they are read.
  static LayerEntry fromJson(const Json& json, int depth = 1);
};

struct Manifest {
  std::string format{formatName};
  std::int64_t formatVersion = 1;
  std::string app{appCredit};
  std::int64_t width = 0;
  std::int64_t height = 0;
  double dpi = 72;
  std::optional<Uuid> active;
  std::vector<LayerEntry> layers;  // bottom first
  std::optional<TileEntry> thumbnail;
  std::optional<ManifestTime> saved;

  Json toJson() const;
  static Manifest fromJson(const Json& json);
};

// A frozen point-in-time copy of what the file stores. Its layers share tiles with the
// document, all of them frozen, so later edits of the document never reach it.
struct Snapshot {
  std::int64_t width = 0;
  std::int64_t height = 0;
  double dpi = 72;
  std::vector<LumatelLayer> layers;  // bottom first
  std::optional<Uuid> active;
  std::optional<Image> preview;  // the composite, at most previewSide on its longer side
};

// ---- Snapshots ------------------------------------------------------------------------------

// The state at the document's history cursor: what was last committed, never the pixels of a
// running preview, transform or stroke. The active layer is the live one when that layer is in
// the state, else the state's own. With `preview`, the state's composite at most previewSide on
// its longer side, drawn at that size through the document's render cache (PreviewRender.h).
// Runs on the thread that owns the document.
Snapshot snapshot(const LumatelDocument& document, bool preview);
// A captured state. Its preview is rendered with a render cache of its own, so it may be taken
// on any thread.
Snapshot snapshot(const LumatelDocument::State& state, bool preview);

// ---- Writing --------------------------------------------------------------------------------

// Writes the whole file into the sink: header, manifest, the stored tiles in blob order, the
// preview PNG. A tile that keeps an encoded form (from the file it was read from, or an earlier
// save) is written from it as it is; the others are compressed in parallel beforehand and keep
// their streams for the next save (KeptTileForms.h). So a failure (JsonEncodeError for a number
// that is not finite, a tree nested deeper than kMaxLayerDepth or a manifest past the
// container's limit) reaches the sink before any byte does. Returns how many tiles were
// compressed and how many written from their forms.
TiledContainer::TileWork encode(const Snapshot& snapshot, ByteSink& sink);
// The same file as one byte vector.
std::vector<std::uint8_t> encode(const Snapshot& snapshot);
// The committed state of the document with a preview.
std::vector<std::uint8_t> encode(const LumatelDocument& document);

// ---- Reading --------------------------------------------------------------------------------

// True when the data has at least 8 bytes and they are `magic`, version byte included.
bool isLumatelFile(std::span<const std::uint8_t> data);

// The manifest and the blob's start (12 + the manifest's length). Throws LumatelFileError.
std::pair<Manifest, std::int64_t> manifest(std::span<const std::uint8_t> data);

// A new document with the file's layers and active layer and a history of one step "Open".
// Throws one LumatelFileError at the first failed check, or PlaneBudgetError when the tiles
// the file makes (entries that point to one stored part make one tile) claim more than the
// budget. Only the parts being decoded are held: a mapped file's pages are released as they are
// decoded. Tiles read from a file keep their stored parts there as their encoded forms, so a
// save of the unchanged document writes them as they are (and a file that changes meanwhile
// gets its tiles compressed again); tiles read from bytes in memory keep none.
std::shared_ptr<LumatelDocument> decode(std::span<const std::uint8_t> data);
std::shared_ptr<LumatelDocument> decode(std::span<const std::uint8_t> data, PlaneBudget& budget);
std::shared_ptr<LumatelDocument> decode(const InputBytes& data, PlaneBudget& budget);
// The file at the path, within the default budget; also FileReadError when it cannot be read.
std::shared_ptr<LumatelDocument> decode(const std::filesystem::path& file);

// The stored preview, or nothing for anything that is not a readable native file with one.
// Decodes no tile. Never throws.
std::optional<Image> thumbnail(std::span<const std::uint8_t> data);

}  // namespace lumatel::LumatelFile
