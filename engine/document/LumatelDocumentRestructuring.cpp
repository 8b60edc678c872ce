// The operations that change the shape of the layer tree: grouping, ungrouping, duplicating,
// deleting and moving layers.
#include <algorithm>
#include <unordered_set>

#include "engine/document/LumatelDocument.h"

namespace lumatel {
namespace {

// Gives the whole subtree fresh ids. duplicate relies on this: a copy placed beside its source
// with the same ids would make lookups by id ambiguous.
void renewIDs(LumatelLayer& layer) {
  layer.id = Uuid::random();
  for (LumatelLayer& child : layer.children) renewIDs(child);
}

// True when `inner` addresses `outer` itself or a layer inside its subtree.
bool startsWith(const IndexPath& inner, const IndexPath& outer) {
  // The size test comes first because std::equal reads outer.size() entries of inner. With outer
  // {2, 0}, inner {2, 0, 1} passes, while {2, 1} and {2} fail.
  return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

}  // namespace

// Returns true only when it had to add a layer, so ungroup knows that its choice of active layer
// must be replaced.
bool LumatelDocument::keepTreeNonEmpty() {
  if (!layers_.empty()) return false;
  layers_.push_back(LumatelLayer::pixelLayer("Layer 1", grid_));
  return true;
}

std::optional<Uuid> LumatelDocument::group(const std::vector<Uuid>& ids,
                                           std::optional<std::string> name) {
  if (ids.empty()) return std::nullopt;
  // The first id decides which sibling list is grouped; listed ids that are not direct members of
  // that list stay where they are.
  const std::optional<LayerContainer> first = container(ids.front());
  if (!first) return std::nullopt;

  // Built before the loop moves layers out, so uniqueName runs while the tree is still whole.
  LumatelLayer made(Uuid::random(), name ? std::move(*name) : uniqueName("Group"),
                    LumatelLayerKind::group);
  const std::unordered_set<Uuid> listed(ids.begin(), ids.end());
  std::vector<LumatelLayer>& list = siblings(first->parent);
  std::vector<LumatelLayer> kept;
  std::optional<std::size_t> lowest;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (listed.contains(list[i].id)) {
      if (!lowest) lowest = i;
      made.children.push_back(std::move(list[i]));
    } else {
      kept.push_back(std::move(list[i]));
    }
  }
  const Uuid id = made.id;
  // Everything before the first listed layer is kept, so its old index still fits in kept. For A B
  // C D with B and D listed, lowest is 1 and kept is A C, which gives A, group(B D), C.
  const std::size_t at = std::min(*lowest, kept.size());
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
  list = std::move(kept);

  activeID_ = id;
  markAllDirty();
  return id;
}

void LumatelDocument::ungroup(const Uuid& id) {
  const std::optional<LayerContainer> found = container(id);
  if (!found) return;
  std::vector<LumatelLayer>& list = siblings(found->parent);
  const auto at = list.begin() + found->index;
  if (!at->isGroup()) return;

  // The children leave the group before erase destroys it. The last one becomes active, or none if
  // the group was empty.
  std::vector<LumatelLayer> children = std::move(at->children);
  activeID_ = children.empty() ? std::nullopt : std::optional<Uuid>(children.back().id);
  // erase returns the place after the group, so the children fill its gap in their own order: A,
  // G(x y), B becomes A, x, y, B.
  const auto next = list.erase(at);
  list.insert(next, std::make_move_iterator(children.begin()),
              std::make_move_iterator(children.end()));
  // Reached with true when an empty group was the only root layer.
  if (keepTreeNonEmpty()) activeID_ = layers_.back().id;
  markAllDirty();
}

std::optional<Uuid> LumatelDocument::duplicate(const Uuid& id) {
  const std::optional<LayerContainer> found = container(id);
  if (!found) return std::nullopt;
  std::vector<LumatelLayer>& list = siblings(found->parent);

  // Copied out first, since the insert below may reallocate the list that holds the source.
  LumatelLayer copy = list[static_cast<std::size_t>(found->index)];
  // The tiles are shared with the source, so both sides copy a tile before writing it.
  copy.freezeAll();
  renewIDs(copy);
  copy.name += " copy";
  const Uuid copyID = copy.id;
  list.insert(list.begin() + found->index + 1, std::move(copy));

  activeID_ = copyID;
  markAllDirty();
  return copyID;
}

void LumatelDocument::deleteLayer(const Uuid& id) {
  const std::optional<LayerContainer> found = container(id);
  if (!found) return;
  {
    std::vector<LumatelLayer>& list = siblings(found->parent);
    list.erase(list.begin() + found->index);
  }
  keepTreeNonEmpty();

  // The active id can also vanish because it lay inside the deleted subtree; an active layer
  // elsewhere stays active.
  if (!activeID_ || !path(*activeID_)) {
    // Looked up again because keepTreeNonEmpty may have added a root layer. An empty list here is
    // therefore a group that lost its last child, and the last root layer takes over.
    const std::vector<LumatelLayer>& list = siblings(found->parent);
    if (list.empty()) {
      activeID_ = layers_.back().id;
    } else {
      // Picks the layer just below the gap: deleting index 2 of 4 leaves 3, and min(3, 2) - 1 = 1.
      // Deleting index 0 gives -1, raised to 0, the new lowest layer.
      const int below = std::max(std::min(static_cast<int>(list.size()), found->index) - 1, 0);
      activeID_ = list[static_cast<std::size_t>(below)].id;
    }
  }
  markAllDirty();
}

void LumatelDocument::move(const Uuid& id, int steps) {
  const std::optional<LayerContainer> found = container(id);
  if (!found) return;
  std::vector<LumatelLayer>& list = siblings(found->parent);
  const std::int64_t from = found->index;
  // The sum is 64-bit, so a huge step count cannot overflow before it is clamped to the list's
  // ends.
  std::int64_t to =
      std::min<std::int64_t>(from + steps, static_cast<std::int64_t>(list.size()) - 1);
  if (to < 0) to = 0;
  const auto begin = list.begin();
  if (to > from) {
    // Rotating shifts only the layers between the two places. Moving B from 1 to 3 in A B C D
    // gives A C D B.
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
  } else if (to < from) {
    std::rotate(begin + to, begin + from, begin + from + 1);
  }
  markAllDirty();
}

void LumatelDocument::move(const Uuid& id, const std::optional<Uuid>& group) {
  const std::optional<IndexPath> from = path(id);
  if (!from || group == id) return;
  if (group) {
    // Checked before the layer leaves its place, so a wrong target cannot lose or hide it.
    const std::optional<IndexPath> target = path(*group);
    if (!target || !layer(*target).isGroup() || startsWith(*target, *from)) return;
  }

  const IndexPath parent(from->begin(), from->end() - 1);
  std::vector<LumatelLayer>& list = siblings(parent);
  const auto at = list.begin() + from->back();
  LumatelLayer moving = std::move(*at);
  list.erase(at);
  if (group) {
    // The group is found by id again because erasing the layer can shift paths: with the layer at
    // {0}, a group at {1} is now at {0}.
    update(*group, true,
           [&](LumatelLayer& target) { target.children.push_back(std::move(moving)); });
  } else {
    layers_.push_back(std::move(moving));
  }

  activeID_ = id;
  markAllDirty();
}

}  // namespace lumatel
