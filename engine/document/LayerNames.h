// The names new layers get from what they hold: a text layer's opening characters, the base
// names of fill and shape layers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/document/FillSpec.h"
#include "engine/document/ShapeSpec.h"

namespace lumatel {

// The first 24 user-perceived characters of the text with each line break (LF, CR or CRLF)
// replaced by one space, untrimmed; nothing when only spaces and tabs are left.
std::optional<std::string> textLayerName(std::string_view text);

// "Color Fill", "Pattern Fill" or "Gradient Fill".
std::string_view fillLayerBase(FillKind kind);

// The shape kind's identifier with its first letter upper-cased ("RoundedRectangle").
std::string shapeLayerBase(ShapeKind kind);

}  // namespace lumatel
