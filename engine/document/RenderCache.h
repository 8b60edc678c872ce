// The per-document cache of generated rasters: for each layer id, the last content raster of a
// text, fill or shape layer and the last effect raster, each with the key it was built for.
// Plans of one document may be built on several threads at once, so one lock guards both maps;
// it is held only to look up and to store, never while a raster is built.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/TileSet.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class RenderCache {
 public:
  // A cached raster, shared by every plan that received it. Its tiles are frozen when stored,
  // so code that takes one over as its own pixels copies each tile before writing it.
  using Raster = std::shared_ptr<const TileSet>;

  RenderCache() = default;
  RenderCache(const RenderCache&) = delete;
  RenderCache& operator=(const RenderCache&) = delete;

  // The content raster stored for the id when it was built for this key; otherwise make()'s
  // TileSet, stored under the id and key (replacing any older entry) and returned.
  template <class Make>
  Raster raster(const Uuid& id, const std::string& key, Make&& make) {
    if (std::optional<Raster> hit = find(rasters_, id, key)) return *hit;
    Raster built = std::make_shared<const TileSet>(make());
    store(rasters_, id, key, built);
    return built;
  }

  // The effect raster stored for the id when it was built for this key; otherwise make()'s
  // optional TileSet, stored and returned. Nothing to draw (a null raster) is remembered like
  // a raster. Two threads that miss at once both build, and the later store wins.
  template <class Make>
  Raster effect(const Uuid& id, const std::string& key, Make&& make) {
    if (std::optional<Raster> hit = find(effects_, id, key)) return *hit;
    std::optional<TileSet> set = make();
    Raster built = set ? std::make_shared<const TileSet>(std::move(*set)) : nullptr;
    store(effects_, id, key, built);
    return built;
  }

  // Empties both maps.
  void clear();
  // Drops the entries of every layer id that is not live. Entries of deleted layers would
  // otherwise hold their rasters (a fill of a large canvas is about 100 MB) until the document
  // is released.
  void prune(const std::unordered_set<Uuid>& live);

  std::size_t rasterCount() const;
  std::size_t effectCount() const;

 private:
  struct Entry {
    std::string key;
    Raster set;  // null only in the effect map, for "nothing to draw"
  };
  using Map = std::unordered_map<Uuid, Entry>;

  // The stored raster when the id's entry has the key; nothing on a miss.
  std::optional<Raster> find(const Map& map, const Uuid& id, const std::string& key) const;
  void store(Map& map, const Uuid& id, const std::string& key, const Raster& set);

  mutable std::mutex lock_;
  Map rasters_;
  Map effects_;
};

}  // namespace lumatel
