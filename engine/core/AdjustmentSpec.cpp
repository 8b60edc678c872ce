/*
 * Converts adjustment settings to and from JSON. For the levels channel and the whole spec,
 * visitFields pairs each key with its field, and encodeFields and decodeFields walk those pairs
 * with a writing or a reading visitor. Curve points and gradient stops have two fields each and
 * name their keys directly in both directions.
 */
#include "engine/core/AdjustmentSpec.h"

#include <type_traits>

#include "platform/foundation/NamedEnum.h"

namespace lumatel {
namespace {

// One list of stored keys serves writing and reading, so the two cannot drift apart; the
// order is the field order, which is the order written.
template <class Channel, class Visit>
void visitFields(Channel& c, Visit&& visit) requires
    std::is_same_v<std::remove_const_t<Channel>, LevelsChannel> {
  visit("inBlack", c.inBlack);
  visit("inWhite", c.inWhite);
  visit("gamma", c.gamma);
  visit("outBlack", c.outBlack);
  visit("outWhite", c.outWhite);
}

// The requires clauses keep the two overloads apart, as their parameters look alike. Spec is
// deduced const when writing and non-const when reading, so both directions fit one list. The
// strings are the stored format: renaming one makes data saved under the old key unreadable.
template <class Spec, class Visit>
void visitFields(Spec& s,
                 Visit&& visit) requires std::is_same_v<std::remove_const_t<Spec>, AdjustmentSpec> {
  visit("type", s.type);
  visit("levels", s.levels);
  visit("curves", s.curves);
  visit("hue", s.hue);
  visit("saturation", s.saturation);
  visit("lightness", s.lightness);
  visit("colorize", s.colorize);
  visit("colorizeHue", s.colorizeHue);
  visit("colorizeSaturation", s.colorizeSaturation);
  visit("balance", s.balance);
  visit("preserveLuminosity", s.preserveLuminosity);
  visit("vibrance", s.vibrance);
  visit("vibranceSaturation", s.vibranceSaturation);
  visit("bw", s.bw);
  visit("bwTint", s.bwTint);
  visit("bwTintHue", s.bwTintHue);
  visit("bwTintSaturation", s.bwTintSaturation);
  visit("filterColor", s.filterColor);
  visit("density", s.density);
  visit("stops", s.stops);
  visit("reverse", s.reverse);
  visit("posterizeLevels", s.posterizeLevels);
  visit("thresholdLevel", s.thresholdLevel);
  visit("brightness", s.brightness);
  visit("contrast", s.contrast);
  visit("exposure", s.exposure);
  visit("offset", s.offset);
  visit("gammaCorrection", s.gammaCorrection);
}

// Every field through its codec; numbers that are not finite are refused.
template <class Record>
Json encodeFields(const Record& record) {
  Json json = Json::object();
  visitFields(record, [&](const char* key, const auto& value) { json[key] = encodeJson(value); });
  return json;
}

// Every field required and type-checked; the first failure names its key.
template <class Record>
void decodeFields(const Json& json, Record& record) {
  visitFields(record, [&](const char* key, auto& value) {
    // The field's declared type decides what is read, so changing it in the struct also changes
    // which stored values are accepted.
    value = strictGet<std::remove_reference_t<decltype(value)>>(json, key);
  });
}

}  // namespace

bool LevelsChannel::isIdentity() const {
  // Compared exactly, so a gamma of 1.0001 already counts as a change.
  return inBlack == 0 && inWhite == 1 && gamma == 1 && outBlack == 0 && outWhite == 1;
}

Json LevelsChannel::toJson() const { return encodeFields(*this); }

LevelsChannel LevelsChannel::fromJson(const Json& json) {
  // The defaults do not fill gaps, because decodeFields asks for every key.
  LevelsChannel channel;
  decodeFields(json, channel);
  return channel;
}

Json CurvePoint::toJson() const { return Json{{"x", jsonNumber(x)}, {"y", jsonNumber(y)}}; }

CurvePoint CurvePoint::fromJson(const Json& json) {
  return CurvePoint(strictGet<double>(json, "x"), strictGet<double>(json, "y"));
}

Json GradientStop::toJson() const {
  return Json{{"position", jsonNumber(position)}, {"color", color.toJson()}};
}

GradientStop GradientStop::fromJson(const Json& json) {
  return GradientStop(strictGet<double>(json, "position"), strictGet<RGBA>(json, "color"));
}

Json AdjustmentSpec::toJson() const { return encodeFields(*this); }

AdjustmentSpec AdjustmentSpec::fromJson(const Json& json) {
  // The constructor needs some type; decodeFields then overwrites it with the stored "type", the
  // first key it reads.
  AdjustmentSpec spec(AdjustmentType::levels);
  decodeFields(json, spec);
  return spec;
}

}  // namespace lumatel
