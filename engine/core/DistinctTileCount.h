// How many distinct tile objects a changing collection of tile lists holds: one reference
// count per tile, updated as lists come and go, so that adding or removing a list costs what
// that list holds rather than a walk of every list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "engine/core/Tile.h"

namespace lumatel {

class DistinctTileCount {
 public:
  // Counts the present tiles of the list; a tile held twice counts once. A list must not
  // change between being added and being removed, and its tiles must stay alive meanwhile.
  void add(std::span<const TilePtr> tiles);
  // Takes back what add() counted for the same list; tiles that were never added are ignored.
  void remove(std::span<const TilePtr> tiles);
  void clear() { references_.clear(); }

  std::size_t count() const { return references_.size(); }
  // The pixel memory of the distinct tiles.
  std::int64_t bytes() const {
    return static_cast<std::int64_t>(references_.size()) * static_cast<std::int64_t>(kTileBytes);
  }

 private:
  // Keyed by address: a counted tile stays alive for as long as a counted list holds it.
  std::unordered_map<const Tile*, std::uint32_t> references_;
};

}  // namespace lumatel
