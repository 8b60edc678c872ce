// The picture the canvas benchmarks show: 6000 x 4000, ten photo-like pixel layers (an opaque
// bottom one, then layers blended in multiply, screen, overlay or soft light, some at partial
// opacity), with its composite as one image for the bare-draw references.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel::bench {

struct CanvasPicture {
  std::shared_ptr<LumatelDocument> document;
  QImage composite;  // the bare draw's source
};

inline QImage compositeOf(const LumatelDocument& document) {
  return toQImage(*LumatelRenderer::flatten(document).makeCGImage())
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The opaque picture, or the same layers with the opaque bottom one hidden, so that the
// checkerboard shows through everywhere (the layers' tiles are shared, not copied).
inline const CanvasPicture& canvasPicture(bool translucent = false) {
  static const CanvasPicture opaque = [] {
    ensureApplication();
    const RGBABuffer photo = photoLikePicture();
    auto document = std::make_shared<LumatelDocument>(photo, 300, "Photo");
    struct Look {
      BlendMode mode;
      double opacity;
    };
    const Look looks[] = {
        {BlendMode::multiply, 1},  {BlendMode::normal, 0.6}, {BlendMode::screen, 0.8},
        {BlendMode::normal, 1},    {BlendMode::overlay, 1},  {BlendMode::normal, 0.45},
        {BlendMode::softLight, 1}, {BlendMode::normal, 1},   {BlendMode::normal, 0.7}};
    int l = 1;
    for (const Look& look : looks) {
      LumatelLayer layer = LumatelLayer::pixelLayer("Layer " + std::to_string(l), document->grid());
      layer.pixels = semiTransparentLayer(photo, l);
      layer.blendMode = look.mode;
      layer.opacity = look.opacity;
      document->layers().push_back(std::move(layer));
      ++l;
    }
    QImage composite = compositeOf(*document);
    return CanvasPicture{std::move(document), std::move(composite)};
  }();
  if (!translucent) return opaque;
  static const CanvasPicture seeThrough = [] {
    const LumatelDocument& source = *opaque.document;
    std::vector<LumatelLayer> layers = source.layers();
    layers.front().isVisible = false;
    auto document = std::make_shared<LumatelDocument>(source.width(), source.height(), 300,
                                                      std::move(layers), std::nullopt);
    QImage composite = compositeOf(*document);
    return CanvasPicture{std::move(document), std::move(composite)};
  }();
  return seeThrough;
}

}  // namespace lumatel::bench
