// The canvas's picture: one record per tile of the shown grid, each an image that views the
// tile's place in a few large display images (one per band of tile rows, a single one for all
// but very wide pictures). A flush copies the renderer's tile images in; painting draws each
// band once, through the view's scale, so a frame costs a handful of draws however many tiles
// the picture has.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/TileGrid.h"
#include "platform/graphics/Geometry.h"

class QPainter;

namespace lumatel {

// One tile's place: its frame in the plane (picture pixels, origin bottom left, y up: tile 0
// lies at the top) and its pixels, premultiplied ARGB32 viewing the display memory. A null
// image is a transparent tile (none was given, or the memory could not be had).
struct TileRecord {
  RectF frame;
  QImage image;
  bool opaque = false;  // every pixel of the image has full alpha: nothing shows through
};

class TileCache {
 public:
  // Bands are cut so that none holds more than this many bytes.
  static constexpr std::size_t kBandBytes = std::size_t{256} << 20;

  // Everything dropped; one transparent record per tile of the grid, in index order.
  void rebuild(const TileGrid& grid);
  // No records and no memory.
  void clear();

  const TileGrid& grid() const { return grid_; }
  const std::vector<TileRecord>& records() const { return records_; }

  // Each tile takes its image (cut to the tile's size, or padded with transparent pixels), or
  // becomes transparent for a null image; the copies run in parallel. Indices without a record
  // are skipped. Answers the picture rectangle (top-left origin) covering the tiles stored.
  IRect store(std::span<const std::pair<int, QImage>> tiles);

  // Draws the picture's part inside `clip` (logical pixels): the picture's top-left corner at
  // `origin`, `scale` logical pixels per picture pixel, smoothed (bilinear) or not (nearest).
  void draw(QPainter& painter, QPointF origin, double scale, bool smooth, const QRectF& clip) const;

  // Where something may show through the picture: the tiles that are not opaque, as one
  // rectangle (picture pixels, top-left origin) per run of such tiles along a row of tiles.
  std::vector<IRect> translucentRuns() const;

  // The display memory held.
  std::size_t bytes() const;

 private:
  struct Band {
    int y = 0;  // the picture rows [y, y + height)
    int height = 0;
    std::shared_ptr<std::uint8_t> memory;  // zeroed, or none when it could not be had
  };

  const Band& bandOf(int index) const;
  std::uint8_t* placeOf(const Band& band, const IRect& rect) const;
  // Answers whether the tile came out opaque.
  bool copyTile(int index, const QImage& image) const;
  QImage viewOf(int index) const;

  TileGrid grid_;
  std::size_t bytesPerLine_ = 0;
  std::vector<Band> bands_;
  std::vector<TileRecord> records_;
};

}  // namespace lumatel
