// Picture export and import of the sibling painting product's document: PNG, JPEG, TIFF and
// layered or flat PSD files out; its own document files, PSD files and any picture the decoders
// read in. The format read is told by the bytes alone.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/OmbrelColor.h"
#include "engine/io/ExportFormat.h"
#include "engine/io/PlaneBudget.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel {

namespace ImageExport {

// The bytes of the document in the format: the PSD forms exactly as PSDFile::write gives them;
// the pictures flattened at the canvas size and recording the document's dpi, JPEG over the
// opaque background colour at the quality held to 0.05...1, TIFF with LZW. Quality and
// background play no part but for JPEG. Throws ExportError::cannotEncode with the format's
// display name when the picture cannot be encoded, and with "PSD" for a document the PSD
// format cannot hold.
std::vector<std::uint8_t> data(const OmbrelDocument& document, ExportFormat format,
                               double jpegQuality, const OmbrelColor& jpegBackground);

}  // namespace ImageExport

namespace ImageImport {

// A new document from the bytes of a file, whatever its extension says: a sibling document
// file whose manifest reads (its reader's OmbrelFileError is final), a PSD file the sibling PSD
// reader opens, or else any picture the decoders read (a PSD file as its merged picture) as one
// layer "Background". Throws ExportError::cannotRead when none of them opens the bytes.
std::shared_ptr<OmbrelDocument> document(std::span<const std::uint8_t> data,
                                         std::string_view fileExtension);
std::shared_ptr<OmbrelDocument> document(std::span<const std::uint8_t> data,
                                         std::string_view fileExtension, PlaneBudget& budget);

}  // namespace ImageImport

}  // namespace lumatel
