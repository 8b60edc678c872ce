// Cutting a rectangle of premultiplied RGBA8 pixels into the four straight-colour channel
// planes (red, green, blue, alpha) in which PSD files store pixels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"

namespace lumatel::PSDFile {

using ChannelPlanes = std::array<std::vector<std::uint8_t>, 4>;

// Four planes of w x h bytes, rows from the top. Colour is un-premultiplied with rounding to
// nearest and capped at 255; a transparent pixel has colour 0. The rectangle must lie inside
// the buffer (std::out_of_range otherwise).
ChannelPlanes planes(const RGBABuffer& buffer, const IRect& rect);

// n premultiplied RGBA8 pixels as straight colour and alpha, one byte each into the four rows,
// as planes() converts them.
void straightenPixels(const std::uint8_t* rgba, std::int64_t n, std::uint8_t* red,
                      std::uint8_t* green, std::uint8_t* blue, std::uint8_t* alpha);

}  // namespace lumatel::PSDFile
