/*
 * Checks the step that cuts a rectangle out of a premultiplied RGBA buffer and splits it into four
 * separate planes of straight colour and alpha. The tests cover the arithmetic on single pixels,
 * then the placement of rows and columns, then rectangles that are empty or reach outside the
 * buffer. Each plane holds width times height bytes, row after row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/io/ChannelPlanes.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::PSDFile {
namespace {

void setPixel(RGBABuffer& buffer, int x, int y, RGBA8 pixel) {
  std::copy(pixel.begin(), pixel.end(), buffer.row(y) + x * 4);
}

TEST(ChannelPlanesTest, UnpremultipliesWithRounding) {
  struct Case {
    std::string name;
    RGBA8 premultiplied;
    RGBA8 straight;
  };
  const Case cases[] = {
      {"half alpha rounds to nearest", {100, 50, 0, 128}, {199, 100, 0, 128}},
      {"transparent keeps zero colour", {10, 10, 10, 0}, {0, 0, 0, 0}},
      {"malformed colour above alpha is capped", {200, 0, 0, 100}, {255, 0, 0, 100}},
      {"opaque is unchanged", {1, 128, 255, 255}, {1, 128, 255, 255}},
      {"alpha 1", {1, 0, 0, 1}, {255, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    RGBABuffer buffer(1, 1);
    setPixel(buffer, 0, 0, c.premultiplied);
    const ChannelPlanes result = planes(buffer, {0, 0, 1, 1});
    const RGBA8 got{result[0][0], result[1][0], result[2][0], result[3][0]};
    EXPECT_EQ(got, c.straight) << c.name;
  }
}

TEST(ChannelPlanesTest, CutsTheRectangleRowByRow) {
  // Every pixel is opaque with its coordinates in red and green, so any shift shows.
  RGBABuffer buffer(300, 150);
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 300; ++x) {
      setPixel(buffer, x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
    }
  }
  const IRect rect{37, 5, 200, 140};
  const ChannelPlanes all = planes(buffer, rect);
  for (const auto& plane : all) ASSERT_EQ(plane.size(), 200u * 140u);
  for (int r = 0; r < rect.h; ++r) {
    for (int c = 0; c < rect.w; ++c) {
      const std::size_t i = static_cast<std::size_t>(r * rect.w + c);
      // Red wraps at column 256 of the buffer, but the rectangle ends at column 236, so its values
      // are distinct along a row.
      ASSERT_EQ(all[0][i], static_cast<std::uint8_t>(rect.x + c)) << r << "," << c;
      ASSERT_EQ(all[1][i], rect.y + r) << r << "," << c;
      ASSERT_EQ(all[2][i], 7);
      ASSERT_EQ(all[3][i], 255);
    }
  }
  // Cutting again under a limit of one must give identical planes: the result may not depend on
  // how the work is divided.
  ConcurrencyLimit oneThread(1);
  EXPECT_EQ(planes(buffer, rect), all);
}

TEST(ChannelPlanesTest, EmptyAndOutsideRectangles) {
  RGBABuffer buffer(4, 3);
  for (const auto& plane : planes(buffer, {1, 1, 0, 2})) EXPECT_TRUE(plane.empty());
  EXPECT_EQ(planes(buffer, {0, 0, 4, 3})[3].size(), 12u);
  // The right edge would be 1 + 4 = 5 in a buffer 4 wide. Rectangles are refused, not clipped.
  EXPECT_THROW(planes(buffer, {1, 0, 4, 3}), std::out_of_range);
  EXPECT_THROW(planes(buffer, {0, 2, 4, 2}), std::out_of_range);
  EXPECT_THROW(planes(buffer, {-1, 0, 2, 2}), std::out_of_range);
}

}  // namespace
}  // namespace lumatel::PSDFile
