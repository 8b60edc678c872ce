#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/GaussianCascade.h"
#include "platform/imagefx/tests/FxTestPictures.h"

namespace lumatel {
namespace {

using testing::busyPicture;
using testing::makePixels;
using testing::maxDifference;
using testing::Pixels;
using testing::rendered;

// A true Gaussian (taps to 4 sigma, in double precision) over the clamped picture.
Pixels referenceGaussian(const Pixels& in, double sigma) {
  const int reach = static_cast<int>(std::ceil(4 * sigma));
  std::vector<double> kernel;
  double total = 0;
  for (int k = -reach; k <= reach; ++k) {
    kernel.push_back(std::exp(-k * k / (2 * sigma * sigma)));
    total += kernel.back();
  }
  for (double& k : kernel) k /= total;
  const int C = in.channels(), w = in.width, h = in.height;
  std::vector<double> across(in.bytes.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < C; ++c) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          sum += kernel[k + reach] * in.at(std::clamp(x + k, 0, w - 1), y, c);
        }
        across[(static_cast<std::size_t>(y) * w + x) * C + c] = sum;
      }
    }
  }
  Pixels out = in;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < C; ++c) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          sum += kernel[k + reach] *
                 across[(static_cast<std::size_t>(std::clamp(y + k, 0, h - 1)) * w + x) * C + c];
        }
        out.at(x, y, c) = static_cast<std::uint8_t>(std::lround(std::clamp(sum, 0.0, 255.0)));
      }
    }
  }
  return out;
}

double meanDifference(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.bytes.size(); ++i) sum += std::abs(a.bytes[i] - b.bytes[i]);
  return sum / static_cast<double>(a.bytes.size());
}

Pixels blurred(const Pixels& picture, double sigma) {
  const FxImage image = picture.image();
  return rendered(gaussianBlur(image.clampedToExtent(), sigma).cropped(image.extent()));
}

TEST(GaussianBlurTest, MatchesATrueGaussianAcrossTheRange) {
  struct Case {
    double sigma;
    int maxError;  // in bytes
  };
  // Small deviations take OpenCV's kernel; large ones the box cascade, which must stay within
  // 2 levels (3 boxes reach 3).
  const Case cases[] = {{0.7, 1}, {2, 1}, {5, 1}, {12, 1}, {12.5, 2}, {20, 2}, {45, 2}, {100, 2}};
  const Pixels picture = busyPicture(120, 90);
  for (const Case& c : cases) {
    const Pixels ours = blurred(picture, c.sigma);
    const Pixels reference = referenceGaussian(picture, c.sigma);
    EXPECT_LE(maxDifference(ours, reference), c.maxError) << "sigma " << c.sigma;
    EXPECT_LE(meanDifference(ours, reference), 0.3) << "sigma " << c.sigma;
  }
  // Deviations whose box sums outgrow 64 bits, on a small picture.
  const Pixels small = busyPicture(40, 30);
  for (const double sigma : {450.0, 1000.0}) {
    EXPECT_LE(maxDifference(blurred(small, sigma), referenceGaussian(small, sigma)), 2)
        << "sigma " << sigma;
  }
}

TEST(GaussianBlurTest, ClampedEdgesStayEvenAndTransparentOnesFade) {
  const Pixels flat = makePixels(FxFormat::rgba8, 50, 30,
                                 [](int, int, int c) { return c == 3 ? 255 : 90 + 40 * c; });
  const Pixels mask = makePixels(FxFormat::gray8, 50, 30, [](int, int, int) { return 200; });
  for (const double sigma : {0.0, 1.0, 8.0, 30.0, 200.0}) {
    EXPECT_EQ(blurred(flat, sigma), flat) << "sigma " << sigma;
    EXPECT_EQ(blurred(mask, sigma), mask) << "mask, sigma " << sigma;
  }
  for (const double sigma : {3.0, 30.0}) {
    const Pixels open = rendered(gaussianBlur(flat.image(), sigma));
    EXPECT_LT(open.at(0, 0, 3), 255) << sigma;
    EXPECT_LT(open.at(49, 29, 0), 90) << sigma;
  }
  EXPECT_EQ(rendered(gaussianBlur(flat.image(), 3)).at(25, 15, 3), 255);
}

