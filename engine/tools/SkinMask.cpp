// The skin mask: face ellipses with the eyes, brows, lips and nostrils cut out, kept where the
// colour is skin-like, softened by a blur.
#include "engine/tools/SkinMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/tools/FaceTools.h"
#include "engine/tools/MaskPass.h"
#include "platform/dispatch/ParallelBands.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/imagefx/GaussianBlur.h"

namespace lumatel::FaceTools {
namespace {

// The list must not be empty, since front() is read first; both callers skip regions of fewer than
// three points.
RectF pointBounds(const std::vector<PointF>& points) {
  double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
  for (const PointF& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return RectF(minX, minY, maxX - minX, maxY - minY);
}

void fillEllipse(BitmapContext& context, const RectF& rect) {
  context.addPath(Path::ellipse(rect));
  context.fillPath();
}

// Draws every face and returns the union of the white ellipses' pixels, clipped to the canvas.
IRect drawFaces(BitmapContext& context, const std::vector<FaceInfo>& faces, const IRect& canvas) {
  IRect drawn = IRect::zero;
  for (const FaceInfo& face : faces) {
    const double bx = face.bounds.origin.x, by = face.bounds.origin.y;
    const double bw = face.bounds.size.width, bh = face.bounds.size.height;
    // A box 100 x 100 at (50, 80) gives an oval from x = 52 to 148 and y = 62 to 174: it rises 18
    // above the box and stops 6 short of its bottom.
    const RectF oval(bx + 0.02 * bw, by - 0.18 * bh, 0.96 * bw, 1.12 * bh);
    context.setGrayFillColor(1, 1);
    fillEllipse(context, oval);
    // The cut-outs are not taken off the union, as they only clear bytes; the rectangle may be
    // larger than needed but still holds every non-zero byte.
    drawn = drawn.unionWith(IRect::covering(oval.standardized()).intersection(canvas));

    // Black must follow the white oval, or the oval would cover the cut-outs again.
    context.setGrayFillColor(0, 1);
    // A margin that scales with the face: 7 pixels for a box 200 wide.
    const double o = 0.035 * bw;
    for (const std::vector<PointF>* region :
         {&face.leftEye, &face.rightEye, &face.leftBrow, &face.rightBrow, &face.lips}) {
      if (region->size() < 3) continue;
      const RectF r = pointBounds(*region);
      fillEllipse(context,
                  RectF(r.minX() - o, r.minY() - o, r.width() + 2 * o, r.height() + 2 * o));
    }
    if (face.nose.size() >= 3) {
      const RectF n = pointBounds(face.nose);
      // Only the lower half of the nose is cut out, so its bridge stays in the mask. With a margin
      // of 7, a nose from y = 100 to 140 clears an ellipse from 120 to 147.
      const double midY = n.minY() + 0.5 * n.height();
      fillEllipse(context, RectF(n.minX() - o, midY, n.width() + 2 * o, 0.5 * n.height() + o));
    }
  }
  return drawn;
}

// Full-range YCbCr of JPEG on the straight colour: skin lies in 70 < Cb < 135, 128 < Cr < 180.
bool isSkinColour(const std::uint8_t* pixel) {
  // Colours are divided by alpha to undo premultiplication, with 1 as the least divisor so that a
  // transparent pixel does not divide by zero. Such a pixel, with colour 0, gets Cr = 128 exactly
  // and fails the strict test.
  const float a = static_cast<float>(std::max<std::uint8_t>(pixel[3], 1));
  const float r = pixel[0] / a * 255.0f;
  const float g = pixel[1] / a * 255.0f;
  const float b = pixel[2] / a * 255.0f;
  // The straight colour (220, 170, 140) gives Cb of about 105 and Cr of about 155, so it counts as
  // skin.
  const float cb = 128.0f - 0.168736f * r - 0.331264f * g + 0.5f * b;
  const float cr = 128.0f + 0.5f * r - 0.418688f * g - 0.081312f * b;
  return cb > 70.0f && cb < 135.0f && cr > 128.0f && cr < 180.0f;
}

void keepSkinColours(std::vector<std::uint8_t>& mask, const RGBABuffer& picture,
                     const IRect& area) {
  const int width = picture.width();
  // Each band writes only its own rows and each byte depends on its own pixel alone, so the bands
  // need no lock.
  forEachBand(static_cast<int>(area.y), static_cast<int>(area.maxY()), 16, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      std::uint8_t* m = mask.data() + static_cast<std::size_t>(y) * width;
      const std::uint8_t* row = picture.row(y);
      for (std::int64_t x = area.x; x < area.maxX(); ++x) {
        // Bytes are cleared or left alone, never raised: the ovals' partly covered edge bytes keep
        // their value and the area still bounds the mask.
        if (m[x] != 0 && !isSkinColour(row + x * 4)) m[x] = 0;
      }
    }
  });
}

}  // namespace

