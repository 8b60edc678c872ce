// The 33 brushes that ship with the engine, in their fixed order and nine categories. Tools
// take their starting brushes from it by name, so names, order and values are an interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/paint/BrushSettings.h"

namespace lumatel::BrushLibrary {

// Built once on first use (safe when several threads make that first use), then read-only.
const std::vector<BrushSettings>& builtIn();

// The distinct categories of builtIn(), in order of first appearance.
std::vector<std::string> categories();

// A copy of the first built-in brush whose name is exactly `name` (case-sensitive, no
// trimming); nothing when none matches. Only the built-in list is searched.
std::optional<BrushSettings> named(std::string_view name);

}  // namespace lumatel::BrushLibrary
