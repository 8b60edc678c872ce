// The settings of one retouch brush (clone, heal, spot heal, dodge, burn, sponge, blur, sharpen)
// and their stored form, which the application keeps per brush.
#pragma once

#include <array>
#include <string_view>

#include "platform/foundation/Json.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel {

enum class RetouchKind { clone, heal, spotHeal, dodge, burn, sponge, blur, sharpen };
// Which tones dodge and burn affect.
enum class ToneRange { shadows, midtones, highlights };

template <>
struct EnumNames<RetouchKind> {
  static constexpr std::array<std::string_view, 8> names{"clone", "heal",   "spotHeal", "dodge",
                                                         "burn",  "sponge", "blur",     "sharpen"};
};
template <>
struct EnumNames<ToneRange> {
  static constexpr std::array<std::string_view, 3> names{"shadows", "midtones", "highlights"};
};

struct RetouchSettings {
  RetouchKind kind;
  double size = 40;       // brush diameter in canvas pixels
  double hardness = 0.5;  // fraction of the radius painted at full strength
  double strength = 0.5;  // effect strength of the tone and filter kinds, 0...1
  ToneRange range = ToneRange::midtones;
  bool saturate = false;  // sponge: false removes colour, true adds it
  double spacing = 0.15;  // distance between dabs as a fraction of the size

  explicit RetouchSettings(RetouchKind retouchKind) : kind(retouchKind) {}

  // What the application starts each brush with (instead of the plain defaults above).
  static RetouchSettings starting(RetouchKind kind);

  friend bool operator==(const RetouchSettings&, const RetouchSettings&) = default;

  // Every key required, in field order; a mistyped value or an unknown kind or range fails.
  Json toJson() const;
  static RetouchSettings fromJson(const Json& json);
};

}  // namespace lumatel
