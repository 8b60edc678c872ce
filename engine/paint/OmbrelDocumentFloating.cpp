// The painting document's moves and copies of pixels: lifting the selected pixels out of the
// active layer, placing them back through a transform, stamping a buffer into a layer and
// copying the selected pixels of a layer or of the composite.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/FloatToByte.h"
#include "engine/paint/CanvasSelection.h"
#include "engine/paint/LayerOnGrid.h"
#include "engine/paint/OmbrelDocument.h"
#include "engine/paint/TileParts.h"
#include "engine/paint/TileSamplers.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Whole-pixel offsets beyond this put any buffer off every canvas.
constexpr double kLargestOffset = 9.0e15;

// Rounds p × m ÷ 255 to the nearest whole number. As 255 is odd there are no ties, so the results
// for m and 255 − m add up to exactly p: 200 splits at m = 128 into 100 and 100, and 201 into 101
// and 100.
std::uint8_t scaledByte(unsigned p, unsigned m) {
  return static_cast<std::uint8_t>((p * m + 127u) / 255u);
}

// The source over rule of stamping, one row; the source colour is scaled by m.
template <bool AlphaLocked, bool Selected>
void stampRow(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* selection, int count,
              float m0) {
  for (int i = 0; i < count; ++i, dst += 4, src += 4) {
    if (src[3] == 0) continue;
    float m = m0;
    if constexpr (Selected) m = m * (selection[i] / 255.0f);
    if (m == 0.0f) continue;
    // The buffer's colours are premultiplied, so the effective source alpha k is its alpha times
    // m, while the colour itself needs only the factor m.
    const float k = src[3] / 255.0f * m;
    const float da = dst[3] / 255.0f;
    if constexpr (AlphaLocked) {
      // With locked alpha a fully transparent pixel has to stay that way, so there is nothing to
      // colour.
      if (da == 0.0f) continue;
      for (int c = 0; c < 3; ++c) {
        // Divides the source alpha out and rescales to the destination's alpha, so the result
        // stays premultiplied by an alpha that does not change. Opaque red at m = 0.5 over opaque
        // blue gives 0.5 red and 0.5 blue, still opaque.
        const float straight = static_cast<float>(src[c]) / static_cast<float>(src[3]);
        const float v = dst[c] / 255.0f;
        dst[c] = floatToByte((da * straight - v) * k + v);
      }
    } else {
      for (int c = 0; c < 3; ++c) {
        dst[c] = floatToByte(src[c] / 255.0f * m + dst[c] / 255.0f * (1.0f - k));
      }
      dst[3] = floatToByte(k + (1.0f - k) * da);
    }
  }
}

using StampRowFunction = void (*)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int,
                                  float);

StampRowFunction stampRowFor(bool alphaLocked, bool selected) {
  if (alphaLocked) return selected ? stampRow<true, true> : stampRow<true, false>;
  return selected ? stampRow<false, true> : stampRow<false, false>;
}

// Whether any pixel of the part would be written: visible in the source and not masked out.
bool writesAny(const RGBABuffer& buffer, std::int64_t x, std::int64_t y, const IRect& part,
               const CanvasSelection* selection, float m0) {
  if (!(m0 != 0.0f)) return false;
  for (std::int64_t py = part.y; py < part.maxY(); ++py) {
    // The part comes from a rectangle already clipped to the buffer placed at (x, y), so both
    // differences are inside the buffer.
    const std::uint8_t* src = buffer.row(static_cast<int>(py - y)) + (part.x - x) * 4;
    const std::uint8_t* sel = selection ? selection->row(py) + part.x : nullptr;
    for (std::int64_t i = 0; i < part.w; ++i) {
      if (src[i * 4 + 3] != 0 && (!sel || sel[i] != 0)) return true;
    }
  }
  return false;
}

// The bounding box of the rectangle's corners mapped through the transform.
RectF mapped(const RectF& rect, const AffineTransform& transform) {
  // All four corners are needed because a rotation or skew can make any of them the outermost one.
  const PointF corners[] = {{rect.minX(), rect.minY()},
                            {rect.maxX(), rect.minY()},
                            {rect.minX(), rect.maxY()},
                            {rect.maxX(), rect.maxY()}};
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const PointF& corner : corners) {
    const PointF p = transform.apply(corner);
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return RectF(minX, minY, maxX - minX, maxY - minY);
}