std::vector<std::uint8_t> blurredMask(const std::vector<std::uint8_t>& mask, int width, int height,
                                      double sigma) {
  return maskPass(mask, width, height,
                  [sigma](const FxImage& m) { return gaussianBlur(m, sigma); });
}

std::int64_t gaussianReach(double sigma) {
  // A sigma of 3, if under the ceiling, reaches 12 + 2 = 14 pixels. Capping sigma first keeps the
  // cast to an integer finite for an infinite one.
  return static_cast<std::int64_t>(std::ceil(4 * std::min(sigma, kMaxGaussianSigma))) + 2;
}

double widestFace(const std::vector<FaceInfo>& faces) {
  double widest = 0;
  for (const FaceInfo& face : faces) widest = std::max(widest, face.bounds.size.width);
  return widest;
}

SkinMask drawnSkin(const RGBABuffer& picture, const std::vector<FaceInfo>& faces) {
  const int width = picture.width(), height = picture.height();
  const IRect canvas{0, 0, width, height};
  SkinMask skin{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0),
                IRect::zero};
  // The context draws straight into the mask's bytes. If it can't be made, the mask stays 0 and
  // the area empty, which the later steps take as no skin.
  if (auto context = BitmapContext::create(skin.mask.data(), width, height,
                                           static_cast<std::size_t>(width), BitmapFormat::gray8)) {
    // Face boxes count y downward and the context counts it upward, so y becomes height - y: in a
    // canvas 100 high, y = 10 is drawn at 90.
    context->translateBy(0, height);
    context->scaleBy(1, -1);
    skin.area = drawFaces(*context, faces, canvas);
  }
  if (!skin.area.isEmpty()) keepSkinColours(skin.mask, picture, skin.area);
  return skin;
}

void soften(SkinMask& skin, int width, int height, double sigma) {
  // Written as a negation so that a NaN sigma also leaves the mask as it is.
  if (skin.area.isEmpty() || !(sigma > 0)) return;
  // The blur of a mask that is 0 outside `area` is 0 beyond the reach of the kernel, so only
  // the area grown by that reach is blurred: the same bytes as blurring the whole canvas, whose
  // edges the grown area keeps where it meets them.
  const IRect blurArea =
      skin.area.insetBy(-gaussianReach(sigma)).intersection({0, 0, width, height});
  const int bw = static_cast<int>(blurArea.w), bh = static_cast<int>(blurArea.h);
  std::vector<std::uint8_t> part(static_cast<std::size_t>(bw) * bh);
  for (int y = 0; y < bh; ++y) {
    // The copy is packed bw bytes to a row while the mask keeps its stride of width, so rows are
    // moved one at a time.
    std::memcpy(part.data() + static_cast<std::size_t>(y) * bw,
                skin.mask.data() + (blurArea.y + y) * width + blurArea.x, bw);
  }
  part = blurredMask(part, bw, bh, sigma);
  // Outside blurArea the mask is 0 already.
  for (int y = 0; y < bh; ++y) {
    std::memcpy(skin.mask.data() + (blurArea.y + y) * width + blurArea.x,
                part.data() + static_cast<std::size_t>(y) * bw, bw);
  }
  // The blur has spread non-zero bytes past the old area, so the area must grow too, or callers
  // that work only inside it would miss the soft edge.
  skin.area = blurArea;
}

SkinMask skinMaskWithArea(const RGBABuffer& picture, const std::vector<FaceInfo>& faces) {
  SkinMask skin = drawnSkin(picture, faces);
  // The widest face sets one blur for all: faces 100 and 200 wide are both softened with sigma 6.
  const double sigma = faces.empty() ? 3.0 : 0.03 * widestFace(faces);
  // Softening comes after the colour test, which would otherwise cut hard holes into the blurred
  // edge.
  soften(skin, picture.width(), picture.height(), sigma);
  return skin;
}

std::vector<std::uint8_t> skinMask(const RGBABuffer& picture, const std::vector<FaceInfo>& faces) {
  return skinMaskWithArea(picture, faces).mask;
}

}  // namespace lumatel::FaceTools
