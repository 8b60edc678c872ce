// Opening a file of any kind the sibling document reads.
#include "engine/io/ExportError.h"
#include "engine/io/ImageImport.h"
#include "engine/io/OmbrelFile.h"
#include "engine/io/OmbrelPSD.h"
#include "engine/io/OmbrelPictures.h"
#include "engine/io/PSDMergedPicture.h"

namespace lumatel::ImageImport {

// The budget made here lasts for this one call; a caller that wants to use one budget across
// several files passes its own to the other overload.
std::shared_ptr<OmbrelDocument> document(std::span<const std::uint8_t> data,
                                         std::string_view fileExtension) {
  PlaneBudget budget;
  return document(data, fileExtension, budget);
}

std::shared_ptr<OmbrelDocument> document(std::span<const std::uint8_t> data,
                                         std::string_view /*fileExtension*/, PlaneBudget& budget) {
  if (OmbrelFile::info(data)) return OmbrelFile::decode(data, budget);
  if (PSDFile::hasSignature(data)) {
    // Only a LumatelError leads on to the merged picture. Anything else, such as std::bad_alloc,
    // leaves this function.
    try {
      return PSDFile::read(std::vector<std::uint8_t>(data.begin(), data.end()), budget);
    } catch (const LumatelError&) {
      // A PSD file the layer reader refuses may still open as its merged picture.
    }
  }
  // Reached by bytes without a PSD signature and by PSD files refused above.
  std::optional<ImportedPicture> picture = decode(data);
  if (!picture) throw ExportError::cannotRead();
  const RGBABuffer& buffer = picture->buffer;
  // The grid, the layer and the document take their size from the same buffer, so the layer covers
  // exactly the canvas.
  const TileGrid grid(buffer.width(), buffer.height());
  auto layer = std::make_shared<Layer>("Background", grid);
  layer->load(buffer);
  std::vector<LayerPtr> layers;
  layers.push_back(std::move(layer));
  return std::make_shared<OmbrelDocument>(buffer.width(), buffer.height(), picture->dpi,
                                          std::move(layers), 0);
}

}  // namespace lumatel::ImageImport