// The cascade runs on the kernels of the processor's instruction set: every set it runs gives
// the baseline's bytes, for masks and colour, in 32-, 64- and 128-bit sums, clamped and not.
TEST(GaussianBlurTest, EveryKernelSetGivesTheSameBytes) {
  const Pixels colour = busyPicture(150, 110, 5);
  const Pixels mask =
      makePixels(FxFormat::gray8, 150, 110, [&](int x, int y, int) { return colour.at(x, y, 1); });
  const auto results = [&] {
    std::vector<Pixels> out;
    for (const double sigma : {12.5, 30.0, 100.0, 450.0}) {
      for (const Pixels* picture : {&colour, &mask}) {
        out.push_back(blurred(*picture, sigma));
        out.push_back(rendered(gaussianBlur(picture->image(), sigma)));
      }
    }
    return out;
  };
  cascade::forceKernels(&cascade::kBaselineKernels);
  const std::vector<Pixels> expected = results();
  for (const cascade::Kernels* set : cascade::availableKernels()) {
    cascade::forceKernels(set);
    EXPECT_EQ(results(), expected) << set->name();
  }
  cascade::forceKernels(nullptr);
}

// The cascade's arithmetic written out a line at a time: six running box sums in whole numbers
// over the line clamped at its ends, the last scaled to the nearest byte, in floats while every
// sum fits 32 bits and in doubles beyond.
std::vector<std::uint8_t> cascadeLine(const std::vector<std::uint8_t>& line, double sigma) {
  int pad = 0;
  double product = 1;
  for (const int r : gaussianCascadeRadii(sigma)) {
    pad += r;
    product *= 2 * r + 1;
  }
  const int n = static_cast<int>(line.size());
  std::vector<__int128> values;
  for (int i = -pad; i < n + pad; ++i) values.push_back(line[std::clamp(i, 0, n - 1)]);
  for (const int r : gaussianCascadeRadii(sigma)) {
    std::vector<__int128> sums(values.size() - 2 * r);
    __int128 sum = 0;
    for (int j = 0; j < 2 * r + 1; ++j) sum += values[j];
    sums[0] = sum;
    for (std::size_t i = 1; i < sums.size(); ++i)
      sums[i] = sum += values[i + 2 * r] - values[i - 1];
    values = std::move(sums);
  }
  std::vector<std::uint8_t> out;
  for (const __int128 sum : values) {
    const double value = 255 * product <= std::numeric_limits<std::int32_t>::max()
                             ? static_cast<float>(sum) * static_cast<float>(1 / product) + 0.5f
                             : static_cast<double>(sum) * (1 / product) + 0.5;
    out.push_back(value >= 255 ? 255 : static_cast<std::uint8_t>(value));
  }
  return out;
}

// Each row of each channel through cascadeLine.
Pixels rowsBlurred(const Pixels& in, double sigma) {
  Pixels out = in;
  for (int y = 0; y < in.height; ++y) {
    for (int c = 0; c < in.channels(); ++c) {
      std::vector<std::uint8_t> line;
      for (int x = 0; x < in.width; ++x) line.push_back(in.at(x, y, c));
      line = cascadeLine(line, sigma);
      for (int x = 0; x < in.width; ++x) out.at(x, y, c) = line[x];
    }
  }
  return out;
}

Pixels transposed(const Pixels& in) {
  return makePixels(in.format, in.height, in.width,
                    [&](int x, int y, int c) { return in.at(y, x, c); });
}

// The plain cascade across the rows, rounded to bytes, then down the columns.
Pixels plainCascade(const Pixels& in, double sigma) {
  return transposed(rowsBlurred(transposed(rowsBlurred(in, sigma)), sigma));
}

