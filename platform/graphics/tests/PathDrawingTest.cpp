#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/tests/GrayMask.h"

namespace lumatel {
namespace {

using testing::Bytes;
using testing::grayMask;

Bytes filled(int width, int height, const Path& path, bool antialias) {
  return grayMask(width, height, [&](BitmapContext& c) {
    c.setShouldAntialias(antialias);
    c.setGrayFillColor(1, 1);
    c.addPath(path);
    c.fillPath();
  });
}

bool onlyZeroAnd255(const Bytes& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t v) { return v == 0 || v == 255; });
}

TEST(PathDrawingTest, GrayFillsAre255InsideAndBinaryWhenAliased) {
  struct Case {
    const char* name;
    Path path;
  };
  Path star;
  star.moveTo({10, 1});
  star.lineTo({16, 19});
  star.lineTo({1, 7});
  star.lineTo({19, 7});
  star.lineTo({4, 19});
  star.closeSubpath();
  const Case cases[] = {
      {"ellipse", Path::ellipse(RectF(2.3, 1.7, 14.9, 13.2))},
      {"star", star},
      {"thin sliver", Path::rect(RectF(3.25, 3.25, 9.5, 0.5))},
  };
  for (const Case& c : cases) {
    const Bytes aliased = filled(20, 20, c.path, false);
    EXPECT_TRUE(onlyZeroAnd255(aliased)) << c.name;
    const Bytes smooth = filled(20, 20, c.path, true);
    EXPECT_FALSE(onlyZeroAnd255(smooth)) << c.name << ": antialiased edges are partial";
    for (std::size_t i = 0; i < smooth.size(); ++i) {
      // A pixel whose centre the shape holds is never left without coverage.
      if (aliased[i] == 255) {
        EXPECT_GT(smooth[i], 0) << c.name << " at " << i;
      }
    }
  }
  // A fill over the whole context is 255 everywhere, antialiased or not.
  for (bool antialias : {false, true}) {
    const Bytes all = filled(7, 5, Path::rect(RectF(-1, -1, 9, 7)), antialias);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](std::uint8_t v) { return v == 255; }))
        << "antialias " << antialias;
  }
}

TEST(PathDrawingTest, FillsLandWhereTheCoordinatesSay) {
  // Without the flip pair user space is y-up: y in [0, 1) is the last row of memory.
  Bytes memory(4 * 3, 0);
  auto context = BitmapContext::create(memory.data(), 4, 3, 4, BitmapFormat::gray8);
  context->setGrayFillColor(1, 1);
  context->addPath(Path::rect(RectF(1, 0, 2, 1)));
  context->fillPath();
  EXPECT_EQ(memory, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0}));
  // After the flip pair y grows downward, and an aliased fill takes the pixels whose centres
  // lie inside: (0.6, 0.6) to (2.6, 1.6) holds the centres of columns 1 and 2 in row 1 only.
  const Bytes flipped = filled(4, 3, Path::rect(RectF(0.6, 0.6, 2, 1)), false);
  EXPECT_EQ(flipped, (Bytes{0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0}));
}

TEST(PathDrawingTest, NonZeroWindingFillsSameDirectionSubpaths) {
  const auto ring = [](bool innerReversed) {
    Path path = Path::rect(RectF(0, 0, 10, 10));
    if (innerReversed) {
      path.moveTo({3, 3});
      path.lineTo({3, 7});
      path.lineTo({7, 7});
      path.lineTo({7, 3});
      path.closeSubpath();
    } else {
      path.addRect(RectF(3, 3, 4, 4));
    }
    return path;
  };
  EXPECT_EQ(filled(10, 10, ring(false), false)[5 * 10 + 5], 255) << "same direction: no hole";
  EXPECT_EQ(filled(10, 10, ring(true), false)[5 * 10 + 5], 0) << "opposite direction: a hole";
  EXPECT_EQ(filled(10, 10, ring(true), false)[1 * 10 + 1], 255);
}

