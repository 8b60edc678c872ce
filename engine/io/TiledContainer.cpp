/*
 * Frames, checks and writes the tiled container. Reading goes from the signature and length to the
 * manifest text, its JSON, the canvas grid and the preview, with memory charged to a budget the
 * caller passes along. Structural failures are thrown as Fault, whereas an unusable preview just
 * yields nothing. Writing puts out header, manifest and blob in the order the reader expects.
 */
#include "engine/io/TiledContainer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/RGBABuffer.h"
#include "platform/imageio/PictureDecoder.h"

namespace lumatel::TiledContainer {
namespace {

[[noreturn]] void damaged(std::string detail) { throw Fault{Fault::Kind::damaged, detail}; }

}  // namespace

Json TileEntry::toJson() const { return Json{{"i", i}, {"o", o}, {"n", n}, {"c", c}}; }

// Only presence and type are checked here; ranges are left to the code that follows an entry into
// the blob.
TileEntry TileEntry::fromJson(const Json& json) {
  TileEntry entry;
  entry.i = strictGet<std::int64_t>(json, "i");
  entry.o = strictGet<std::int64_t>(json, "o");
  entry.n = strictGet<std::int64_t>(json, "n");
  entry.c = strictGet<std::int64_t>(json, "c");
  return entry;
}

bool hasMagic(std::span<const std::uint8_t> file, const Magic& magic) {
  return file.size() >= magic.size() && std::equal(magic.begin(), magic.end(), file.begin());
}

Frame readFrame(std::span<const std::uint8_t> file, const Magic& magic) {
  // The size test also covers the four length bytes read below.
  if (file.size() < static_cast<std::size_t>(kHeaderBytes) || !hasMagic(file, magic)) {
    throw Fault{Fault::Kind::notThisFile, ""};
  }
  // Each byte is widened before its shift, so a high top byte cannot turn the length negative.
  const std::int64_t length = std::int64_t{file[8]} | std::int64_t{file[9]} << 8 |
                              std::int64_t{file[10]} << 16 | std::int64_t{file[11]} << 24;
  if (length == 0 || length > static_cast<std::int64_t>(file.size()) - kHeaderBytes ||
      length > kMaxManifestBytes) {
    damaged("manifest size");
  }
  // The view points into the file's bytes, which must outlive the frame.
  return {std::string_view(reinterpret_cast<const char*>(file.data()) + kHeaderBytes,
                           static_cast<std::size_t>(length)),
          kHeaderBytes + length};
}

Json parseManifest(std::string_view text) {
  try {
    return parseJson(text);
  } catch (const JsonDecodeError&) {
    damaged("manifest");
  }
}

TileGrid canvasGrid(std::int64_t width, std::int64_t height) {
  // Tested before the upper limit, so 0 x 40,000 is damaged and not too large.
  if (width <= 0 || height <= 0) damaged("canvas size");
  if (width > kMaxCanvasSide || height > kMaxCanvasSide) throw Fault{Fault::Kind::tooLarge, ""};
  return TileGrid(width, height);
}

// With 1,000,000 bytes remaining, 3 tiles of 262,144 bytes pass and 4 are refused.
void spendTiles(PlaneBudget& budget, std::size_t tiles) {
  // A count past what any budget holds is refused before it is multiplied.
  if (tiles > static_cast<std::size_t>(budget.remaining()) / kTileBytes) throw PlaneBudgetError();
  budget.spend(static_cast<std::int64_t>(tiles * kTileBytes));
}

void spendTileSet(PlaneBudget& budget, const TileGrid& grid, std::size_t tiles) {
  // Slots are charged for the whole grid, however few tiles it holds. Readers of shared parts pass
  // 0 tiles here and charge the distinct parts separately.
  budget.spend(static_cast<std::int64_t>(grid.count()) *
               static_cast<std::int64_t>(sizeof(TilePtr)));
  spendTiles(budget, tiles);
}

std::optional<Image> readPicture(std::span<const std::uint8_t> file, std::int64_t blobStart,
                                 const TileEntry& entry) {
  const std::int64_t available = static_cast<std::int64_t>(file.size()) - blobStart;
  // Comparing the length with what is left after the offset avoids a sum that could overflow.
  if (entry.o < 0 || entry.n < 0 || entry.o > available || entry.n > available - entry.o) {
    return std::nullopt;
  }
  const auto bytes = file.subspan(static_cast<std::size_t>(blobStart + entry.o),
                                  static_cast<std::size_t>(entry.n));
  std::optional<RGBABuffer> picture;
  // The decoder reports the size first, and the callback allocates the buffer it then fills.
  const imageio::DecodeResult result =
      imageio::decodePicture(bytes, kMaxPreviewSide, [&](int width, int height) -> std::uint8_t* {
        try {
          picture.emplace(width, height);
        } catch (const std::bad_alloc&) {
          return nullptr;  // the decoder gives up, and there is no preview
        }
        return picture->data();
      });
  // The buffer may exist although decoding failed later, so both are tested.
  if (result.status != imageio::DecodeStatus::decoded || !picture) return std::nullopt;
  return picture->makeCGImage();
}

std::uint64_t fileSize(const std::string& manifest, const TileBlob& blob) {
  return static_cast<std::uint64_t>(kHeaderBytes) + manifest.size() + blob.size();
}

void writeFile(ByteSink& sink, const Magic& magic, const std::string& manifest,
               const TileBlob& blob) {
  // The limit also guarantees that the length fits the 32-bit header field.
  if (manifest.size() > static_cast<std::size_t>(kMaxManifestBytes)) {
    throw JsonEncodeError("the list of layers and tiles is too long");
  }
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::copy(magic.begin(), magic.end(), header.begin());
  const auto length = static_cast<std::uint32_t>(manifest.size());
  // Lowest byte first, as readFrame reassembles it: 300 becomes 2C 01 00 00.
  for (int k = 0; k < 4; ++k) header[8 + k] = static_cast<std::uint8_t>(length >> (8 * k));
  sink.write(header);
  sink.write(std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()));
  // Entry offsets count from the blob's first byte, so nothing may come between manifest and blob.
  blob.write(sink);
}

}  // namespace lumatel::TiledContainer
