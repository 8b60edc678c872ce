/*
 * Carries a layer's settings through a PSD file as JSON inside a tagged block. Writing copies the
 * settings into an Extra, turns that into JSON and wraps the text with its tags and length;
 * reading starts from the payload alone, without that header. A JSON encode or decode error
 * becomes an empty result, so the caller has to handle a layer without a block.
 */
#include "engine/io/PrivateLayerBlock.h"

#include "engine/io/BEWriter.h"

namespace lumatel::LumatelPSD {

Extra Extra::of(const LumatelLayer& layer) {
  Extra extra;
  extra.id = layer.id;
  extra.kind = std::string(rawValue(layer.kind));
  extra.opacity = layer.opacity;
  extra.fill = layer.fillOpacity;
  extra.locked = layer.isLocked;
  extra.maskEnabled = layer.maskEnabled;
  extra.expanded = layer.isExpanded;
  // For a group these four stay unset, whatever the layer holds, and so their keys do not appear
  // in the JSON.
  if (!layer.isGroup()) {
    extra.adjustment = layer.adjustment;
    extra.fillSpec = layer.fill;
    extra.text = layer.text;
    extra.shape = layer.shape;
  }
  extra.effects = layer.effects;
  return extra;
}

Json Extra::toJson() const {
  Json json{{"id", encodeJson(id)},     {"kind", kind},     {"opacity", jsonNumber(opacity)},
            {"fill", jsonNumber(fill)}, {"locked", locked}, {"maskEnabled", maskEnabled},
            {"expanded", expanded}};
  // An unset part leaves its key out instead of writing null.
  if (adjustment) json["adjustment"] = adjustment->toJson();
  if (fillSpec) json["fillSpec"] = fillSpec->toJson();
  if (text) json["text"] = text->toJson();
  if (shape) json["shape"] = shape->toJson();
  json["effects"] = effects.toJson();
  return json;
}

Extra Extra::fromJson(const Json& json) {
  Extra extra;
  extra.id = strictGet<Uuid>(json, "id");
  // Kept as plain text, so a kind this program does not know is not refused here.
  extra.kind = strictGet<std::string>(json, "kind");
  extra.opacity = strictGet<double>(json, "opacity");
  extra.fill = strictGet<double>(json, "fill");
  extra.locked = strictGet<bool>(json, "locked");
  extra.maskEnabled = strictGet<bool>(json, "maskEnabled");
  extra.expanded = strictGet<bool>(json, "expanded");
  // These four keys may be missing; the others read here are required.
  extra.adjustment = strictGetIfPresent<AdjustmentSpec>(json, "adjustment");
  extra.fillSpec = strictGetIfPresent<FillSpec>(json, "fillSpec");
  extra.text = strictGetIfPresent<TextSpec>(json, "text");
  extra.shape = strictGetIfPresent<ShapeSpec>(json, "shape");
  extra.effects = strictGet<EffectsSpec>(json, "effects");
  return extra;
}

std::optional<std::vector<std::uint8_t>> privateBlock(const LumatelLayer& layer) {
  std::string payload;
  try {
    payload = Extra::of(layer).toJson().dump();
  } catch (const JsonEncodeError&) {
    return std::nullopt;
  }
  // Pads to a multiple of four with spaces, which JSON allows after a value: 10 bytes gain 2, and
  // the outer remainder makes 12 bytes gain 0 instead of 4. The length written below includes the
  // padding.
  payload.append((4 - payload.size() % 4) % 4, ' ');
  BEWriter out;
  out.tag("8BIM");
  out.tag(kPrivateBlockKey);
  out.u32(static_cast<std::uint32_t>(payload.size()));
  out.bytes(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
  return std::move(out).data();
}

std::optional<Extra> readPrivateBlock(std::span<const std::uint8_t> payload) {
  try {
    // The view borrows the payload's bytes without copying them, and any padding spaces go to the
    // parser too.
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    return Extra::fromJson(parseJson(text));
  } catch (const JsonDecodeError&) {
    return std::nullopt;
  }
}

}  // namespace lumatel::LumatelPSD
