// The integer rectangle that addresses pixels everywhere: x, y of the top-left corner, width
// and height, rows growing downwards. A rectangle with a width or height of 0 or less is empty.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/graphics/Geometry.h"

namespace lumatel {

using Json = nlohmann::ordered_json;

struct IRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 0;
  std::int64_t h = 0;

  static const IRect zero;

  // The overlap of the two; (0, 0, 0, 0) when they do not overlap (touching edges do not).
  IRect intersection(const IRect& other) const;
  // The bounding rectangle of both; an empty receiver gives the argument, an empty argument
  // the receiver.
  IRect unionWith(const IRect& other) const;
  bool isEmpty() const { return w <= 0 || h <= 0; }
  // (x + d, y + d, w - 2d, h - 2d), unclamped.
  IRect insetBy(std::int64_t d) const;
  std::int64_t maxX() const;
  std::int64_t maxY() const;
  // "(x,y wxh)", for example "(0,0 256x256)".
  std::string description() const;
  // The smallest integer rectangle that holds the given one; null, infinite or non-finite
  // rectangles give (0, 0, 0, 0), and edges beyond 64 bits saturate.
  static IRect covering(const RectF& rect);
  RectF cgRect() const;

  Json toJson() const;
  static IRect fromJson(const Json& json);

  friend bool operator==(const IRect&, const IRect&) = default;
};

inline constexpr IRect IRect::zero{0, 0, 0, 0};

}  // namespace lumatel
