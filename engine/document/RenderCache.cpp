#include "engine/document/RenderCache.h"

#include <utility>
#include <vector>

namespace lumatel {
namespace {

// Moves the entries of ids that are not live out of the map, so that their rasters are
// released after the lock is.
template <class Map, class Entries>
void takeUnless(Map& map, const std::unordered_set<Uuid>& live, Entries& taken) {
  for (auto it = map.begin(); it != map.end();) {
    if (live.contains(it->first)) {
      ++it;
    } else {
      taken.push_back(std::move(it->second));
      it = map.erase(it);
    }
  }
}

}  // namespace

std::optional<RenderCache::Raster> RenderCache::find(const Map& map, const Uuid& id,
                                                     const std::string& key) const {
  std::lock_guard guard(lock_);
  const auto found = map.find(id);
  if (found == map.end() || found->second.key != key) return std::nullopt;
  return found->second.set;
}

void RenderCache::store(Map& map, const Uuid& id, const std::string& key, const Raster& set) {
  if (set) set->freeze();
  Entry replaced{key, set};
  std::lock_guard guard(lock_);
  // The older entry's raster is released once the lock is.
  std::swap(map[id], replaced);
}

void RenderCache::clear() {
  Map rasters, effects;
  std::lock_guard guard(lock_);
  rasters_.swap(rasters);
  effects_.swap(effects);
}

void RenderCache::prune(const std::unordered_set<Uuid>& live) {
  std::vector<Entry> taken;
  std::lock_guard guard(lock_);
  takeUnless(rasters_, live, taken);
  takeUnless(effects_, live, taken);
}

std::size_t RenderCache::rasterCount() const {
  std::lock_guard guard(lock_);
  return rasters_.size();
}

std::size_t RenderCache::effectCount() const {
  std::lock_guard guard(lock_);
  return effects_.size();
}

}  // namespace lumatel
