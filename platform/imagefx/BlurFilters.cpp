// The even blurs: Gaussian, box (square mean) and disc (round mean, a lens's out-of-focus
// look).
#include <cmath>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/FilterShapes.h"
#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"
#include "platform/imagefx/GaussianBlur.h"
#include "platform/imagefx/OpenCvKernels.h"

namespace lumatel {
namespace {

constexpr double kMaxBoxRadius = 500;
constexpr double kMaxDiscRadius = 200;

FxImage boxBlur(const FxImage& image, double radius) {
  const FxPlane in = image.plane();
  // Rounds to whole pixels, halves upward: 0.4 becomes 0 and gives a plain copy, 0.5 becomes 1.
  const int r = static_cast<int>(std::lround(fx::saneValue(radius, 0, kMaxBoxRadius, 0)));
  if (r < 1) return fx::copyOf(in);
  return fx::deferredOutput(
      in, [r](const FxPlane& in, FxRaster& out) { fx::openCvBoxMean(in, out, r); });
}

// The mean over the pixels whose centres lie within `radius` of the pixel's centre. Each row
// of the disc is a run of one source row, summed from that row's prefix sums, so the cost per
// pixel grows with the radius, not with its square.
FxImage discBlur(const FxImage& image, double radius) {
  const FxPlane in = image.plane();
  const double r = fx::saneValue(radius, 0, kMaxDiscRadius, 0);
  // spans[dy] is how far the disc reaches left and right of centre, dy rows away. The last index
  // is therefore the vertical reach R.
  const std::vector<int> spans = fx::discHalfWidths(r);
  const int R = static_cast<int>(spans.size()) - 1;
  if (R < 1) return fx::copyOf(in);
  return fx::deferredOutput(in, [spans, R](const FxPlane& in, FxRaster& out) {
    const int w = out.width(), h = out.height();
    // The centre row counts once and the others twice, above and below: spans {2, 1, 0} give 5 + 2
    // * 3 + 2 * 1 = 13 pixels.
    std::uint32_t count = spans[0] * 2 + 1;
    for (int dy = 1; dy <= R; ++dy) count += 2 * (2 * spans[dy] + 1);
    const float inverse = 1.0f / static_cast<float>(count);

    // Tiles write separate rectangles of the output, so they need no locking, and their size
    // bounds the prefix table: with R = 200 a full tile has 464 rows of 3652 sums, about 6.8 MB
    // per thread.
    constexpr int kTileWidth = 512, kTileHeight = 64;
    const int tilesAcross = (w + kTileWidth - 1) / kTileWidth;
    const int tilesDown = (h + kTileHeight - 1) / kTileHeight;
    concurrentPerform(static_cast<std::size_t>(tilesAcross * tilesDown), [&](std::size_t tile) {
      const int x0 = static_cast<int>(tile % tilesAcross) * kTileWidth;
      const int y0 = static_cast<int>(tile / tilesAcross) * kTileHeight;
      const int tw = std::min(kTileWidth, w - x0), th = std::min(kTileHeight, h - y0);
      const int paddedWidth = tw + 2 * R;
      // One entry more than the padded pixels, for the leading zero that lets a run start at the
      // first pixel.
      const std::size_t prefixLength = static_cast<std::size_t>(paddedWidth + 1) * 4;
      const int rows = th + 2 * R;
      // Kept between tiles to spare allocations. resize leaves old values in place, so each tile
      // must refill all three buffers before reading them.
      thread_local std::vector<std::uint8_t> bytes;
      thread_local std::vector<std::uint32_t> prefix, sum;
      bytes.resize(static_cast<std::size_t>(paddedWidth) * 4);
      prefix.resize(prefixLength * rows);
      sum.resize(static_cast<std::size_t>(tw) * 4);
      for (int row = 0; row < rows; ++row) {
        fx::readRow(in, y0 - R + row, x0 - R, paddedWidth, bytes.data());
        std::uint32_t* p = prefix.data() + prefixLength * row;
        for (int c = 0; c < 4; ++c) p[c] = 0;
        // Stepping by 4 keeps the channels apart: entry n * 4 + c holds channel c summed over the
        // first n pixels.
        for (int i = 0; i < paddedWidth * 4; ++i) p[i + 4] = p[i] + bytes[i];
      }
      for (int y = 0; y < th; ++y) {
        // 32 bits are enough: a disc of radius 200 has about 126,000 pixels, and times 255 that is
        // some 32 million.
        std::fill(sum.begin(), sum.end(), 0u);
        for (int dy = -R; dy <= R; ++dy) {
          const int half = spans[std::abs(dy)];
          const std::uint32_t* p = prefix.data() + prefixLength * (y + R + dy);
          // Output column 0 sits at padded column R, and the right end is exclusive. With R = 2
          // and half = 1, prefix 4 minus prefix 1 leaves pixels 1, 2 and 3, centred on 2. This
          // needs half <= R, or left would start before the row.
          const std::uint32_t* right = p + (R + half + 1) * 4;
          const std::uint32_t* left = p + (R - half) * 4;
          for (int i = 0; i < tw * 4; ++i) sum[i] += right[i] - left[i];
        }
        std::uint8_t* target = out.row(y0 + y) + x0 * 4;
        for (int i = 0; i < tw * 4; ++i)
          target[i] = fx::toByte(static_cast<float>(sum[i]) * inverse);
      }
    });
  });
}

}  // namespace

// Each lambda reads its radius by the same key that its entry declares with a default, so the two
// spellings must change together.
void addBlurFilters(std::vector<FxFilterSpec>& filters) {
  filters.push_back({"CIGaussianBlur",
                     {{"inputRadius", 10.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return gaussianBlur(image, inputs.number("inputRadius"));
                     },
                     true});
  filters.push_back(
      {"CIBoxBlur", {{"inputRadius", 10.0}}, [](const FxImage& image, const FxInputs& inputs) {
         return boxBlur(image, inputs.number("inputRadius"));
       }});
  filters.push_back(
      {"CIDiscBlur", {{"inputRadius", 8.0}}, [](const FxImage& image, const FxInputs& inputs) {
         return discBlur(image, inputs.number("inputRadius"));
       }});
}

}  // namespace lumatel
