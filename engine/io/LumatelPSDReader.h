// Opening a layered PSD file as a document: 8-bit RGB files of version 1, layered or flat. The
// layers come back as a tree with groups, masks, clipping, blend modes, opacity, fill opacity and
// Unicode names; layers this program wrote come back with their ids and editable kinds through
// their private blocks. A file without layers opens as one layer from its merged picture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/io/InputBytes.h"
#include "engine/io/PlaneBudget.h"

namespace lumatel::LumatelPSD {

// A new document with a history of one step "Open"; its active layer is the topmost top-level
// one. The bytes are moved into the reader, never copied. Throws, with nothing of the file
// kept: BEReader::Short for data that ends early; LumatelFileError (not a PSD document or a
// version-2 one, a side outside 1...30,000); PSDFile::PSDError for another depth or colour
// mode and for ZIP-compressed channels, and PSDError::damaged for a record without its blend
// signature ("layer record") or a merged picture of fewer than three channels ("channels");
// PlaneBudgetError when the tiles the file makes pass the budget. Of several failures in the
// channel data the first in the file is reported.
std::shared_ptr<LumatelDocument> read(std::vector<std::uint8_t> data);
std::shared_ptr<LumatelDocument> read(std::vector<std::uint8_t> data, PlaneBudget& budget);
// The same over a mapped file: only the records and the rows being decoded are resident, each
// band of rows released once its tiles are made.
std::shared_ptr<LumatelDocument> read(std::shared_ptr<const InputBytes> data, PlaneBudget& budget);

}  // namespace lumatel::LumatelPSD
