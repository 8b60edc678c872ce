// Writing a layered document as a layered PSD file: 8-bit RGB, one record per layer with a
// section divider and a folder record for every group, layer masks, clipping, blend modes,
// opacity and fill opacity, Unicode names, the private block that keeps each layer's own
// settings, PackBits channels, and the merged picture of the whole document.
//
// Text, fill and shape layers are stored as the pixels of their rendered content (their
// effects only in the merged picture and the private block); adjustment layers carry no pixels.
// The channels of all layers are packed first, in parallel bands of rows, and then handed to
// the sink with the records without being joined; the merged picture is made and packed after
// them, so the memory a write needs stays near the size of the file.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelLayer.h"
#include "engine/io/ByteSink.h"
#include "engine/io/PSDFileLayout.h"

namespace lumatel::LumatelPSD {

// One entry of the record list, in file order (bottom first).
struct Rec {
  enum class Kind {
    layer,     // a layer of any kind but group
    groupEnd,  // a group's folder record, after its children; it carries the group's settings
    divider,   // the bounding section divider before (below) a group's children
  };
  Kind kind = Kind::layer;
  const LumatelLayer* layer = nullptr;  // none for a divider
};

// Appends the records of the layers, taken bottom first: a group gives a divider, its
// children's records, then its own record; every other layer one record.
void walk(std::span<const LumatelLayer> layers, std::vector<Rec>& records);

// Each id with an empty channel (raw compression, no pixel bytes).
std::vector<PSDFile::ChannelData> emptyChannels(std::initializer_list<std::int16_t> ids);

// The data of one channel packed with PackBits, as the file stores it: 00 01, the packed byte
// count of every row (top row first), then the packed rows. The writer packs the same bytes
// straight from the layers' tiles.
std::vector<std::uint8_t> rleChannel(std::span<const std::uint8_t> plane, std::int64_t w,
                                     std::int64_t h);

// Writes the document to the sink. Throws ExportError::cannotEncode("PSD") before anything
// reaches the sink when the document does not fit the format: a canvas side beyond 30,000,
// more than 32,767 records, or a section or channel of 2^32 bytes or more. The document must
// not be edited while it runs; render-cache entries may be added.
void write(const LumatelDocument& document, ByteSink& sink);
// The same into memory.
std::vector<std::uint8_t> write(const LumatelDocument& document);

}  // namespace lumatel::LumatelPSD
