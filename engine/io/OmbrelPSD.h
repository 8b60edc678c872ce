// PSD files of the sibling painting product's document: a flat stack of raster layers written
// as one record each (no groups, masks, fill opacity or private block, the alpha lock in the
// flags), or the merged picture alone; and any 8-bit RGB PSD file read back as such a stack,
// groups flattened into one list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/io/ByteSink.h"
#include "engine/io/PlaneBudget.h"
#include "engine/paint/OmbrelDocument.h"

namespace lumatel::PSDFile {

// Flags of a sibling layer record.
inline constexpr std::uint8_t kAlphaLockedFlag = 0x01;
inline constexpr std::uint8_t kHiddenFlag = 0x02;

// Layered: one record per layer, bottom first, each with channels -1, 0, 1, 2 over its content
// bounds, then the merged picture. Flat: an empty layer and mask section and the merged
// picture. Opacity is written clamped into 0...1. Throws ExportError::cannotEncode("PSD"),
// before anything reaches the sink, for a document the format cannot hold: a side beyond
// 30,000, more than 32,767 layers, or a section of 2^32 bytes or more.
void write(const OmbrelDocument& document, bool layered, ByteSink& sink);
std::vector<std::uint8_t> write(const OmbrelDocument& document, bool layered);

// A new document with one layer per record that is not a group or divider (file order, bottom
// first), fresh ids, the topmost layer active; a file without such records opens as one layer
// "Background" of its merged picture. Throws BEReader::Short for data that ends early,
// OmbrelFileError (not a PSD document or a version-2 one, a side outside 1...30,000, a record
// without its blend signature, a merged picture of fewer than three channels), PSDError (another
// depth or colour mode, ZIP-compressed channels) and PlaneBudgetError.
std::shared_ptr<OmbrelDocument> read(std::vector<std::uint8_t> data);
std::shared_ptr<OmbrelDocument> read(std::vector<std::uint8_t> data, PlaneBudget& budget);

}  // namespace lumatel::PSDFile
