// The stylizing filters: edges, edge work (ink lines), the comic effect, bloom and vignette.
#include <cmath>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/imagefx/BilinearSampler.h"
#include "platform/imagefx/FxFilterSpec.h"
#include "platform/imagefx/FxKernels.h"

namespace lumatel {
namespace {

constexpr double kMaxIntensity = 1000;
constexpr double kMaxLineWidth = 200;

// Edges: per colour channel the Sobel gradient, scaled so that a step from 0 to 1 across
// the pixel reads 1, its length times the intensity; alpha is kept, so flat areas turn black.
FxImage edges(const FxImage& image, double intensity) {
  const FxPlane in = image.plane();
  const float k = static_cast<float>(fx::saneValue(intensity, 0, kMaxIntensity, 0));
  return fx::deferredOutput(in, [k](const FxPlane& in, FxRaster& out) {
    const int w = out.width();
    fx::forEachBand(out.height(), 16, [&](int first, int end) {
      const FxRaster halo = fx::paddedCopy(in, -1, first - 1, w + 2, end - first + 2);
      for (int y = first; y < end; ++y) {
        const std::uint8_t* above = halo.row(y - first);
        const std::uint8_t* middle = halo.row(y - first + 1);
        const std::uint8_t* below = halo.row(y - first + 2);
        std::uint8_t* target = out.row(y);
        for (int x = 0; x < w; ++x) {
          const int l = x * 4, c = l + 4, r = l + 8;
          for (int ch = 0; ch < 3; ++ch) {
            const float gx = (above[r + ch] + 2.0f * middle[r + ch] + below[r + ch]) -
                             (above[l + ch] + 2.0f * middle[l + ch] + below[l + ch]);
            const float gy = (below[l + ch] + 2.0f * below[c + ch] + below[r + ch]) -
                             (above[l + ch] + 2.0f * above[c + ch] + above[r + ch]);
            target[x * 4 + ch] = fx::toByte(k * 0.25f * std::sqrt(gx * gx + gy * gy));
          }
          target[x * 4 + 3] = middle[c + 3];
        }
      }
    });
  });
}

// The luminance of each pixel's own colour (unpremultiplied), as a mask beside the picture.
FxPlane luminancePlane(const FxPlane& in) {
  auto grey = std::make_shared<FxRaster>(FxFormat::gray8, in.raster->width(), in.raster->height());
  fx::forEachBand(grey->height(), 16, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      const std::uint8_t* p = in.raster->row(y);
      std::uint8_t* target = grey->row(y);
      for (int x = 0; x < grey->width(); ++x, p += 4) {
        const float a = p[3];
        target[x] = a == 0 ? 0 : fx::toByte(fx::luminance(p[0], p[1], p[2]) * 255.0f / a);
      }
    }
  });
  return {grey, in.placement, in.edge};
}

// Ink in 0...1 from a luminance and its Gaussian: lines where a pixel is darker than its
// surroundings by more than a few levels (fewer would pick up grain; the lines' width follows
// the Gaussian's), and the darkest shadows filled in, as a woodcut's black areas are.
inline float inkOf(float luminance, float surround) {
  const float line = std::clamp((surround - luminance - 4.0f) / 6.0f, 0.0f, 1.0f);
  const float shadow = std::clamp((64.0f - luminance) / 32.0f, 0.0f, 1.0f);
  return std::max(line, shadow);
}

// Edge work: black ink (above) on white paper, as opaque as the picture; radius is the
// Gaussian's deviation and so the lines' width.
FxImage edgeWork(const FxImage& image, double radius) {
  const FxPlane in = image.plane();
  const double sigma = fx::saneValue(radius, 0.5, kMaxLineWidth, 0.5);
  return fx::deferredOutput(in, [sigma](const FxPlane& in, FxRaster& out) {
    const FxPlane grey = luminancePlane(in);
    const FxPlane surround = gaussianBlur(FxImage::fromPlane(grey), sigma).plane();
    const int w = out.width();
    fx::forEachBand(out.height(), 16, [&](int first, int end) {
      for (int y = first; y < end; ++y) {
        const std::uint8_t* p = in.raster->row(y);
        const std::uint8_t* l = grey.raster->row(y);
        const std::uint8_t* g = surround.raster->row(y);
        std::uint8_t* target = out.row(y);
        for (int x = 0; x < w; ++x) {
          const float alpha = p[x * 4 + 3];
          const std::uint8_t paper = fx::toByte((1.0f - inkOf(l[x], g[x])) * alpha);
          target[x * 4] = target[x * 4 + 1] = target[x * 4 + 2] = paper;
          target[x * 4 + 3] = p[x * 4 + 3];
        }
      }
    });
  });
}

