/*
 * Both functions end in LumatelRenderer::flatten: one first plans the given layers with the cache,
 * the other hands over the document and converts the picture to an image.
 */
#include "engine/document/DocumentComposite.h"

#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel {

RGBABuffer compositeLayers(std::span<const LumatelLayer> layers, const TileGrid& grid,
                           RenderCache& cache) {
  return LumatelRenderer::flatten(LumatelRenderer::plan(layers, grid, cache), grid);
}

std::optional<Image> LumatelDocument::flattenedImage() const {
  return LumatelRenderer::flatten(*this).makeCGImage();
}

}  // namespace lumatel
