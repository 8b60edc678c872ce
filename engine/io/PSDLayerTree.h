// Turning the parsed layer records of a layered PSD file into the layer tree of a document:
// groups rebuilt from the section records, and each record made into one layer with what its
// private block restores. The rasters are left for the caller to decode: a layer that wants
// pixels or a mask gets an empty raster and a request naming its record.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/core/TileGrid.h"
#include "engine/document/LumatelLayer.h"
#include "engine/io/PSDParser.h"
#include "platform/foundation/Uuid.h"

namespace lumatel::LumatelPSD {

// What of one record must still be decoded into the layer made from it.
struct RasterRequest {
  std::size_t record = 0;
  bool pixels = false;  // the colour planes into `pixels`
  bool mask = false;    // plane -2 into `mask`
};

struct LayerTree {
  std::vector<LumatelLayer> layers;  // the top level, bottom first
  // One per layer made, in the order they were made: file order, which is the tree's order with
  // each group after its children.
  std::vector<RasterRequest> requests;
};

// One record as one layer (the kind given, or the private block's, repaired when its
// specification is missing), with empty rasters where it will have pixels or a mask. An id
// from a private block that `usedIDs` already holds is replaced by a fresh one; the id taken
// is added.
LumatelLayer build(const PSDFile::LayerRecord& record, std::optional<LumatelLayerKind> kindOverride,
                   const TileGrid& grid, std::unordered_set<Uuid>& usedIDs, RasterRequest& request);

// The records in file order made into the top-level list. A divider opens a level and the
// folder record after it closes the level as a group; a folder record without an open level
// is an empty group, and levels no folder record closes pass their layers to the level around
// them. A divider that would nest deeper than kMaxLayerDepth opens no level, and the folder
// record that closes it makes no group.
LayerTree assembleLayerTree(std::span<const PSDFile::LayerRecord> records, const TileGrid& grid);

}  // namespace lumatel::LumatelPSD