// Accepts shifts such as (−3, 12) and refuses (2.5, 0), which has to be resampled. The size limit
// also refuses infinities, which pass the trunc test, and so keeps the later conversion to 64-bit
// integers defined.
bool isWholePixelTranslation(const AffineTransform& t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && std::trunc(t.tx) == t.tx &&
         std::trunc(t.ty) == t.ty && std::fabs(t.tx) < kLargestOffset &&
         std::fabs(t.ty) < kLargestOffset;
}

}  // namespace

// Splits each pixel between a new buffer and the layer in proportion to the selection, in one
// pass. Without a selection the layer's content bounds are lifted. The result remembers the
// layer's id so that placeFloating can find its way back after the stack has been reordered.
// Returns null for a locked layer or an empty area.
FloatingPtr OmbrelDocument::liftFloating() {
  Layer& layer = activeLayer();
  if (layer.isLocked) return nullptr;
  const CanvasSelection selection(selection_, width(), height());
  std::optional<IRect> area =
      selection.present() ? std::optional<IRect>(selection.bounds()) : layer.contentBounds();
  if (!area || area->isEmpty()) return nullptr;
  RGBABuffer buffer(area->w, area->h);
  // Each tile writes only itself and its own columns and rows of the buffer.
  forEachTilePart(grid_, *area, [&](std::size_t, int index, const IRect& part) {
    // An empty slot has nothing to lift; asking for a writable tile here would create one for no
    // gain.
    if (!layer.tiles()[static_cast<std::size_t>(index)]) return;
    const IRect tileRect = grid_.rect(index);
    std::uint8_t* pixels = layer.writableTile(index).pixels();
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      std::uint8_t* out = buffer.row(static_cast<int>(y - area->y)) + (part.x - area->x) * 4;
      std::uint8_t* in = pixels + tileOffset(tileRect, part.x, y);
      for (std::int64_t i = 0; i < part.w; ++i, out += 4, in += 4) {
        const unsigned m = selection.value(part.x + i, y);
        if (m == 0) continue;
        for (int c = 0; c < 4; ++c) {
          // The buffer's share must be taken before the layer's byte is overwritten on the next
          // line. Together the two shares equal the old byte, so a soft edge loses nothing to
          // rounding.
          out[c] = scaledByte(in[c], m);
          in[c] = scaledByte(in[c], 255u - m);
        }
      }
    }
  });
  markDirty(*area);
  return std::make_shared<const Floating>(std::move(buffer), *area, layer.id());
}

// Puts lifted pixels back into the layer they came from, or into the active layer if that one is
// no longer in the stack. The transform maps buffer coordinates, with the origin at the top left,
// to canvas coordinates. The floating pixels are only read, so the same ones can be placed again
// with another transform.
IRect OmbrelDocument::placeFloating(const Floating& floating, const AffineTransform& transform) {
  const std::optional<int> found = index(floating.layerID());
  Layer& target = found ? *layers_[static_cast<std::size_t>(*found)] : activeLayer();
  if (target.isLocked) return IRect::zero;
  const RGBABuffer& source = floating.buffer();
  // A move by whole pixels is the buffer itself at its new place, copied without resampling.
  if (isWholePixelTranslation(transform)) {
    // The selection is left out because lifting already applied it. A pixel selected at 50% would
    // otherwise be cut again and land at 25%.
    return stamp(source, static_cast<std::int64_t>(transform.tx),
                 static_cast<std::int64_t>(transform.ty), target, 1, false);
  }
  const std::optional<Image> image = source.makeCGImage();
  if (!image) return IRect::zero;
  const RectF bounds(0, 0, source.width(), source.height());
  // Clipping to the canvas before allocating means even a huge enlargement needs a buffer no
  // larger than the canvas.
  const IRect dest =
      IRect{0, 0, width(), height()}.intersection(IRect::covering(mapped(bounds, transform)));
  if (dest.isEmpty()) return IRect::zero;
  RGBABuffer drawn(dest.w, dest.h);
  const std::unique_ptr<BitmapContext> context = drawn.makeContext();
  if (!context) return IRect::zero;
  context->setInterpolationQuality(InterpolationQuality::high);
  context->translateBy(0, static_cast<double>(dest.h));
  context->scaleBy(1, -1);
  context->translateBy(-static_cast<double>(dest.x), -static_cast<double>(dest.y));
  // Added last, so it acts first on the drawn points: buffer to canvas, then relative to dest,
  // then flipped into the context.
  context->concatCTM(transform);
  drawUpright(*context, *image, bounds);
  return stamp(drawn, dest.x, dest.y, target, 1, false);
}

