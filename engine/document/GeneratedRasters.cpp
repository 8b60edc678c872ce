#include "engine/document/GeneratedRasters.h"

namespace lumatel::generated {

// Text, shapes and fills are drawn by their own renderer, which has not joined this one yet:
// until then their layers draw nothing.
TileSet content(const LumatelLayer&, const TileGrid& grid) { return TileSet(grid); }

// Likewise the layer effects.
std::optional<TileSet> effects(const TileSet&, const EffectsSpec&) { return std::nullopt; }

}  // namespace lumatel::generated
