// A grey context drawn in canvas coordinates, shared by the drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/graphics/BitmapContext.h"

namespace lumatel::testing {

using Bytes = std::vector<std::uint8_t>;

// A grey mask of the given size drawn by `draw` in canvas coordinates (y downward).
inline Bytes grayMask(int width, int height, const std::function<void(BitmapContext&)>& draw) {
  Bytes memory(static_cast<std::size_t>(width) * height, 0);
  auto context = BitmapContext::create(memory.data(), width, height, width, BitmapFormat::gray8);
  EXPECT_NE(context, nullptr);
  if (!context) return memory;
  context->translateBy(0, height);
  context->scaleBy(1, -1);
  draw(*context);
  return memory;
}

}  // namespace lumatel::testing
