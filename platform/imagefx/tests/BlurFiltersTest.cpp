#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::busyPicture;
using testing::filtered;
using testing::makePixels;
using testing::maxDifference;
using testing::Pixels;

// The mean over the pixels (dx, dy) that `inside` accepts, edges clamped.
Pixels bruteMean(const Pixels& in, int reach, const std::function<bool(int, int)>& inside) {
  Pixels out = in;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        int count = 0;
        for (int dy = -reach; dy <= reach; ++dy) {
          for (int dx = -reach; dx <= reach; ++dx) {
            if (!inside(dx, dy)) continue;
            sum +=
                in.at(std::clamp(x + dx, 0, in.width - 1), std::clamp(y + dy, 0, in.height - 1), c);
            ++count;
          }
        }
        out.at(x, y, c) = static_cast<std::uint8_t>(std::lround(sum / count));
      }
    }
  }
  return out;
}

TEST(BlurFiltersTest, BoxAndDiscAreMeansOverTheirShapes) {
  const Pixels picture = busyPicture(47, 31);
  struct Case {
    const char* name;
    double radius;
    int reach;
    std::function<bool(int, int)> inside;
  };
  const auto square = [](int, int) { return true; };
  const Case cases[] = {
      {"CIBoxBlur", 1, 1, square},
      {"CIBoxBlur", 2.6, 3, square},
      {"CIBoxBlur", 12, 12, square},
      {"CIDiscBlur", 1, 1, [](int dx, int dy) { return dx * dx + dy * dy <= 1; }},
      {"CIDiscBlur", 4.5, 4, [](int dx, int dy) { return dx * dx + dy * dy <= 20.25; }},
      {"CIDiscBlur", 17, 17, [](int dx, int dy) { return dx * dx + dy * dy <= 289; }},
  };
  for (const Case& c : cases) {
    const Pixels ours = filtered(c.name, picture, {{"inputRadius", c.radius}});
    EXPECT_LE(maxDifference(ours, bruteMean(picture, c.reach, c.inside)), 1)
        << c.name << " " << c.radius;
  }
}

// Opaque black with the pixels that `lit` accepts white.
Pixels whiteOnBlack(int width, int height, const std::function<bool(int, int)>& lit) {
  return makePixels(FxFormat::rgba8, width, height,
                    [&](int x, int y, int c) { return c == 3 || lit(x, y) ? 255 : 0; });
}

TEST(BlurFiltersTest, MotionBlurStreaksAlongItsAngle) {
  // A vertical line smeared sideways covers 2 radius pixels, evenly (each pass's bilinear
  // samples may reach one pixel further).
  const Pixels line = whiteOnBlack(80, 9, [](int x, int) { return x == 40; });
  const Pixels streak =
      filtered("CIMotionBlur", line, {{"inputRadius", 10.0}, {"inputAngle", 0.0}});
  for (int x = 0; x < 80; ++x) {
    const int v = streak.at(x, 4, 0);
    if (std::abs(x - 40) <= 9) {
      EXPECT_NEAR(v, 255 / 21.0, 2) << x;
    } else if (std::abs(x - 40) >= 13) {
      EXPECT_EQ(v, 0) << x;
    }
  }
  // 90 degrees smears a horizontal line up and down.
  const Pixels across = whiteOnBlack(9, 60, [](int, int y) { return y == 30; });
  const Pixels upright = filtered("CIMotionBlur", across,
                                  {{"inputRadius", 10.0}, {"inputAngle", std::numbers::pi / 2}});
  EXPECT_GT(upright.at(4, 22, 0), 5);
  EXPECT_EQ(upright.at(4, 18, 0), 0);
  EXPECT_EQ(upright.at(4, 30, 3), 255);
  // 45 degrees counts counter-clockwise with y upwards: up and to the right on screen.
  const Pixels dot = whiteOnBlack(41, 41, [](int x, int y) { return x == 20 && y == 20; });
  const Pixels diagonal =
      filtered("CIMotionBlur", dot, {{"inputRadius", 8.0}, {"inputAngle", std::numbers::pi / 4}});
  EXPECT_GT(diagonal.at(24, 16, 0), 0);
  EXPECT_GT(diagonal.at(16, 24, 0), 0);
  EXPECT_EQ(diagonal.at(24, 24, 0), 0);
  EXPECT_EQ(diagonal.at(16, 16, 0), 0);
}

TEST(BlurFiltersTest, LongMotionStreaksStayEven) {
  // Long streaks are computed in passes; together they must weigh every pixel alike.
  const Pixels bar = whiteOnBlack(400, 5, [](int x, int) { return x >= 195 && x < 205; });
  const Pixels streak =
      filtered("CIMotionBlur", bar, {{"inputRadius", 100.0}, {"inputAngle", 0.0}});
  const double even = 255.0 * 10 / 201;
  for (int x = 110; x < 290; ++x) {
    EXPECT_NEAR(streak.at(x, 2, 0), even, 1.5) << x;
  }
  EXPECT_EQ(streak.at(80, 2, 0), 0);
  EXPECT_EQ(streak.at(320, 2, 0), 0);
}

TEST(BlurFiltersTest, ZoomBlurStreaksAlongRaysFromItsCentre) {
  const int size = 81;
  // The centre (30.5, 50.5) on the plane is raster pixel (30, 30): y counts up from the
  // bottom, 81 - 50.5 - 0.5 = 30.
  const PointF center{30.5, 50.5};
  const auto angleOf = [](int x, int y) { return std::atan2(y - 30.0, x - 30.0); };
  // Eight sectors around the centre: constant along every ray, so a zoom changes little.
  const Pixels sectors = makePixels(FxFormat::rgba8, size, size, [&](int x, int y, int c) {
    const int sector =
        static_cast<int>(std::floor((angleOf(x, y) + std::numbers::pi) / (std::numbers::pi / 4)));
    return c == 3 ? 255 : (sector * 37 + c * 50) % 256;
  });
  // Rings around the centre: a zoom blurs them.
  const Pixels rings = makePixels(FxFormat::rgba8, size, size, [&](int x, int y, int c) {
    return c == 3 ? 255 : (static_cast<int>(std::hypot(x - 30.0, y - 30.0)) / 3 % 2) * 200;
  });
  const auto changedShare = [&](const Pixels& in) {
    const Pixels out = filtered("CIZoomBlur", in, {{"inputCenter", center}, {"inputAmount", 30.0}});
    int changed = 0;
    for (std::size_t i = 0; i < in.bytes.size(); ++i)
      changed += std::abs(in.bytes[i] - out.bytes[i]) > 8;
    EXPECT_EQ(out.at(30, 30, 0), in.at(30, 30, 0));
    return static_cast<double>(changed) / static_cast<double>(in.bytes.size());
  };
  EXPECT_LT(changedShare(sectors), 0.08);
  EXPECT_GT(changedShare(rings), 0.3);
  EXPECT_EQ(filtered("CIZoomBlur", rings, {{"inputCenter", center}, {"inputAmount", 0.0}}), rings);
}

}  // namespace
}  // namespace lumatel