TEST(PathDrawingTest, StrokesUseWidthJoinsAndCapsInUserSpace) {
  struct Case {
    std::string name;
    double width;
    LineCap cap;
    double scale;
    int expectedAtCap;    // pixel (2, 5): before the line's start only a round cap reaches
    int expectedOffLine;  // pixel (5, 7): its centre is 2 below the line
  };
  const Case cases[] = {
      {"round caps", 3, LineCap::round, 1, 255, 0},
      {"butt caps", 3, LineCap::butt, 1, 0, 0},
      {"width 0 draws nothing", 0, LineCap::round, 1, 0, 0},
      {"width follows the transform", 3, LineCap::butt, 2, 0, 255},
  };
  for (const Case& c : cases) {
    const Bytes mask = grayMask(12, 12, [&](BitmapContext& context) {
      context.setShouldAntialias(false);
      context.scaleBy(c.scale, c.scale);
      Path line;
      line.moveTo({3.2 / c.scale, 5.5 / c.scale});
      line.lineTo({9 / c.scale, 5.5 / c.scale});
      context.setStrokeColor(Color::gray(1, 1));
      context.setLineWidth(c.width);
      context.setLineCap(c.cap);
      context.setLineJoin(LineJoin::round);
      context.addPath(line);
      context.strokePath();
    });
    EXPECT_EQ(mask[5 * 12 + 2], c.expectedAtCap) << c.name;
    EXPECT_EQ(mask[7 * 12 + 5], c.expectedOffLine) << c.name;
    EXPECT_EQ(mask[5 * 12 + 5], c.width > 0 ? 255 : 0) << c.name;
  }
}

TEST(PathDrawingTest, RgbaFillsArePremultiplied) {
  std::vector<std::uint8_t> memory(2 * 1 * 4, 0);
  auto context = BitmapContext::create(memory.data(), 2, 1, 8, BitmapFormat::rgba8Premultiplied);
  context->setFillColor(Color{ColorSpace::sRGB, 1, 0, 0, 1});
  context->addPath(Path::rect(RectF(0, 0, 1, 1)));
  context->fillPath();
  context->setFillColor(Color{ColorSpace::sRGB, 0, 0, 1, 0.5});
  context->addPath(Path::rect(RectF(1, 0, 1, 1)));
  context->fillPath();
  EXPECT_EQ((std::vector<std::uint8_t>(memory.begin(), memory.begin() + 4)),
            (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(memory[4], 0);
  EXPECT_NEAR(memory[6], 128, 1);
  EXPECT_NEAR(memory[7], 128, 1);
  // The current path is used up by a fill: filling again draws nothing more.
  context->setFillColor(Color{ColorSpace::sRGB, 0, 1, 0, 1});
  context->fillPath();
  EXPECT_EQ(memory[1], 0);
}

TEST(PathDrawingTest, RoundedRectanglesBoundTheirRadii) {
  // Centre-sampled (aliased) fills of a 10 x 6 box at (1, 1): the corner arcs take the pixels
  // whose centres lie inside them.
  const RectF box(1, 1, 10, 6);
  const auto insideRounded = [&](double x, double y, double rx, double ry) {
    const double cx = std::clamp(x, box.minX() + rx, box.maxX() - rx);
    const double cy = std::clamp(y, box.minY() + ry, box.maxY() - ry);
    const double u = rx > 0 ? (x - cx) / rx : 0, v = ry > 0 ? (y - cy) / ry : 0;
    return box.minX() < x && x < box.maxX() && box.minY() < y && y < box.maxY() &&
           u * u + v * v < 1;
  };
  struct Case {
    const char* name;
    double cornerWidth, cornerHeight;
    double rx, ry;  // what is drawn
  };
  const Case cases[] = {
      {"asymmetric radii", 3, 1.5, 3, 1.5},
      {"radii beyond half the sides", 100, 100, 5, 3},
      {"negative radius: square corners", -4, 2, 0, 0},
      {"radius not a number: square corners", std::nan(""), 2, 0, 0},
  };
  for (const Case& c : cases) {
    const Bytes mask = filled(12, 8, Path::roundedRect(box, c.cornerWidth, c.cornerHeight), false);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(mask[static_cast<std::size_t>(y * 12 + x)],
                  insideRounded(x + 0.5, y + 0.5, c.rx, c.ry) ? 255 : 0)
            << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(PathDrawingTest, GrayContextsFillEllipsesInRectangles) {
  // An ellipse of 7 x 3 at (1.5, 0.5) in grey 0.5; pixels whose centres are clearly inside or
  // outside are checked, the current path is left for the next fill.
  const Bytes mask = grayMask(10, 5, [](BitmapContext& c) {
    c.setShouldAntialias(false);
    c.addPath(Path::rect(RectF(9, 4, 1, 1)));
    c.setGrayFillColor(0.5, 1);
    c.fillEllipseInRect(RectF(1.5, 0.5, 7, 3));
    c.setGrayFillColor(1, 1);
    c.fillPath();
  });
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      const double u = (x + 0.5 - 5) / 3.5, v = (y + 0.5 - 2) / 1.5;
      const double d = u * u + v * v;
      const std::uint8_t value = mask[static_cast<std::size_t>(y * 10 + x)];
      if (d < 0.85) {
        EXPECT_EQ(value, 128) << x << "," << y;
      } else if (d > 1.15) {
        EXPECT_EQ(value, 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(mask[4 * 10 + 9], 255);
}

}  // namespace
}  // namespace lumatel
