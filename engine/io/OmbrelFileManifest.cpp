// The sibling document manifest's records in their stored form.
#include "engine/io/OmbrelFile.h"

namespace lumatel::OmbrelFile {

// Writes the same nine keys that fromJson() requires, so a key added to one must be added to the
// other.
Json LayerEntry::toJson() const {
  Json list = Json::array();
  for (const TileEntry& entry : tiles) list.push_back(entry.toJson());
  return Json{{"id", encodeJson(id)},
              {"name", name},
              {"opacity", jsonNumber(opacity)},
              {"blend", blend},
              {"visible", visible},
              {"locked", locked},
              {"alphaLocked", alphaLocked},
              {"clipping", clipping},
              {"tiles", std::move(list)}};
}

// Values are taken as stored: an opacity outside 0...1 or an unknown blend name passes here and is
// dealt with in decode().
LayerEntry LayerEntry::fromJson(const Json& json) {
  LayerEntry entry;
  entry.id = strictGet<Uuid>(json, "id");
  entry.name = strictGet<std::string>(json, "name");
  entry.opacity = strictGet<double>(json, "opacity");
  entry.blend = strictGet<std::string>(json, "blend");
  entry.visible = strictGet<bool>(json, "visible");
  entry.locked = strictGet<bool>(json, "locked");
  entry.alphaLocked = strictGet<bool>(json, "alphaLocked");
  entry.clipping = strictGet<bool>(json, "clipping");
  entry.tiles = strictGet<std::vector<TileEntry>>(json, "tiles");
  return entry;
}

Json Manifest::toJson() const {
  Json json{
      {"format", format}, {"formatVersion", formatVersion}, {"app", app},      {"width", width},
      {"height", height}, {"dpi", jsonNumber(dpi)},         {"active", active}};
  Json list = Json::array();
  // The order is kept because `active` is an index into this list.
  for (const LayerEntry& layer : layers) list.push_back(layer.toJson());
  json["layers"] = std::move(list);
  // The three optional members leave their key out when empty instead of storing a null.
  if (onion) json["onion"] = onion->toJson();
  if (thumbnail) json["thumbnail"] = thumbnail->toJson();
  if (saved) json["saved"] = manifestDateText(*saved);
  return json;
}

Manifest Manifest::fromJson(const Json& json) {
  Manifest manifest;
  // The format, version and app keys must be present with the right type, but their values are not
  // compared with the defaults here.
  manifest.format = strictGet<std::string>(json, "format");
  manifest.formatVersion = strictGet<std::int64_t>(json, "formatVersion");
  manifest.app = strictGet<std::string>(json, "app");
  manifest.width = strictGet<std::int64_t>(json, "width");
  manifest.height = strictGet<std::int64_t>(json, "height");
  manifest.dpi = strictGet<double>(json, "dpi");
  // May lie outside the list at this point; decode() brings it inside once the number of layers is
  // known.
  manifest.active = strictGet<std::int64_t>(json, "active");
  manifest.layers = strictGet<std::vector<LayerEntry>>(json, "layers");
  manifest.onion = strictGetIfPresent<OnionSkin>(json, "onion");
  manifest.thumbnail = strictGetIfPresent<TileEntry>(json, "thumbnail");
  // A missing date is accepted, but one that is present must parse: "2024-02-30T00:00:00Z" names
  // no real day, so it fails the whole manifest instead of being dropped.
  if (const auto saved = strictGetIfPresent<std::string>(json, "saved")) {
    manifest.saved = parseManifestDate(*saved);
    if (!manifest.saved) throw JsonDecodeError("\"saved\": expected a date");
  }
  return manifest;
}

}  // namespace lumatel::OmbrelFile
