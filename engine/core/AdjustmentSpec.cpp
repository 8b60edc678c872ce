#include "engine/core/AdjustmentSpec.h"

#include "platform/foundation/NamedEnum.h"

namespace lumatel {

bool LevelsChannel::isIdentity() const {
  return inBlack == 0 && inWhite == 1 && gamma == 1 && outBlack == 0 && outWhite == 1;
}

Json LevelsChannel::toJson() const {
  return Json{{"inBlack", jsonNumber(inBlack)},
              {"inWhite", jsonNumber(inWhite)},
              {"gamma", jsonNumber(gamma)},
              {"outBlack", jsonNumber(outBlack)},
              {"outWhite", jsonNumber(outWhite)}};
}

LevelsChannel LevelsChannel::fromJson(const Json& json) {
  LevelsChannel channel;
  channel.inBlack = strictGet<double>(json, "inBlack");
  channel.inWhite = strictGet<double>(json, "inWhite");
  channel.gamma = strictGet<double>(json, "gamma");
  channel.outBlack = strictGet<double>(json, "outBlack");
  channel.outWhite = strictGet<double>(json, "outWhite");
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

Json AdjustmentSpec::toJson() const {
  return Json{{"type", encodeJson(type)},
              {"levels", encodeJson(levels)},
              {"curves", encodeJson(curves)},
              {"hue", jsonNumber(hue)},
              {"saturation", jsonNumber(saturation)},
              {"lightness", jsonNumber(lightness)},
              {"colorize", colorize},
              {"colorizeHue", jsonNumber(colorizeHue)},
              {"colorizeSaturation", jsonNumber(colorizeSaturation)},
              {"balance", encodeJson(balance)},
              {"preserveLuminosity", preserveLuminosity},
              {"vibrance", jsonNumber(vibrance)},
              {"vibranceSaturation", jsonNumber(vibranceSaturation)},
              {"bw", encodeJson(bw)},
              {"bwTint", bwTint},
              {"bwTintHue", jsonNumber(bwTintHue)},
              {"bwTintSaturation", jsonNumber(bwTintSaturation)},
              {"filterColor", filterColor.toJson()},
              {"density", jsonNumber(density)},
              {"stops", encodeJson(stops)},
              {"reverse", reverse},
              {"posterizeLevels", posterizeLevels},
              {"thresholdLevel", jsonNumber(thresholdLevel)},
              {"brightness", jsonNumber(brightness)},
              {"contrast", jsonNumber(contrast)},
              {"exposure", jsonNumber(exposure)},
              {"offset", jsonNumber(offset)},
              {"gammaCorrection", jsonNumber(gammaCorrection)}};
}

AdjustmentSpec AdjustmentSpec::fromJson(const Json& json) {
  AdjustmentSpec spec(strictGet<AdjustmentType>(json, "type"));
  spec.levels = strictGet<std::vector<LevelsChannel>>(json, "levels");
  spec.curves = strictGet<std::vector<std::vector<CurvePoint>>>(json, "curves");
  spec.hue = strictGet<double>(json, "hue");
  spec.saturation = strictGet<double>(json, "saturation");
  spec.lightness = strictGet<double>(json, "lightness");
  spec.colorize = strictGet<bool>(json, "colorize");
  spec.colorizeHue = strictGet<double>(json, "colorizeHue");
  spec.colorizeSaturation = strictGet<double>(json, "colorizeSaturation");
  spec.balance = strictGet<std::vector<std::vector<double>>>(json, "balance");
  spec.preserveLuminosity = strictGet<bool>(json, "preserveLuminosity");
  spec.vibrance = strictGet<double>(json, "vibrance");
  spec.vibranceSaturation = strictGet<double>(json, "vibranceSaturation");
  spec.bw = strictGet<std::vector<double>>(json, "bw");
  spec.bwTint = strictGet<bool>(json, "bwTint");
  spec.bwTintHue = strictGet<double>(json, "bwTintHue");
  spec.bwTintSaturation = strictGet<double>(json, "bwTintSaturation");
  spec.filterColor = strictGet<RGBA>(json, "filterColor");
  spec.density = strictGet<double>(json, "density");
  spec.stops = strictGet<std::vector<GradientStop>>(json, "stops");
  spec.reverse = strictGet<bool>(json, "reverse");
  spec.posterizeLevels = strictGet<std::int64_t>(json, "posterizeLevels");
  spec.thresholdLevel = strictGet<double>(json, "thresholdLevel");
  spec.brightness = strictGet<double>(json, "brightness");
  spec.contrast = strictGet<double>(json, "contrast");
  spec.exposure = strictGet<double>(json, "exposure");
  spec.offset = strictGet<double>(json, "offset");
  spec.gammaCorrection = strictGet<double>(json, "gammaCorrection");
  return spec;
}

}  // namespace lumatel
