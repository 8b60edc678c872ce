// Rendering part of one tile of a plan: what the whole-picture services share with
// renderTile. Internal to the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/document/PlanNode.h"

namespace lumatel::tilerender {

// Rows firstRow ..< firstRow + rows of the tile (256 pixels each) written to rows of `out` that
// lie `stride` bytes apart, as renderTile writes them.
void renderRows(std::span<const PlanNode> plan, int index, int firstRow, int rows,
                std::uint8_t* out, std::size_t stride);

}  // namespace lumatel::tilerender
