// The merged picture of a PSD file read on its own, as the picture decoders would read it:
// the layer section is stepped over unread, so a file whose layers cannot be read (ZIP-packed
// channels, a damaged record) still opens as its picture.
#pragma once

#include <cstdint>
#include <span>

#include "engine/io/ImageImport.h"

namespace lumatel::PSDFile {

// True when the bytes begin with "8BPS".
bool hasSignature(std::span<const std::uint8_t> data);

// The merged picture, colours premultiplied by its fourth channel (opaque with three), and the
// file's dpi (72 without a resolution). Throws what the PSD readers throw for the header and the
// picture: BEReader::Short, OmbrelFileError (not a PSD document, too large, fewer than three
// channels), PSDError (depth, colour mode, ZIP-compressed picture) and PlaneBudgetError.
ImportedPicture readMergedPicture(std::span<const std::uint8_t> data);

}  // namespace lumatel::PSDFile
