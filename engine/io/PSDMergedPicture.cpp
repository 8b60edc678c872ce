/*
 * Checks for the PSD signature and decodes the flattened picture through tiles into one buffer,
 * starting at the offset that the header parse computes past the layers.
 */
#include "engine/io/PSDMergedPicture.h"

#include <algorithm>

#include "engine/io/BEReader.h"
#include "engine/io/PSDParser.h"
#include "engine/io/PSDRasterDecode.h"

namespace lumatel::PSDFile {

bool hasSignature(std::span<const std::uint8_t> data) {
  constexpr std::uint8_t kSignature[] = {'8', 'B', 'P', 'S'};
  return data.size() >= 4 && std::equal(data.begin(), data.begin() + 4, kSignature);
}

ImportedPicture readMergedPicture(std::span<const std::uint8_t> data) {
  BEReader reader(InputBytes::borrowed(data));
  // The sibling dialect makes header and channel-count failures surface as OmbrelFileError.
  const ParsedFile file = parseHeader(reader, Dialect::sibling);
  const TileGrid grid(file.width, file.height);
  PlaneBudget budget;
  const TileSet pixels = decodeMergedPicture(reader, file, grid, budget);
  return ImportedPicture{pixels.toBuffer(), file.dpi};
}

}  // namespace lumatel::PSDFile
