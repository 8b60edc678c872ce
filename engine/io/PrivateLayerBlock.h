// The private per-layer block of the layered PSD files this program writes (key "Qaro"): the
// layer's own settings that the standard PSD fields cannot hold, as a small JSON record, so that
// adjustment, fill, text and shape layers come back editable and values come back exact.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/AdjustmentSpec.h"
#include "engine/document/EffectsSpec.h"
#include "engine/document/FillSpec.h"
#include "engine/document/LumatelLayer.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"

namespace lumatel::LumatelPSD {

inline constexpr std::string_view kPrivateBlockKey = "Qaro";

struct Extra {
  Uuid id;
  std::string kind;  // the layer kind's identifier, "group" for a group record
  double opacity = 1;
  double fill = 1;  // fill opacity
  bool locked = false;
  bool maskEnabled = true;
  bool expanded = true;
  std::optional<AdjustmentSpec> adjustment;
  std::optional<FillSpec> fillSpec;
  std::optional<TextSpec> text;
  std::optional<ShapeSpec> shape;
  EffectsSpec effects;

  // The record of a layer or group.
  static Extra of(const LumatelLayer& layer);

  // The required keys always; a specification only when present. Throws JsonEncodeError for
  // a number that is not finite anywhere in the record.
  Json toJson() const;
  // Every required key must be there with the right type; optional keys may be absent.
  static Extra fromJson(const Json& json);
};

// The whole block for a layer or group record ("8BIM", "Qaro", the padded length, the JSON
// padded with spaces to a multiple of 4), or nothing when the record cannot be encoded: the
// record is then written without it.
std::optional<std::vector<std::uint8_t>> privateBlock(const LumatelLayer& layer);

// The record held by a block's payload (padding included), or nothing when the payload does not
// decode as a whole: the layer is then read from its standard fields alone.
std::optional<Extra> readPrivateBlock(std::span<const std::uint8_t> payload);

}  // namespace lumatel::LumatelPSD
