/*
 * Picks a reader from the first bytes of the input and returns a layered document. The public
 * overloads differ in where the bytes come from (owned, borrowed or mapped) and in whether the
 * caller supplies the budget; they all end in read, which tests the formats in turn. A sibling
 * document is first decoded in its own form and then rebuilt by converted.
 */
#include "engine/io/LumatelImport.h"

#include <unordered_set>

#include "engine/io/ExportError.h"
#include "engine/io/ImageImport.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/OmbrelFile.h"
#include "engine/io/PSDMergedPicture.h"

namespace lumatel::LumatelImport {

namespace {

// The readers in their order.
std::shared_ptr<LumatelDocument> read(const std::shared_ptr<const InputBytes>& input,
                                      PlaneBudget& budget) {
  // A view into the input, which the caller's shared pointer keeps alive for the whole call.
  const std::span<const std::uint8_t> data = input->bytes();
  if (LumatelFile::isLumatelFile(data)) return LumatelFile::decode(*input, budget);
  if (PSDFile::hasSignature(data)) return LumatelPSD::read(input, budget);
  if (OmbrelFile::info(data)) return converted(*OmbrelFile::decode(data, budget));
  // Reached when no signature matched, so this decoder's error is the one reported for unknown
  // bytes. It takes no budget.
  const ImportedPicture picture = ImageImport::decodeOrThrow(data);
  return std::make_shared<LumatelDocument>(picture.buffer, picture.dpi, "Background");
}

}  // namespace

std::shared_ptr<LumatelDocument> document(std::vector<std::uint8_t> data) {
  PlaneBudget budget;
  return document(std::move(data), budget);
}

std::shared_ptr<LumatelDocument> document(std::vector<std::uint8_t> data, PlaneBudget& budget) {
  return read(InputBytes::held(std::move(data)), budget);
}

std::shared_ptr<LumatelDocument> document(std::span<const std::uint8_t> data) {
  PlaneBudget budget;
  return read(InputBytes::borrowed(data), budget);
}

std::shared_ptr<LumatelDocument> document(const std::filesystem::path& file) {
  std::shared_ptr<const InputBytes> input;
  // Only opening and mapping are translated to cannotRead; errors from the readers below pass
  // through as they are.
  try {
    input = InputBytes::mapped(OpenFile::open(file));
  } catch (const FileReadError&) {
    throw ExportError::cannotRead();
  }
  PlaneBudget budget;
  return read(input, budget);
}

std::shared_ptr<LumatelDocument> converted(const OmbrelDocument& document) {
  std::vector<LumatelLayer> layers;
  layers.reserve(document.layers().size());
  std::unordered_set<Uuid> seen;
  for (const LayerPtr& source : document.layers()) {
    // The first layer with an id keeps it: for ids A, B, A the third layer draws random ones until
    // one is unused.
    Uuid id = source->id();
    while (!seen.insert(id).second) id = Uuid::random();
    LumatelLayer layer(id, source->name, LumatelLayerKind::pixel);
    layer.opacity = source->opacity;
    layer.blendMode = source->blendMode;
    layer.isVisible = source->isVisible;
    layer.isLocked = source->isLocked;
    layer.isClipping = source->isClipping;
    layer.pixels = TileSet(document.grid(), source->tiles());
    layers.push_back(std::move(layer));
  }
  std::optional<Uuid> active;
  // Layers run from bottom to top, so the last is the top one; a document without layers gets no
  // active id.
  if (!layers.empty()) active = layers.back().id;
  return std::make_shared<LumatelDocument>(document.width(), document.height(), document.dpi(),
                                           std::move(layers), active);
}

}  // namespace lumatel::LumatelImport
