// The container both tiled document files share (the native document and the sibling painting
// product's): an 8-byte signature with its version byte, the manifest's length (32 bits,
// little-endian), a JSON manifest, and a blob of stored 256 x 256 tiles (LZFSE or raw) with a
// preview picture, back to back. Each file brings its own signature, manifest record and error
// type; the framing, the tile entries, the storing and reading of tiles and the preview are
// here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/TileGrid.h"
#include "engine/core/TileSet.h"
#include "engine/io/ByteSink.h"
#include "engine/io/InputBytes.h"
#include "engine/io/PlaneBudget.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"

namespace lumatel::TiledContainer {

// Seven signature characters and the version byte.
using Magic = std::array<std::uint8_t, 8>;

inline constexpr std::int64_t kHeaderBytes = 12;
// Far above the manifest of any document that fits in memory (about 45 bytes a stored tile),
// and low enough that parsing one cannot exhaust it. Neither written nor read beyond.
inline constexpr std::int64_t kMaxManifestBytes = std::int64_t{64} << 20;
inline constexpr std::int64_t kMaxCanvasSide = 30'000;
// A stored preview is decoded only up to this side.
inline constexpr int kMaxPreviewSide = 4096;

// Storage codes of the tile entries.
inline constexpr std::int64_t kRawTile = 0;
inline constexpr std::int64_t kLzfseTile = 1;
inline constexpr std::int64_t kPreviewPicture = 2;

// A failed check of a container reader; each file turns it into its own error type.
struct Fault {
  enum class Kind { notThisFile, damaged, tooLarge };
  Kind kind;
  std::string detail;  // for damaged: "manifest size", "manifest", "canvas size", "tile 7 data"
};

// One stored part of the blob: a tile of the grid, or the preview (index -1).
struct TileEntry {
  std::int64_t i = 0;  // tile index, row x cols + col
  std::int64_t o = 0;  // offset from the blob's first byte
  std::int64_t n = 0;  // stored length
  std::int64_t c = 0;  // storage code

