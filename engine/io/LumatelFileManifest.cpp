// The native manifest's records in their stored form.
#include "engine/document/LayerNesting.h"
#include "engine/io/LumatelFile.h"

namespace lumatel::LumatelFile {
namespace {

// An empty optional leaves its key out instead of writing null, and fromJson reads these keys as
// optional.
template <class Spec>
void putIfPresent(Json& json, const char* key, const std::optional<Spec>& spec) {
  if (spec) json[key] = spec->toJson();
}

// Starting from an explicit array makes an empty list come out as [] and not as null, which a
// default Json value would give.
Json tileList(const std::vector<TileEntry>& entries) {
  Json list = Json::array();
  for (const TileEntry& entry : entries) list.push_back(entry.toJson());
  return list;
}

}  // namespace

// Writes the entry and, through recursion, everything below it. Keys written unconditionally here
// are the ones fromJson demands, so making one optional means changing both sides.
Json LayerEntry::toJson() const {
  Json json{{"id", encodeJson(id)},
            {"name", name},
            {"kind", kind},
            {"opacity", jsonNumber(opacity)},
            {"fill", jsonNumber(fill)},
            {"blend", blend},
            {"visible", visible},
            {"locked", locked},
            {"clipping", clipping},
            {"maskEnabled", maskEnabled},
            {"expanded", expanded}};
  // A missing key and an empty list differ: [] is a raster with no stored tiles, while no key
  // means the layer had no raster at all.
  if (pixels) json["pixels"] = tileList(*pixels);
  if (mask) json["mask"] = tileList(*mask);
  putIfPresent(json, "adjustment", adjustment);
  putIfPresent(json, "fillSpec", fillSpec);
  putIfPresent(json, "text", text);
  putIfPresent(json, "shape", shape);
  json["effects"] = effects.toJson();
  // Written even for a layer without children, since fromJson rejects an entry that lacks the key.
  Json list = Json::array();
  for (const LayerEntry& child : children) list.push_back(child.toJson());
  json["children"] = std::move(list);
  return json;
}

LayerEntry LayerEntry::fromJson(const Json& json, int depth) {
  LayerEntry entry;
  entry.id = strictGet<Uuid>(json, "id");
  entry.name = strictGet<std::string>(json, "name");
  // Kind and blend mode stay plain text at this stage, so an unknown name does not fail the parse;
  // decoding later replaces it with pixel or normal.
  entry.kind = strictGet<std::string>(json, "kind");
  entry.opacity = strictGet<double>(json, "opacity");
  entry.fill = strictGet<double>(json, "fill");
  entry.blend = strictGet<std::string>(json, "blend");
  entry.visible = strictGet<bool>(json, "visible");
  entry.locked = strictGet<bool>(json, "locked");
  entry.clipping = strictGet<bool>(json, "clipping");
  entry.maskEnabled = strictGet<bool>(json, "maskEnabled");
  entry.expanded = strictGet<bool>(json, "expanded");
  entry.pixels = strictGetIfPresent<std::vector<TileEntry>>(json, "pixels");
  entry.mask = strictGetIfPresent<std::vector<TileEntry>>(json, "mask");
  entry.adjustment = strictGetIfPresent<AdjustmentSpec>(json, "adjustment");
  entry.fillSpec = strictGetIfPresent<FillSpec>(json, "fillSpec");
  entry.text = strictGetIfPresent<TextSpec>(json, "text");
  entry.shape = strictGetIfPresent<ShapeSpec>(json, "shape");
  entry.effects = strictGet<EffectsSpec>(json, "effects");
  const auto found = json.find("children");
  if (found == json.end()) throw JsonDecodeError("\"children\" is missing");
  if (!found->is_array()) throw JsonDecodeError("\"children\": expected a list");
  // An entry at the deepest level may exist but must have no children. With a limit of 3, an entry
  // at depth 2 may hold children at depth 3, and those must have empty lists. Checking before the
  // loop bounds this recursion, and with it the recursive walks that decoding makes over the
  // entries.
  if (!found->empty() && depth >= kMaxLayerDepth) {
    throw JsonDecodeError("groups nest deeper than " + std::to_string(kMaxLayerDepth));
  }
  entry.children.reserve(found->size());
  for (const Json& child : *found) entry.children.push_back(fromJson(child, depth + 1));
  return entry;
}

// The optional fields (active layer, thumbnail, save time) are left out when unset; the layer list
// is written even when empty, because fromJson requires it.
Json Manifest::toJson() const {
  Json json{{"format", format}, {"formatVersion", formatVersion}, {"app", app}, {"width", width},
            {"height", height}, {"dpi", jsonNumber(dpi)}};
  if (active) json["active"] = encodeJson(*active);
  Json list = Json::array();
  for (const LayerEntry& layer : layers) list.push_back(layer.toJson());
  json["layers"] = std::move(list);
  if (thumbnail) json["thumbnail"] = thumbnail->toJson();
  if (saved) json["saved"] = manifestDateText(*saved);
  return json;
}

// Checks the shape of the record more than its values: width and height go on to canvasGrid as
// stored, and a dpi of 0 is accepted here and replaced during decoding.
Manifest Manifest::fromJson(const Json& json) {
  Manifest manifest;
  manifest.format = strictGet<std::string>(json, "format");
  manifest.formatVersion = strictGet<std::int64_t>(json, "formatVersion");
  manifest.app = strictGet<std::string>(json, "app");
  manifest.width = strictGet<std::int64_t>(json, "width");
  manifest.height = strictGet<std::int64_t>(json, "height");
  manifest.dpi = strictGet<double>(json, "dpi");
  manifest.active = strictGetIfPresent<Uuid>(json, "active");
  const auto layers = json.find("layers");
  // A missing list is an error, but an empty one is accepted and gives a manifest with no layers.
  if (layers == json.end()) throw JsonDecodeError("\"layers\" is missing");
  if (!layers->is_array()) throw JsonDecodeError("\"layers\": expected a list");
  manifest.layers.reserve(layers->size());
  for (const Json& layer : *layers) manifest.layers.push_back(LayerEntry::fromJson(layer));
  // The thumbnail is recorded with the same kind of entry as a tile, which readPicture uses to
  // find it in the blob.
  manifest.thumbnail = strictGetIfPresent<TileEntry>(json, "thumbnail");
  if (const auto saved = strictGetIfPresent<std::string>(json, "saved")) {
    manifest.saved = parseManifestDate(*saved);
    // The save time may be absent, but text that does not parse as a date fails the whole
    // manifest.
    if (!manifest.saved) throw JsonDecodeError("\"saved\": expected a date");
  }
  return manifest;
}

}  // namespace lumatel::LumatelFile
