// A picture of every layer the layer and mask operations treat apart, open in a model: a pixel
// layer, a text layer with a mask, an adjustment layer, a group of two pixel layers (the lower
// one masked) and a locked layer on top. Layers are found by name, and the tree can be written
// out as one line that shows its shape and every flag the operations change.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/ModelTestSupport.h"

namespace lumatel {

struct LayerTreeFixture : ModelFixture {
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 200;
  static constexpr RGBA8 kRed{255, 0, 0, 255};
  static constexpr RGBA8 kBlue{0, 0, 255, 255};

  std::shared_ptr<LumatelDocument> document;
  DocSessionPtr session;
  // Every layer of the tree by name, and "?" for an id no layer has.
  std::map<std::string, Uuid> ids;

  // The tree made with the named layer active ("" for none, "?" for an id no layer has) and
  // recorded as the opening state, so an undo comes back to exactly this.
  explicit LayerTreeFixture(const std::string& active = "Locked") {
    const TileGrid grid(kWidth, kHeight);
    LumatelLayer photo = LumatelLayer::pixelLayer("Photo", grid);
    photo.pixels->fillAll(kRed);

    LumatelLayer title(Uuid::random(), "Title", LumatelLayerKind::text);
    title.text = TextSpec("Title");
    title.mask = TileSet(grid);
    hideLeftHalf(*title.mask);

    LumatelLayer levels(Uuid::random(), "Levels", LumatelLayerKind::adjustment);
    levels.adjustment = AdjustmentSpec(AdjustmentType::levels);

    LumatelLayer leafA = LumatelLayer::pixelLayer("Leaf A", grid);
    leafA.pixels->fillAll(kBlue);
    leafA.mask = TileSet(grid);
    hideLeftHalf(*leafA.mask);
    LumatelLayer leafB = LumatelLayer::pixelLayer("Leaf B", grid);
    leafB.pixels->setPixel(200, 20, kRed);
    LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
    group.children = {std::move(leafA), std::move(leafB)};

    LumatelLayer locked = LumatelLayer::pixelLayer("Locked", grid);
    locked.isLocked = true;

    std::vector<LumatelLayer> layers;
    layers.push_back(std::move(photo));
    layers.push_back(std::move(title));
    layers.push_back(std::move(levels));
    layers.push_back(std::move(group));
    layers.push_back(std::move(locked));
    for (const LumatelLayer& layer : layers) {
      ids.emplace(layer.name, layer.id);
      for (const LumatelLayer& child : layer.children) ids.emplace(child.name, child.id);
    }
    ids.emplace("?", Uuid::random());

    document =
        std::make_shared<LumatelDocument>(kWidth, kHeight, 72, std::move(layers), std::nullopt);
    document->setActiveID(idOf(active));
    document->setClock(clock.clock());
    document->resetHistory();
    session = std::make_shared<DocSession>(document, "Tree", std::nullopt);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
    canvas->take();
  }

  // The id of the named layer; none for "".
  std::optional<Uuid> idOf(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    return ids.at(name);
  }
  // The name of the active layer: "" for none, "?" for an id no layer has.
  std::string activeName() const {
    if (!document->activeID()) return "";
    const std::optional<LumatelLayer> layer = document->activeLayer();
    return layer ? layer->name : "?";
  }
  LumatelLayer layer(const std::string& name) const { return *document->layer(ids.at(name)); }

  std::vector<std::string> stepNames() const {
    std::vector<std::string> names;
    for (const auto& step : document->history()) names.push_back(step.name);
    return names;
  }

  // Bottom first: each layer's name, then in braces its kind unless pixel and its flags, then
  // a group's children in parentheses. For example "Photo Title{text,mask} Group{group}(A B)".
  static std::string describe(const std::vector<LumatelLayer>& layers) {
    std::string out;
    for (const LumatelLayer& layer : layers) {
      std::vector<std::string> tags;
      if (layer.kind != LumatelLayerKind::pixel) tags.emplace_back(rawValue(layer.kind));
      if (layer.mask) tags.emplace_back(layer.maskEnabled ? "mask" : "mask off");
      if (!layer.isVisible) tags.emplace_back("hidden");
      if (layer.isLocked) tags.emplace_back("locked");
      if (layer.isClipping) tags.emplace_back("clip");
      if (!out.empty()) out += ' ';
      out += layer.name;
      if (!tags.empty()) {
        out += '{';
        for (std::size_t i = 0; i < tags.size(); ++i) {
          if (i > 0) out += ',';
          out += tags[i];
        }
        out += '}';
      }
      if (layer.isGroup()) {
        out += '(';
        out += describe(layer.children);
        out += ')';
      }
    }
    return out;
  }
  std::string tree() const { return describe(document->layers()); }

 private:
  static void hideLeftHalf(TileSet& mask) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth / 2; ++x) mask.setPixel(x, y, {255, 255, 255, 255});
    }
  }
};

}  // namespace lumatel