  Json toJson() const;
  // All four keys are required whole numbers.
  static TileEntry fromJson(const Json& json);
  friend bool operator==(const TileEntry&, const TileEntry&) = default;
};

// ---- Reading --------------------------------------------------------------------------------

// True when the bytes begin with the signature and its version byte.
bool hasMagic(std::span<const std::uint8_t> file, const Magic& magic);

struct Frame {
  std::string_view manifest;  // the manifest's bytes, inside the file
  std::int64_t blobStart = 0;
};

// The header checks, in order: fewer than 12 bytes or another signature is notThisFile; a
// manifest length of 0, beyond the data or beyond kMaxManifestBytes is "manifest size".
Frame readFrame(std::span<const std::uint8_t> file, const Magic& magic);

// The manifest's JSON; anything that is not one JSON text (invalid UTF-8, a number too large
// for a double) is "manifest".
Json parseManifest(std::string_view text);

// The frame and the manifest record (a type with `static Manifest fromJson(const Json&)`) with
// the blob's start. A manifest whose JSON or record does not read is "manifest".
template <class Manifest>
std::pair<Manifest, std::int64_t> readManifest(std::span<const std::uint8_t> file,
                                               const Magic& magic) {
  const Frame frame = readFrame(file, magic);
  try {
    return {Manifest::fromJson(parseManifest(frame.manifest)), frame.blobStart};
  } catch (const JsonDecodeError&) {
  } catch (const Json::exception&) {
  }
  throw Fault{Fault::Kind::damaged, "manifest"};
}

// The grid of a stored canvas: a side of 0 or less is "canvas size", one over kMaxCanvasSide
// tooLarge.
TileGrid canvasGrid(std::int64_t width, std::int64_t height);

// The memory of `tiles` tiles, spent from the budget (PlaneBudgetError past it).
void spendTiles(PlaneBudget& budget, std::size_t tiles);
// The memory a tile set of the grid holding `tiles` tiles of its own claims.
void spendTileSet(PlaneBudget& budget, const TileGrid& grid, std::size_t tiles);

// Reads the listed tile lists (in file order) into tile sets of the grid. Entries that point to
// the same stored part (offset, length and code) share one tile, decoded once: the budget is
// spent first on each list's tile slots and on the distinct parts. The tiles are then decoded in
// parallel, each part's pages of a mapped file released once it is decoded, and the failure
// reported is the one reading the entries one after another would meet first: "tile i" for an
// index off the grid or bytes outside the blob, "tile i data" for an LZFSE stream that does not
// decode to exactly one tile, "tile i length" for a raw tile of another length. A later entry of
// a list with the same index replaces the earlier one. Every tile is frozen; a tile read from a
// file (not from bytes in memory) keeps its stored part as its encoded form (KeptTileForms.h),
// so saving it again needs no compression.
std::vector<TileSet> readTileLists(const InputBytes& file, std::int64_t blobStart,
                                   const TileGrid& grid,
                                   std::span<const std::vector<TileEntry>* const> lists,
                                   PlaneBudget& budget);

// The picture a preview entry points to, decoded when it lies wholly in the file, holds a
// picture the decoders read and is at most kMaxPreviewSide on a side; otherwise nothing.
std::optional<Image> readPicture(std::span<const std::uint8_t> file, std::int64_t blobStart,
                                 const TileEntry& entry);

// ---- Writing --------------------------------------------------------------------------------

// How the tiles of a file being written were stored: compressed for it, or written from the
// form a tile kept (from the file it was read from or an earlier save).
struct TileWork {
  std::size_t encoded = 0;
  std::size_t reused = 0;
};

// One stored part of a blob being written: a tile or the preview.
struct Part {
  std::int64_t code = kRawTile;
  std::span<const std::uint8_t> bytes;  // what is written, in one of the holders below
  // A raw tile's own pixels, or the tile whose kept form holds the stream.
  TilePtr tile;
  // A stream held for this file alone: compressed for it, or read back from a file.
  std::unique_ptr<std::uint8_t[]> stream;
  std::unique_ptr<const TileEncoding> form;  // a form another save kept first
  std::vector<std::uint8_t> picture;
};

// The blob of a file being written: the tiles of several tile sets and then the preview, laid
// out back to back. Building it compresses the tiles that keep no encoded form in parallel, and
// offers each new stream to its tile (KeptTileForms.h); every stored part and every offset is
// exactly what storing them one after another in set order would give, so a blob of the same
// tiles is the same bytes whether their streams were kept or made again.
class TileBlob {
 public:
  // For each set, in order (null for none): its present tiles in ascending index, those whose
  // alpha bytes are all 0 left out; LZFSE when that stream is 1 to 262,143 bytes, else raw.
  explicit TileBlob(std::span<const TileSet* const> sets);

  // The entries of one set; nothing for a null set.
  const std::optional<std::vector<TileEntry>>& entries(std::size_t set) const {
    return entries_.at(set);
  }
  // Appends the preview picture and returns its entry (index -1, code 2).
  TileEntry appendPicture(std::vector<std::uint8_t> bytes);

  std::uint64_t size() const { return size_; }
  const TileWork& work() const { return work_; }
  // Hands every part to the sink in blob order.
  void write(ByteSink& sink) const;

 private:
  std::vector<std::optional<std::vector<TileEntry>>> entries_;
  std::vector<Part> parts_;
  std::uint64_t size_ = 0;
  TileWork work_;
};

// The number of bytes of the whole file.
std::uint64_t fileSize(const std::string& manifest, const TileBlob& blob);

// Writes the whole file: signature, manifest length, manifest, blob. A manifest longer than
// kMaxManifestBytes is refused with JsonEncodeError before anything is written.
void writeFile(ByteSink& sink, const Magic& magic, const std::string& manifest,
               const TileBlob& blob);

}  // namespace lumatel::TiledContainer