// The comic look: the picture's colours shaded by a halftone dot screen of the luminance
// (dots 6 pixels apart on a 45-degree grid from the plane's origin, growing with darkness)
// and outlined in black ink as in edge work (deviation 1.5).
FxImage comicEffect(const FxImage& image) {
  constexpr double kPitch = 6, kOutlineSigma = 1.5, kToneSigma = 2;
  constexpr float kDotShade = 0.55f;
  return fx::deferredOutput(image.plane(), [](const FxPlane& in, FxRaster& out) {
    const FxPlane grey = luminancePlane(in);
    const FxImage greyImage = FxImage::fromPlane(grey);
    const FxPlane outline = gaussianBlur(greyImage, kOutlineSigma).plane();
    const FxPlane tone = gaussianBlur(greyImage, kToneSigma).plane();
    const int w = out.width();
    const double x0 = in.placement.x + 0.5, y0 = static_cast<double>(in.placement.maxY()) - 0.5;
    const double toCells = 1 / (std::sqrt(2.0) * kPitch);
    fx::forEachBand(out.height(), 16, [&](int first, int end) {
      for (int y = first; y < end; ++y) {
        const std::uint8_t* p = in.raster->row(y);
        const std::uint8_t* l = grey.raster->row(y);
        const std::uint8_t* g = outline.raster->row(y);
        const std::uint8_t* t = tone.raster->row(y);
        std::uint8_t* target = out.row(y);
        const double py = y0 - y;
        for (int x = 0; x < w; ++x) {
          // The screen's axes turned by 45 degrees, in cells: dot centres at whole numbers.
          const double px = x0 + x;
          const double u = (px + py) * toCells, v = (px - py) * toCells;
          const double distance = kPitch * std::hypot(u - std::round(u), v - std::round(v));
          // A black dot would fill its cell at radius pitch / sqrt 2.
          const double dot = kPitch / std::sqrt(2.0) * std::sqrt(1.0 - t[x] / 255.0);
          // Dots smaller than a pixel fade in rather than leave specks on white.
          const float inDot = static_cast<float>(std::clamp(dot - distance + 0.5, 0.0, 1.0) *
                                                 std::min(2 * dot, 1.0));
          const float shade = (1.0f - (1.0f - kDotShade) * inDot) * (1.0f - inkOf(l[x], g[x]));
          fx::Float4 colour = fx::loadPixel(p + x * 4);
          const float alpha = colour[3];
          colour *= shade;
          colour[3] = alpha;
          fx::storePixel(colour, target + x * 4);
        }
      }
    });
  });
}

// Bloom: the picture screened with a Gaussian of itself times the intensity, channel by
// channel on 0...1 values: out = s + k g - s k g. Bright areas glow into their surroundings,
// dark glow adds little.
FxImage bloom(const FxImage& image, double radius, double intensity) {
  const FxPlane in = image.plane();
  const float k = static_cast<float>(fx::saneValue(intensity, 0, kMaxIntensity, 0));
  const std::size_t bytes = in.raster->rowBytes();
  return fx::combineWithBlur(
      in, radius, [=](const std::uint8_t* p, const std::uint8_t* b, std::uint8_t* target) {
        for (std::size_t i = 0; i < bytes; ++i) {
          const float s = p[i] / 255.0f, glow = k * (b[i] / 255.0f);
          target[i] = fx::toByte(255.0f * (s + glow - s * glow));
        }
      });
}

// Vignette: with d the distance from the extent's centre over half its diagonal (0 at the
// centre, 1 in the corners), colours are scaled by 1 - intensity * smoothstep(1 - radius / 2,
// 1, d); radius 0 leaves the picture, 2 darkens from the centre outwards, and negative
// intensities lighten. Alpha is kept.
FxImage vignette(const FxImage& image, double intensity, double radius) {
  const FxPlane in = image.plane();
  const double k = fx::saneValue(intensity, -kMaxIntensity, kMaxIntensity, 0);
  const double start = 1 - fx::saneValue(radius, 0, 2, 0) / 2;
  if (k == 0 || start >= 1) return fx::copyOf(in);
  return fx::deferredOutput(in, [k, start](const FxPlane& in, FxRaster& out) {
    const int w = out.width(), h = out.height();
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    const double halfDiagonal = std::max(std::hypot(w / 2.0, h / 2.0), 1e-9);
    fx::forEachBand(h, 16, [&](int first, int end) {
      for (int y = first; y < end; ++y) {
        const std::uint8_t* p = in.raster->row(y);
        std::uint8_t* target = out.row(y);
        for (int x = 0; x < w; ++x) {
          const double d = std::hypot(x - cx, y - cy) / halfDiagonal;
          const double t = std::clamp((d - start) / (1 - start), 0.0, 1.0);
          const float factor = static_cast<float>(1 - k * t * t * (3 - 2 * t));
          for (int c = 0; c < 3; ++c) target[x * 4 + c] = fx::toByte(p[x * 4 + c] * factor);
          target[x * 4 + 3] = p[x * 4 + 3];
        }
      }
    });
  });
}

}  // namespace

void addStylizeFilters(std::vector<FxFilterSpec>& filters) {
  filters.push_back(
      {"CIEdges", {{"inputIntensity", 1.0}}, [](const FxImage& image, const FxInputs& inputs) {
         return edges(image, inputs.number("inputIntensity"));
       }});
  filters.push_back(
      {"CIEdgeWork", {{"inputRadius", 3.0}}, [](const FxImage& image, const FxInputs& inputs) {
         return edgeWork(image, inputs.number("inputRadius"));
       }});
  filters.push_back({"CIComicEffect", {}, [](const FxImage& image, const FxInputs&) {
                       return comicEffect(image);
                     }});
  filters.push_back({"CIBloom",
                     {{"inputRadius", 10.0}, {"inputIntensity", 0.5}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return bloom(image, inputs.number("inputRadius"),
                                    inputs.number("inputIntensity"));
                     }});
  filters.push_back({"CIVignette",
                     {{"inputIntensity", 0.0}, {"inputRadius", 1.0}},
                     [](const FxImage& image, const FxInputs& inputs) {
                       return vignette(image, inputs.number("inputIntensity"),
                                       inputs.number("inputRadius"));
                     }});
}

}  // namespace lumatel