// Composites the buffer over the layer with its top left at canvas position (x, y); parts off the
// canvas are dropped. The returned and dirtied rectangle is the whole clipped area, even where
// tiles were skipped as having nothing to paint.
IRect OmbrelDocument::stamp(const RGBABuffer& buffer, std::int64_t x, std::int64_t y, Layer& into,
                            double opacity, bool useSelection) {
  requireOnGrid(into, grid_);
  if (into.isLocked) return IRect::zero;
  const IRect dest =
      IRect{0, 0, width(), height()}.intersection({x, y, buffer.width(), buffer.height()});
  if (dest.isEmpty()) return IRect::zero;
  const CanvasSelection selection(useSelection ? selection_ : nullptr, width(), height());
  // One pointer decides the row variant, the test in writesAny and the mask row, so the three
  // cannot disagree.
  const CanvasSelection* limit = selection.present() ? &selection : nullptr;
  const float m0 = static_cast<float>(opacity);
  const StampRowFunction paint = stampRowFor(into.alphaLocked, limit != nullptr);
  forEachTilePart(grid_, dest, [&](std::size_t, int index, const IRect& part) {
    // A sparse buffer creates or copies only the tiles it really paints.
    if (!writesAny(buffer, x, y, part, limit, m0)) return;
    const IRect tileRect = grid_.rect(index);
    std::uint8_t* pixels = into.writableTile(index).pixels();
    for (std::int64_t py = part.y; py < part.maxY(); ++py) {
      paint(pixels + tileOffset(tileRect, part.x, py),
            buffer.row(static_cast<int>(py - y)) + (part.x - x) * 4,
            limit ? limit->row(py) + part.x : nullptr, static_cast<int>(part.w), m0);
    }
  });
  markDirty(dest);
  return dest;
}

// Copies without changing the document. An unmerged copy reads the active layer's tiles alone, so
// that layer's opacity and blend mode do not enter the result; a merged one reads the composite.
// Both are scaled by the selection, which keeps its soft edges in the copy.
std::optional<PlacedBuffer> OmbrelDocument::copyPixels(bool merged) const {
  const CanvasSelection selection(selection_, width(), height());
  std::optional<IRect> area;
  if (merged || selection.present()) {
    area = selection.bounds();
  } else {
    area = activeLayer().contentBounds();
  }
  if (!area || area->isEmpty()) return std::nullopt;
  const std::vector<CompositeInput> inputs =
      merged ? compositeInputs(false) : std::vector<CompositeInput>{};
  const TileSampler sample = merged ? sampleComposite(inputs) : sampleTiles(activeLayer().tiles());
  RGBABuffer out(area->w, area->h);
  forEachTilePart(grid_, *area, [&](std::size_t, int index, const IRect& part) {
    const std::uint8_t* pixels = sample(index, tileScratch());
    if (!pixels) return;  // transparent, as the buffer already is
    const IRect tileRect = grid_.rect(index);
    for (std::int64_t y = part.y; y < part.maxY(); ++y) {
      std::uint8_t* dst = out.row(static_cast<int>(y - area->y)) + (part.x - area->x) * 4;
      const std::uint8_t* src = pixels + tileOffset(tileRect, part.x, y);
      for (std::int64_t i = 0; i < part.w * 4; ++i) {
        // The loop runs over bytes, so i / 4 is the pixel: bytes 4 to 7 all use the selection
        // value of the second pixel.
        dst[i] = scaledByte(src[i], selection.value(part.x + i / 4, y));
      }
    }
  });
  return PlacedBuffer{std::move(out), *area};
}

}  // namespace lumatel
