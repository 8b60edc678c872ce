/*
 * Keeps the shown picture in large zeroed blocks of memory, the bands, and gives each tile an
 * image that views its own rectangle inside one of them. rebuild lays out the bands and records,
 * so it must run before tiles are stored; store then copies pixels into the bands and refreshes
 * the records, while draw reads the bands alone. The copies run in parallel without a lock, as the
 * tiles' rectangles do not overlap. Where a band's memory could not be had, its tiles stay
 * transparent.
 */
#include "app/canvas/TileCache.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/canvas/DisplayPixels.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

// Drawing near the edge of a part of a band reads neighbours for smoothing.
constexpr int kDrawMargin = 2;

// The AND of the alpha bytes is 0xff only when every pixel is fully opaque, since one lower alpha
// clears a bit for good. No pixels at all give 0xff.
std::uint32_t alphaOf(const std::uint8_t* argb, int pixels) {
  std::uint32_t alpha = 0xffu;
  for (int i = 0; i < pixels; ++i) alpha &= argb[i * 4 + 3];
  return alpha;
}

// Zero bytes are transparent pixels in the premultiplied format, so a new band needs no clearing.
// Memory from calloc must go back through free, hence the deleter.
std::shared_ptr<std::uint8_t> zeroedMemory(std::size_t bytes) {
  auto* memory = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
  if (memory == nullptr) return nullptr;
  return std::shared_ptr<std::uint8_t>(memory, [](std::uint8_t* p) { std::free(p); });
}

// A record's image keeps its band's memory alive, so a copy of it held anywhere never reads
// memory a rebuild has let go.
void releaseBand(void* holder) { delete static_cast<std::shared_ptr<std::uint8_t>*>(holder); }

}  // namespace

void TileCache::rebuild(const TileGrid& grid) {
  clear();
  grid_ = grid;
  bytesPerLine_ = static_cast<std::size_t>(grid.width()) * 4;
  const std::size_t tileRowBytes = bytesPerLine_ * kTileSize;
  // For a picture 2048 wide, a row of 256-pixel tiles takes 2048 x 4 x 256 bytes = 2 MiB, so 128
  // rows fit in a band. At least one row is taken, or the loop below would step by 0 and never
  // end.
  const int rowsPerBand = static_cast<int>(std::max<std::size_t>(1, kBandBytes / tileRowBytes));
  for (int row = 0; row < grid.rows(); row += rowsPerBand) {
    Band band;
    band.y = row * kTileSize;
    band.height = std::min(grid.height() - band.y, rowsPerBand * kTileSize);
    band.memory = zeroedMemory(bytesPerLine_ * static_cast<std::size_t>(band.height));
    bands_.push_back(std::move(band));
  }
  records_.resize(static_cast<std::size_t>(grid.count()));
  for (int index = 0; index < grid.count(); ++index) {
    const IRect r = grid.rect(index);
    // The grid counts from the top and the frame from the bottom: in a picture 1024 high, tile 0
    // with height 256 gets y = 1024 - 0 - 256 = 768.
    records_[static_cast<std::size_t>(index)].frame =
        RectF(static_cast<double>(r.x), static_cast<double>(grid.height() - r.y - r.h),
              static_cast<double>(r.w), static_cast<double>(r.h));
  }
}

void TileCache::clear() {
  records_.clear();
  bands_.clear();
  grid_ = TileGrid();
  bytesPerLine_ = 0;
}

// upper_bound finds the first band that starts below the tile's top row, and the one before it
// holds the tile. The index must have a record: the first band starts at 0, so there is then a
// band to step back to.
const TileCache::Band& TileCache::bandOf(int index) const {
  const int y = index / grid_.cols() * kTileSize;
  const auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                                   [](int row, const Band& band) { return row < band.y; });
  return *(it - 1);
}

std::uint8_t* TileCache::placeOf(const Band& band, const IRect& rect) const {
  return band.memory.get() + static_cast<std::size_t>(rect.y - band.y) * bytesPerLine_ +
         static_cast<std::size_t>(rect.x) * 4;
}

bool TileCache::copyTile(int index, const QImage& given) const {
  const Band& band = bandOf(index);
  if (!band.memory) return false;
  const IRect rect = grid_.rect(index);
  const int w = static_cast<int>(rect.w), h = static_cast<int>(rect.h);
  std::uint8_t* place = placeOf(band, rect);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  QImage image = given;
  // Premultiplied RGBA is left as it is, because rgbaToArgb reorders it straight into the band;
  // other formats are converted first.
  if (!image.isNull() && image.format() != QImage::Format_RGBA8888_Premultiplied &&
      image.format() != kDisplayFormat) {
    image = image.convertToFormat(kDisplayFormat);
  }
  const int copyW = image.isNull() ? 0 : std::min(w, image.width());
  const int copyH = image.isNull() ? 0 : std::min(h, image.height());
  const bool swap = image.format() == QImage::Format_RGBA8888_Premultiplied;
  // A tile the image does not fill gets transparent padding, so its alpha starts at 0 and no row
  // can raise it.
  std::uint32_t alpha = copyW == w && copyH == h ? 0xffu : 0;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = place + static_cast<std::size_t>(y) * bytesPerLine_;
    int done = 0;
    if (y < copyH) {
      const std::uint8_t* in = image.constScanLine(y);
      if (swap) {
        alpha &= rgbaToArgb(in, out, copyW);
      } else {
        std::memcpy(out, in, static_cast<std::size_t>(copyW) * 4);
        alpha &= alphaOf(out, copyW);
      }
      done = copyW;
    }
    // Clears what the image leaves of the row, or the whole row below the image's end, where an
    // earlier store may have left pixels.
    std::memset(out + static_cast<std::size_t>(done) * 4, 0,
                rowBytes - static_cast<std::size_t>(done) * 4);
  }
  return alpha == 0xffu;
}

