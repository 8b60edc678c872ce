/*
 * Turns a layer into a content key and keeps the two row pictures made for that key. A row first
 * takes thumbnailKey, then asks layerImage or maskImage with it, and both go through made, which
 * calls the installed source only when the key differs from the one held. The source is one object
 * shared by the whole process, which ScopedThumbnailSource swaps for its lifetime.
 */
#include "app/panels/LayerThumbnails.h"

#include "engine/core/OmbrelEngine.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {
namespace {

ThumbnailSource& installed() {
  static ThumbnailSource source{
      [](const LumatelLayer& layer, const LumatelDocument& document, int side) {
        return LumatelRenderer::thumbnail(layer, document, side);
      },
      [](const LumatelLayer& layer, const LumatelDocument& document, int side) {
        return LumatelRenderer::maskThumbnail(layer, document, side);
      }};
  return source;
}

// Hashes the raw bytes of the value, so use it only for types without padding: padding bytes could
// differ between equal values and change the key.
template <class T>
std::uint64_t mixed(std::uint64_t hash, const T& value) {
  return OmbrelEngine::fnvAppend(hash, &value, sizeof value);
}

// The presence flag goes in first, so a layer without a mask and one with an empty tile set get
// different input. Tiles count by address, not by their pixels, which keeps the key cheap.
std::uint64_t mixedTiles(std::uint64_t hash, const std::optional<TileSet>& set) {
  hash = mixed(hash, set.has_value());
  if (!set) return hash;
  for (const TilePtr& tile : set->tiles()) hash = mixed(hash, tile.get());
  return hash;
}

// The length goes in ahead of the characters, marking where the text ends in the hashed bytes.
std::uint64_t mixedText(std::uint64_t hash, const std::string& text) {
  return OmbrelEngine::fnvAppend(mixed(hash, text.size()), text.data(), text.size());
}

}  // namespace

const ThumbnailSource& ThumbnailSource::current() { return installed(); }

// Nested scopes must end in reverse order, since each puts back the source it found.
ScopedThumbnailSource::ScopedThumbnailSource(ThumbnailSource source)
    : previous_(std::exchange(installed(), std::move(source))) {}

ScopedThumbnailSource::~ScopedThumbnailSource() { installed() = std::move(previous_); }

std::uint64_t thumbnailKey(const LumatelLayer& layer, const LumatelDocument& document) {
  std::uint64_t hash = OmbrelEngine::fnv(layer.id.bytes().data(), layer.id.bytes().size());
  hash = mixed(hash, layer.versionStamp);
  hash = mixed(hash, document.width());
  hash = mixed(hash, document.height());
  hash = mixedTiles(hash, layer.pixels);
  hash = mixedTiles(hash, layer.mask);
  // Generated content changes with its settings, which edits change without a version bump.
  switch (layer.kind) {
    case LumatelLayerKind::text:
      hash = mixedText(hash, LumatelRenderer::specKey(layer.text));
      break;
    case LumatelLayerKind::fill:
      hash = mixedText(hash, LumatelRenderer::specKey(layer.fill));
      break;
    case LumatelLayerKind::shape:
      hash = mixedText(hash, LumatelRenderer::specKey(layer.shape));
      break;
    default:
      break;
  }
  return hash;
}

const QImage& LayerThumbnails::layerImage(const LumatelLayer& layer,
                                          const LumatelDocument& document, std::uint64_t key) {
  return made(layer_, ThumbnailSource::current().layer, kLayerSide, layer, document, key);
}

const QImage& LayerThumbnails::maskImage(const LumatelLayer& layer, const LumatelDocument& document,
                                         std::uint64_t key) {
  return made(mask_, ThumbnailSource::current().mask, kMaskSide, layer, document, key);
}

const QImage& LayerThumbnails::made(Cached& cached, const ThumbnailSource::Make& make, int side,
                                    const LumatelLayer& layer, const LumatelDocument& document,
                                    std::uint64_t key) {
  if (cached.key != key) {
    const std::optional<Image> image = make(layer, document, side);
    // A source that gives nothing leaves a null picture stored under the key, so the failed
    // attempt is not repeated until the key changes.
    cached.image = image ? toQImage(*image) : QImage();
    cached.key = key;
  }
  return cached.image;
}

}  // namespace lumatel
