// Opening a file of any kind the program reads as a layered document, chosen by its first
// bytes alone, never its name: a native document, a PSD file, a document of the sibling
// painting product, or any picture the decoders read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/io/PlaneBudget.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel::LumatelImport {

// The readers are tried in this order, and the first that takes the bytes decides: the native
// signature with version 1 (LumatelFile::decode), "8BPS" (LumatelPSD::read), a sibling document
// whose header and manifest read (OmbrelFile::decode, converted below), a picture (one layer
// "Background" at its resolution). Once a reader is chosen its error is final and nothing falls
// back. ExportError::tooLarge for a picture over the largest side, ExportError::cannotRead when
// no reader takes the bytes. No partial document is ever returned.
std::shared_ptr<LumatelDocument> document(std::vector<std::uint8_t> data);
std::shared_ptr<LumatelDocument> document(std::vector<std::uint8_t> data, PlaneBudget& budget);
// The same over bytes the caller keeps; nothing is copied.
std::shared_ptr<LumatelDocument> document(std::span<const std::uint8_t> data);
// The file at the path, mapped, within the default budget: the native and PSD readers hold only
// what they are decoding, and a native document's tiles keep their stored parts in the file
// (LumatelFile::decode). ExportError::cannotRead also for a file that cannot be opened or mapped
// and for a folder.
std::shared_ptr<LumatelDocument> document(const std::filesystem::path& file);

// The sibling document as a layered one: each layer a pixel layer with its id, name, opacity,
// blend mode, visibility, lock and clipping and its tiles (shared, not copied), fill opacity 1,
// no mask; the alpha lock has no counterpart and is dropped. The top layer is active. A layer
// whose id an earlier one already has gets a fresh id, since the layered document tells its
// layers apart by id.
std::shared_ptr<LumatelDocument> converted(const OmbrelDocument& document);

}  // namespace lumatel::LumatelImport
