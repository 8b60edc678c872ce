// The pictures of a layer row: the layer's content and its mask, made by the renderer when the
// row is painted and kept while the layer's content key stays the same. Adjustment and group
// rows show a symbol and never ask for one.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"
#include "platform/graphics/Image.h"

namespace lumatel {

// Where the rows get their pictures: the renderer's thumbnail calls. Tests put a counting one
// in its place for the life of a ScopedThumbnailSource.
struct ThumbnailSource {
  using Make =
      std::function<std::optional<Image>(const LumatelLayer&, const LumatelDocument&, int)>;
  Make layer;
  Make mask;

  static const ThumbnailSource& current();
};

class ScopedThumbnailSource {
 public:
  explicit ScopedThumbnailSource(ThumbnailSource source);
  ~ScopedThumbnailSource();
  ScopedThumbnailSource(const ScopedThumbnailSource&) = delete;
  ScopedThumbnailSource& operator=(const ScopedThumbnailSource&) = delete;

 private:
  ThumbnailSource previous_;
};

// What a layer's pictures depend on: its id, the stamp of its last version bump, the identity
// of every tile of its pixels and mask (a written tile is a new one once the history holds the
// old), whether it has a mask, the settings of generated content and the canvas size. Opacity,
// blend mode, visibility and the name are left out: changing them keeps the pictures.
std::uint64_t thumbnailKey(const LumatelLayer& layer, const LumatelDocument& document);

// The two pictures of one row, remade only when they are asked for with a key they were not
// made for.
class LayerThumbnails {
 public:
  static constexpr int kLayerSide = 34;
  static constexpr int kMaskSide = 30;

  // The layer's picture (null when the renderer gives none).
  const QImage& layerImage(const LumatelLayer& layer, const LumatelDocument& document,
                           std::uint64_t key);
  // The mask's picture (null when none can be made).
  const QImage& maskImage(const LumatelLayer& layer, const LumatelDocument& document,
                          std::uint64_t key);

 private:
  struct Cached {
    std::optional<std::uint64_t> key;
    QImage image;
  };
  static const QImage& made(Cached& cached, const ThumbnailSource::Make& make, int side,
                            const LumatelLayer& layer, const LumatelDocument& document,
                            std::uint64_t key);

  Cached layer_;
  Cached mask_;
};

}  // namespace lumatel
