/*
 * Creates brush settings, limits their values and converts them to and from JSON. A single table
 * pairs each parameter's key with a pointer to its member, and sanitize(), toJson() and fromJson()
 * all loop over it instead of naming fields. Identity, name, category and kind are outside the
 * table and are handled by hand. Decoding constructs a brush with defaults, overlays the stored
 * values and sanitizes last.
 */
#include "engine/paint/BrushSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lumatel {
namespace {

// One of the 25 parameters: a number with its range, or an on/off flag. One table in
// declaration order drives the stored form and sanitizing, so the three cannot drift apart.
struct Parameter {
  std::string_view key;
  // Exactly one of number and flag is set. The loops test number and treat an entry without it as
  // a flag, so an entry with neither would go through a null member pointer.
  double BrushSettings::*number = nullptr;
  bool BrushSettings::*flag = nullptr;
  double lower = 0;
  double upper = 0;
};

constexpr Parameter numeric(std::string_view key, double BrushSettings::*member, double lower,
                            double upper) {
  return {key, member, nullptr, lower, upper};
}

constexpr Parameter flag(std::string_view key, bool BrushSettings::*member) {
  return {key, nullptr, member};
}

// The array size must equal the number of entries: a missing one would leave a trailing element
// with both member pointers null.
constexpr std::array<Parameter, 25> kParameters{
    numeric("size", &BrushSettings::size, 1, 1000),
    numeric("opacity", &BrushSettings::opacity, 0, 1),
    numeric("flow", &BrushSettings::flow, 0.005, 1),
    numeric("hardness", &BrushSettings::hardness, 0, 1),
    numeric("spacing", &BrushSettings::spacing, 0.02, 2),
    numeric("stabilizer", &BrushSettings::stabilizer, 0, 100),
    numeric("sizeJitter", &BrushSettings::sizeJitter, 0, 1),
    numeric("opacityJitter", &BrushSettings::opacityJitter, 0, 1),
    numeric("scatter", &BrushSettings::scatter, 0, 2),
    numeric("texture", &BrushSettings::texture, 0, 1),
    numeric("textureScale", &BrushSettings::textureScale, 0.25, 4),
    numeric("roundness", &BrushSettings::roundness, 0.05, 1),
    numeric("angle", &BrushSettings::angle, -180, 180),
    numeric("angleJitter", &BrushSettings::angleJitter, 0, 1),
    flag("pressureSize", &BrushSettings::pressureSize),
    flag("pressureOpacity", &BrushSettings::pressureOpacity),
    flag("pressureFlow", &BrushSettings::pressureFlow),
    numeric("minSize", &BrushSettings::minSize, 0, 1),
    flag("airbrush", &BrushSettings::airbrush),
    numeric("airbrushRate", &BrushSettings::airbrushRate, 1, 120),
    flag("spray", &BrushSettings::spray),
    numeric("sprayDensity", &BrushSettings::sprayDensity, 1, 400),
    numeric("particleSize", &BrushSettings::particleSize, 0.5, 20),
    numeric("strength", &BrushSettings::strength, 0, 1),
    flag("isBuiltIn", &BrushSettings::isBuiltIn),
};

// A text that may be absent or null (then `fallback`); any other non-text fails the decode.
std::string optionalText(const Json& json, std::string_view key, const char* fallback) {
  if (!json.contains(key)) return fallback;
  return strictGet<std::optional<std::string>>(json, key).value_or(fallback);
}

}  // namespace

// Members are initialised in declaration order, so id is hashed from the parameters before name
// and category are moved from. Declaring id after them would hash emptied strings. "Lumatel Pen"
// in "Pens" hashes "Pens/Lumatel Pen".
BrushSettings::BrushSettings(std::string name, std::string category, BrushKind kind,
                             const std::optional<Uuid>& id)
    : id(id ? *id : stableID(category + "/" + name)),
      name(std::move(name)),
      category(std::move(category)),
      kind(kind) {}

void BrushSettings::sanitize() {
  for (const Parameter& parameter : kParameters) {
    if (!parameter.number) continue;
    double& value = this->*parameter.number;
    // The finite test comes first because std::clamp passes NaN through. A size of 5000 becomes
    // 1000, while NaN or infinity becomes 1.
    value = std::isfinite(value) ? std::clamp(value, parameter.lower, parameter.upper)
                                 : parameter.lower;
  }
}

Json BrushSettings::toJson() const {
  Json json{
      {"id", encodeJson(id)}, {"name", name}, {"category", category}, {"kind", encodeJson(kind)}};
  for (const Parameter& parameter : kParameters) {
    json[std::string(parameter.key)] =
        parameter.number ? jsonNumber(this->*parameter.number) : Json(this->*parameter.flag);
  }
  return json;
}

BrushSettings BrushSettings::fromJson(const Json& json) {
  requireObject(json, "a brush");
  std::string name = optionalText(json, "name", "Brush");
  std::string category = optionalText(json, "category", "My Brushes");
  const BrushKind kind = tolerantGet(json, "kind", BrushKind::paint);
  // Without a stored id the constructor derives one, so two such brushes with the same category
  // and name get the same id.
  const std::optional<Uuid> id =
      json.contains("id") ? strictGet<std::optional<Uuid>>(json, "id") : std::nullopt;
  BrushSettings settings(std::move(name), std::move(category), kind, id);
  for (const Parameter& parameter : kParameters) {
    if (parameter.number) {
      double& value = settings.*parameter.number;
      // The member still holds its default here and serves as the fallback, so defaults are
      // written only once, in the struct.
      value = tolerantGet(json, parameter.key, value);
    } else {
      bool& value = settings.*parameter.flag;
      value = tolerantGet(json, parameter.key, value);
    }
  }
  // Stored numbers may lie outside their ranges, so clamping has to follow the loop: a stored size
  // of 0 comes out as 1.
  settings.sanitize();
  return settings;
}

}  // namespace lumatel
