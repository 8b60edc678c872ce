// A drawing context over caller-owned pixel memory (RGBA8 premultiplied sRGB, or 8-bit grey
// without alpha).
//
// Coordinates follow the bottom-left convention of the drawing operations the engine was
// designed with: a context of height H starts with the transform (1, 0, 0, -1, 0, H) from user
// space to the rows of memory, so "translate by (0, H), scale by (1, -1)" turns user space into
// row order, and an image drawn into a rectangle stands upright in it (its first row at the
// rectangle's maximum y). Drawing writes the memory directly; the memory must outlive the
// context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace lumatel {

enum class BitmapFormat { rgba8Premultiplied, gray8 };
enum class InterpolationQuality { none, high };
enum class LineJoin { miter, round, bevel };
enum class LineCap { butt, round, square };

class BitmapContext {
 public:
  // Nothing when the memory or size cannot back a context.
  static std::unique_ptr<BitmapContext> create(std::uint8_t* data, int width, int height,
                                               std::size_t bytesPerRow, BitmapFormat format);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  int width() const;
  int height() const;
  BitmapFormat format() const;

  // The current transform from user space to memory rows (x right, y down from the first row).
  AffineTransform ctm() const;
  void concatCTM(const AffineTransform& transform);
  void translateBy(double x, double y);
  void scaleBy(double sx, double sy);
  void rotateBy(double radians);

  // Save and restore the graphics state: the transform, clip, interpolation, antialiasing, font
  // smoothing, alpha, colours and line settings. The current path is not part of it.
  void saveGState();
  void restoreGState();

  void setInterpolationQuality(InterpolationQuality quality);
  void setShouldAntialias(bool antialias);
  bool shouldAntialias() const;
  // Whether text drawn through the context may use subpixel (coloured) glyph edges; on by
  // default. Layer rasters turn it off, since their pixels are composited and moved later.
  void setAllowsFontSmoothing(bool allows);
  bool allowsFontSmoothing() const;
  void setAlpha(double alpha);

  // Colours start opaque black; in a grey context an sRGB colour is drawn as its grey.
  void setFillColor(const Color& color);
  void setGrayFillColor(double white, double alpha);
  void setStrokeColor(const Color& color);
  // Widths that are not positive and finite make strokes draw nothing (there is no hairline).
  void setLineWidth(double width);
  void setLineJoin(LineJoin join);
  void setLineCap(LineCap cap);

  // Adds the path, mapped through the current transform, to the current path.
  void addPath(const Path& path);
  // Fill the current path with the non-zero winding rule, or stroke it centred on its
  // outline with the line width in user space; both empty the current path.
  void fillPath();
  void strokePath();
  // Fills the ellipse inscribed in the rectangle of user space with the fill colour, grey
  // contexts included; the current path is left as it is.
  void fillEllipseInRect(const RectF& rect);

  // Narrows the clip to the inside of the path (non-zero winding), mapped through the current
  // transform; the edge is antialiased when antialiasing is on. Every later drawing, images and
  // text included, lands only inside the clip, partly covered pixels in proportion. The clip
  // is part of the saved state, so restoring the state widens it again. The current path is
  // left as it is.
  void clipToPath(const Path& path);
  // True while a clip narrower than the whole memory is in force.
  bool isClipped() const;

  // Draws the image upright into a rectangle of user space, source over what is there. An image
  // in another colour space is converted to sRGB first. With high interpolation, a picture
  // drawn smaller is first reduced by averaging the pixels each destination pixel covers.
  void drawImage(const Image& image, const RectF& rect);

  struct Impl;
  // For the drawing layers built on this one (text); see paintInContext in QtInterop.h.
  Impl& impl() { return *impl_; }

 private:
  explicit BitmapContext(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumatel
