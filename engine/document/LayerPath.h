// Addresses in a layer tree: an index path (into the document's list, then into children at
// each level) and the container of a layer (the path of the list that holds it and its index).
#pragma once

#include <vector>

namespace lumatel {

// The empty path names the document's own list; it addresses no layer.
using IndexPath = std::vector<int>;

struct LayerContainer {
  IndexPath parent;
  int index = 0;

  friend bool operator==(const LayerContainer&, const LayerContainer&) = default;
};

}  // namespace lumatel
