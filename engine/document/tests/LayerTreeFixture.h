// Small layer trees for the tree tests: layers named after letters, and a tree's shape written
// out by name ("A G(B C) D", bottom first, a group's children in brackets).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/document/LumatelDocument.h"

namespace lumatel {

inline LumatelLayer namedLayer(const std::string& name,
                               LumatelLayerKind kind = LumatelLayerKind::pixel) {
  return LumatelLayer(Uuid::random(), name, kind);
}

template <class... Layers>
std::vector<LumatelLayer> layersOf(Layers... layers) {
  std::vector<LumatelLayer> out;
  (out.push_back(std::move(layers)), ...);
  return out;
}

inline LumatelLayer groupOf(const std::string& name, std::vector<LumatelLayer> children) {
  LumatelLayer group = namedLayer(name, LumatelLayerKind::group);
  group.children = std::move(children);
  return group;
}

inline std::string shapeOf(const std::vector<LumatelLayer>& layers) {
  std::string out;
  for (const LumatelLayer& layer : layers) {
    if (!out.empty()) out += ' ';
    out += layer.name;
    if (layer.isGroup()) out += '(' + shapeOf(layer.children) + ')';
  }
  return out;
}

// The ids of the tree by name; a name that occurs twice keeps its first (lowest) layer.
inline void collectIDsByName(const std::vector<LumatelLayer>& layers,
                             std::map<std::string, Uuid>& ids) {
  for (const LumatelLayer& layer : layers) {
    ids.emplace(layer.name, layer.id);
    collectIDsByName(layer.children, ids);
  }
}

// A document of 300 x 300 pixels (four tiles) holding the tree, with the named layer active;
// its history starts with the tree.
struct TreeDocument {
  LumatelDocument document{300, 300};
  std::map<std::string, Uuid> ids;

  TreeDocument(std::vector<LumatelLayer> layers, const std::string& active) {
    document.setLayers(std::move(layers));
    collectIDsByName(document.layers(), ids);
    document.setActiveID(active.empty() ? std::nullopt : std::optional<Uuid>(ids.at(active)));
    document.resetHistory();
    document.takeDirtyTiles();
  }

  const Uuid& id(const std::string& name) const { return ids.at(name); }

  // The name of the active layer; "" for none, "?" for an id no layer has.
  std::string activeName() const {
    if (!document.activeID()) return "";
    const std::optional<LumatelLayer> active = document.activeLayer();
    return active ? active->name : "?";
  }
};

}  // namespace lumatel
