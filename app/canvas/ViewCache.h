// The picture as the canvas last painted it, in device pixels: the page shadow, the checkerboard
// and the tiles. The marching ants' frames and the brush ring's moves repaint small parts of the
// canvas many times a second over a picture that holds still; they copy it from here instead of
// drawing it again. A flush makes its area stale and a checkerboard or tile rebuild all of it;
// a pan, a zoom, a resize or another device ratio changes the key, and the paints that follow
// draw directly (leaving everything stale) until a paint finds the key unchanged.
#pragma once

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <cstddef>
#include <functional>

class QPainter;

namespace lumatel {

class ViewCache {
 public:
  // What the cached pixels depend on besides the tiles and the checkerboard.
  struct Key {
    QSize size;        // the widget, logical pixels
    double ratio = 0;  // device pixels per logical pixel
    QRectF picture;    // where the picture lies, logical pixels
    bool nearest = false;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // Draws the area (logical pixels) through the painter, which is clipped to it.
  using Draw = std::function<void(QPainter&, const QRect&)>;

  // All of it, or the area (logical pixels), drawn again when next needed.
  void invalidate();
  void invalidate(const QRect& area);
  // No pixels held.
  void drop();

  // Paints the area (logical pixels) through the painter, whose world transform must be the
  // identity: directly when the key differs from the last paint's, otherwise from the cache,
  // its stale part in the area drawn first.
  void paint(QPainter& painter, const QRect& area, const Key& key, const Draw& draw);

  std::size_t bytes() const { return static_cast<std::size_t>(image_.sizeInBytes()); }

 private:
  Key key_;
  QImage image_;  // device pixels, ratio 1
  QRegion stale_;
};

}  // namespace lumatel
