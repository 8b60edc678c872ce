// Skin smoothing by frequency separation: under the skin mask each pixel moves toward a large
// blur with part of the finest detail put back, less where the blur differs in brightness.
#include <algorithm>
#include <cmath>

#include "engine/core/LumatelCI.h"
#include "engine/tools/FaceTools.h"
#include "engine/tools/SkinMask.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel::FaceTools {
namespace {

// The Gaussian of the picture's part `area`, its edges extended as the whole picture's would
// be: `source` is `area` grown by the kernel's reach (within the picture), so every pixel of
// `area` reads what a blur of the whole picture reads.
RGBABuffer blurredPart(const RGBABuffer& picture, const IRect& source, double sigma) {
  const int w = static_cast<int>(source.w), h = static_cast<int>(source.h);
  const FxImage part =
      FxImage::fromPixels(FxFormat::rgba8, picture.row(static_cast<int>(source.y)) + source.x * 4,
                          w, h, static_cast<std::size_t>(picture.width()) * 4);
  return LumatelCI::render(gaussianBlur(part.clampedToExtent(), sigma).cropped({0, 0, w, h}), w, h);
}

struct PixelRows {
  const std::uint8_t* data;
  std::size_t rowBytes;
  std::int64_t x0, y0;  // the canvas position of the first byte
  const std::uint8_t* at(std::int64_t x, std::int64_t y) const {
    return data + (y - y0) * rowBytes + (x - x0) * 4;
  }
};

}  // namespace

RGBABuffer smoothSkin(const RGBABuffer& picture, const std::vector<FaceInfo>& faces,
                      double strength) {
  RGBABuffer out = picture.copy();
  if (faces.empty() || !(strength > 0)) return out;
  const SkinMask skin = skinMaskWithArea(picture, faces);
  if (skin.area.isEmpty()) return out;

  const int width = picture.width(), height = picture.height();
  const IRect canvas{0, 0, width, height};
  const double widest = widestFace(faces);
  const double largeSigma = std::max(0.014 * widest, 1.5);
  const double smallSigma = std::max(0.0025 * widest, 0.6);
  const IRect largeSource = skin.area.insetBy(-gaussianReach(largeSigma)).intersection(canvas);
  const IRect smallSource = skin.area.insetBy(-gaussianReach(smallSigma)).intersection(canvas);
  const RGBABuffer large = blurredPart(picture, largeSource, largeSigma);
  const RGBABuffer small = blurredPart(picture, smallSource, smallSigma);
  const PixelRows L{large.data(), static_cast<std::size_t>(large.width()) * 4, largeSource.x,
                    largeSource.y};
  const PixelRows F{small.data(), static_cast<std::size_t>(small.width()) * 4, smallSource.x,
                    smallSource.y};

  const float amount = static_cast<float>(std::min(strength, 100.0) / 100 * 0.7);
  const IRect& area = skin.area;
  forEachBand(static_cast<int>(area.y), static_cast<int>(area.maxY()), 16, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* m = skin.mask.data() + static_cast<std::size_t>(y) * width;
      const std::uint8_t* S = picture.row(y);
      std::uint8_t* target = out.row(y);
      for (std::int64_t x = area.x; x < area.maxX(); ++x) {
        const std::uint8_t* s = S + x * 4;
        if (m[x] == 0 || s[3] == 0) continue;
        const std::uint8_t* l = L.at(x, y);
        const std::uint8_t* f = F.at(x, y);
        const float k = m[x] / 255.0f * amount;
        const float d = std::fabs(0.3f * (float(l[0]) - s[0]) + 0.59f * (float(l[1]) - s[1]) +
                                  0.11f * (float(l[2]) - s[2])) /
                        255.0f;
        const float e = std::exp(-(d * d) / 0.0098f);
        const float alpha = s[3];
        for (int c = 0; c < 3; ++c) {
          const float sc = s[c];
          const float v = sc + k * e * ((l[c] + 0.35f * (sc - f[c])) - sc);
          target[x * 4 + c] = static_cast<std::uint8_t>(std::max(std::min(v, alpha), 0.0f) + 0.5f);
        }
      }
    }
  });
  return out;
}

}  // namespace lumatel::FaceTools