// Every set gives the plain cascade's bytes, on sides that are whole vector tiles and not, with
// groups of rows full and not, in 32-, 64- and 128-bit sums.
TEST(GaussianBlurTest, EveryKernelSetGivesThePlainCascadesBytes) {
  const Pixels colour = busyPicture(150, 110, 5);
  const Pixels wide = busyPicture(333, 70, 6);
  const Pixels mask =
      makePixels(FxFormat::gray8, 333, 70, [&](int x, int y, int) { return wide.at(x, y, 1); });
  for (const cascade::Kernels* set : cascade::availableKernels()) {
    cascade::forceKernels(set);
    for (const double sigma : {12.5, 30.0, 100.0, 450.0}) {
      for (const Pixels* picture : {&colour, &mask}) {
        EXPECT_EQ(blurred(*picture, sigma), plainCascade(*picture, sigma))
            << set->name() << ", sigma " << sigma << ", " << picture->channels() << " channels";
      }
    }
  }
  cascade::forceKernels(nullptr);
}

TEST(GaussianBlurTest, SameBytesOnAnyNumberOfThreads) {
  const Pixels picture = busyPicture(300, 200, 7);
  for (const double sigma : {4.0, 30.0}) {
    Pixels single;
    {
      ConcurrencyLimit limit(1);
      single = blurred(picture, sigma);
    }
    EXPECT_EQ(blurred(picture, sigma), single) << "sigma " << sigma;
  }
}

// The retouch brushes blur only the tiles they reach: a region cut out with the reach as its
// margin (clamped where it meets the picture's edge) blurs to the same bytes as the whole
// picture inside it, on both kernels.
TEST(GaussianBlurTest, ARegionWithItsReachBlursAsTheWholePicture) {
  const Pixels picture = busyPicture(260, 180, 3);
  for (const double sigma : {0.8, 4.0, 12.0, 12.5, 30.0}) {
    const Pixels whole = blurred(picture, sigma);
    const int reach = gaussianBlurReach(sigma);
    struct Area {
      int x, y, w, h;
    };
    // Inside, at the left and top edges, and at the right and bottom edges.
    for (const Area a : {Area{90, 70, 40, 30}, Area{0, 0, 50, 40}, Area{200, 150, 60, 30}}) {
      const int x0 = std::max(0, a.x - reach), y0 = std::max(0, a.y - reach);
      const int x1 = std::min(picture.width, a.x + a.w + reach);
      const int y1 = std::min(picture.height, a.y + a.h + reach);
      const Pixels cut = makePixels(FxFormat::rgba8, x1 - x0, y1 - y0, [&](int x, int y, int c) {
        return picture.at(x0 + x, y0 + y, c);
      });
      const Pixels part = blurred(cut, sigma);
      for (int y = a.y; y < a.y + a.h; ++y) {
        for (int x = a.x; x < a.x + a.w; ++x) {
          for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(part.at(x - x0, y - y0, c), whole.at(x, y, c))
                << "sigma " << sigma << " at " << x << "," << y << " channel " << c;
          }
        }
      }
    }
  }
}

TEST(GaussianBlurTest, NoDeviationChangesNothing) {
  const Pixels picture = busyPicture(20, 10);
  for (const double sigma : {0.0, -3.0, std::nan("")}) {
    EXPECT_EQ(blurred(picture, sigma), picture) << sigma;
  }
}

// Callers that blur a region rely on nothing lying beyond the reach: an opaque block, the
// largest input there is, blurs to exactly 0 past it, on both kernels.
TEST(GaussianBlurTest, NothingLiesBeyondTheReach) {
  for (const double sigma : {0.155, 1.0, 4.0, 12.0, 12.5, 50.0}) {
    const int reach = gaussianBlurReach(sigma);
    ASSERT_GT(reach, 0) << sigma;
    const int margin = reach + 3, side = 2 * margin + 20;
    const Pixels block = makePixels(FxFormat::gray8, side, side, [&](int x, int y, int) {
      return x >= margin && x < side - margin && y >= margin && y < side - margin ? 255 : 0;
    });
    const Pixels blurred = rendered(gaussianBlur(block.image(), sigma));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const int outside =
            std::max({margin - x, x - (side - margin - 1), margin - y, y - (side - margin - 1)});
        if (outside > reach) {
          ASSERT_EQ(blurred.at(x, y, 0), 0) << sigma << " at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(gaussianBlurReach(0), 0);
  EXPECT_EQ(gaussianBlurReach(std::nan("")), 0);
  EXPECT_EQ(gaussianBlurReach(1e12), gaussianBlurReach(kMaxGaussianSigma));
}

}  // namespace
}  // namespace lumatel
