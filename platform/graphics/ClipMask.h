// The clip of a bitmap context and drawing through it. A clip is kept as its paths and turned
// into one coverage byte per pixel, so that every kind of drawing (painter fills, strokes,
// text, images and the exact pixel copies that bypass the painter) is clipped alike and
// antialiased clip edges cover partly, whatever their alignment. Only the drawing layer's own
// sources include it.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

namespace lumatel {

class Clip {
 public:
  // A clip narrowed to the inside of one path (memory coordinates, non-zero winding) within a
  // memory of the given size; `outer`, when given, is the clip it narrows further.
  static std::shared_ptr<const Clip> make(const Clip* outer, QPainterPath path, bool antialias,
                                          QSize memory);

  // The pixels some part of the clip covers; empty when nothing can be drawn.
  QRect bounds() const { return bounds_; }
  // One byte per pixel of bounds(): 255 inside, 0 outside, partial along antialiased edges.
  // Made the first time it is asked for; a clip is used on its context's thread only.
  const QImage& coverage() const;

 private:
  struct Part {
    QPainterPath path;
    bool antialias;
  };
  std::vector<Part> parts_;
  QRect bounds_;
  mutable QImage coverage_;
};

// Draws onto the surface through the painter, memory coordinates mapped onto the surface by
// memoryToSurface; returns false when it drew nothing.
using SurfaceDraw =
    std::function<bool(QImage& surface, QPainter& painter, const QTransform& memoryToSurface)>;

// Runs the drawing on a copy of the clip's bounds of the target and blends the copy back into
// the target by the clip's coverage; false when the drawing drew nothing.
bool drawThroughClip(QImage& target, const Clip& clip, const SurfaceDraw& draw);

}  // namespace lumatel
