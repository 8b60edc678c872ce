// How check names write measured values: a pixel as its four bytes, numbers by printf rules in
// the C locale whatever the process's locale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBA8.h"

namespace lumatel::LumatelSelfTest {

// "(r, g, b, a)", for example "(55, 155, 205, 255)".
std::string pixelText(const RGBA8& pixel);
// The rectangle's description, such as "(40,40 20x20)"; "nil" for none.
std::string boundsText(const std::optional<IRect>& rect);
// The names in straight double quotes, separated by ", ", in brackets: ["Top", "Background"].
std::string quotedList(const std::vector<std::string>& names);
// One double through a printf format with a single conversion, such as "%.2f".
std::string number(const char* format, double value);

}  // namespace lumatel::LumatelSelfTest