QImage TileCache::viewOf(int index) const {
  const Band& band = bandOf(index);
  if (!band.memory) return {};
  const IRect rect = grid_.rect(index);
  return QImage(placeOf(band, rect), static_cast<int>(rect.w), static_cast<int>(rect.h),
                static_cast<qsizetype>(bytesPerLine_), kDisplayFormat, releaseBand,
                new std::shared_ptr<std::uint8_t>(band.memory));
}

IRect TileCache::store(std::span<const std::pair<int, QImage>> tiles) {
  // An index given twice keeps its last image (and is copied once: the copies run at once).
  std::vector<const std::pair<int, QImage>*> taken;
  taken.reserve(tiles.size());
  std::vector<bool> seen(records_.size(), false);
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
    if (it->first < 0 || it->first >= static_cast<int>(records_.size())) continue;
    if (seen[static_cast<std::size_t>(it->first)]) continue;
    seen[static_cast<std::size_t>(it->first)] = true;
    taken.push_back(&*it);
  }
  // One char per tile, not vector<bool>: that packs flags into shared bytes, and threads writing
  // neighbouring flags would race.
  std::vector<char> opaque(taken.size(), 0);
  concurrentPerform(taken.size(), [&](std::size_t i) {
    opaque[i] = copyTile(taken[i]->first, taken[i]->second) ? 1 : 0;
  });
  IRect area;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const int index = taken[i]->first;
    TileRecord& record = records_[static_cast<std::size_t>(index)];
    // viewOf is null when the band has no memory, which also keeps the tile from counting as
    // opaque below.
    record.image = taken[i]->second.isNull() ? QImage() : viewOf(index);
    record.opaque = !record.image.isNull() && opaque[i] != 0;
    area = area.unionWith(grid_.rect(index));
  }
  return area;
}

void TileCache::draw(QPainter& painter, QPointF origin, double scale, bool smooth,
                     const QRectF& clip) const {
  // The negated test also turns away a scale that is not a number.
  if (records_.empty() || !(scale > 0)) return;
  // The picture pixels under the clip, with a margin for the smoothing's neighbours.
  const double x0 = std::max(0.0, std::floor((clip.left() - origin.x()) / scale) - kDrawMargin);
  const double x1 =
      std::min<double>(grid_.width(), std::ceil((clip.right() - origin.x()) / scale) + kDrawMargin);
  const double y0 = std::max(0.0, std::floor((clip.top() - origin.y()) / scale) - kDrawMargin);
  const double y1 = std::min<double>(grid_.height(),
                                     std::ceil((clip.bottom() - origin.y()) / scale) + kDrawMargin);
  if (!(x1 > x0) || !(y1 > y0)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  const int left = static_cast<int>(x0), right = static_cast<int>(x1);
  for (const Band& band : bands_) {
    const int top = std::max(static_cast<int>(y0), band.y);
    const int bottom = std::min(static_cast<int>(y1), band.y + band.height);
    if (bottom <= top || !band.memory) continue;
    const QImage part(band.memory.get() + static_cast<std::size_t>(top - band.y) * bytesPerLine_ +
                          static_cast<std::size_t>(left) * 4,
                      right - left, bottom - top, static_cast<qsizetype>(bytesPerLine_),
                      kDisplayFormat);
    const QRectF target(origin.x() + left * scale, origin.y() + top * scale, (right - left) * scale,
                        (bottom - top) * scale);
    painter.drawImage(target, part);
  }
  painter.restore();
}

std::vector<IRect> TileCache::translucentRuns() const {
  std::vector<IRect> runs;
  for (int row = 0; row < grid_.rows(); ++row) {
    int col = 0;
    while (col < grid_.cols()) {
      const auto opaqueAt = [&](int c) {
        return records_[static_cast<std::size_t>(row * grid_.cols() + c)].opaque;
      };
      if (opaqueAt(col)) {
        ++col;
        continue;
      }
      const int first = col;
      while (col < grid_.cols() && !opaqueAt(col)) ++col;
      const IRect a = grid_.rect(row * grid_.cols() + first);
      const IRect b = grid_.rect(row * grid_.cols() + col - 1);
      // Ends at the last tile's own edge, as the last column may be narrower than a full tile.
      runs.push_back(IRect{a.x, a.y, b.maxX() - a.x, a.h});
    }
  }
  return runs;
}

std::size_t TileCache::bytes() const {
  std::size_t total = 0;
  for (const Band& band : bands_) {
    if (band.memory) total += bytesPerLine_ * static_cast<std::size_t>(band.height);
  }
  return total;
}

}  // namespace lumatel
