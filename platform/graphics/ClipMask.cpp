/*
 * Keeps a clip as a list of paths and confines drawing to it. Each narrowing builds a new Clip
 * holding the outer clip's paths plus one more, and the paths are rendered to a byte mask only
 * when coverage is first needed. drawThroughClip lets a callback draw on a copy of the bounded
 * pixels, then mixes that copy into the target by the mask.
 */
#include "platform/graphics/ClipMask.h"

namespace lumatel {

std::shared_ptr<const Clip> Clip::make(const Clip* outer, QPainterPath path, bool antialias,
                                       QSize memory) {
  auto clip = std::make_shared<Clip>();
  path.setFillRule(Qt::WindingFill);
  // An antialiased edge touches the pixels its boundary passes through.
  QRect reach = path.boundingRect().toAlignedRect().intersected(QRect(QPoint(0, 0), memory));
  // The outer parts are copied, so the new clip does not need the outer one to stay alive.
  if (outer != nullptr) {
    clip->parts_ = outer->parts_;
    reach = reach.intersected(outer->bounds_);
  }
  clip->parts_.push_back({std::move(path), antialias});
  clip->bounds_ = reach;
  return clip;
}

const QImage& Clip::coverage() const {
  if (!coverage_.isNull() || bounds_.isEmpty()) return coverage_;
  QImage coverage(bounds_.size(), QImage::Format_Grayscale8);
  QImage part(bounds_.size(), QImage::Format_Grayscale8);
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    QImage& into = i == 0 ? coverage : part;
    into.fill(0);
    QPainter painter(&into);
    painter.setRenderHint(QPainter::Antialiasing, parts_[i].antialias);
    painter.translate(-bounds_.x(), -bounds_.y());
    painter.fillPath(parts_[i].path, Qt::white);
    painter.end();
    if (i == 0) continue;
    // Narrowing multiplies the coverages.
    for (int y = 0; y < coverage.height(); ++y) {
      uchar* to = coverage.scanLine(y);
      const uchar* by = part.constScanLine(y);
      // Adding 127 rounds to the nearest value: two edges of 128 give (16384 + 127) / 255 = 64.
      for (int x = 0; x < coverage.width(); ++x)
        to[x] = static_cast<uchar>((to[x] * by[x] + 127) / 255);
    }
  }
  coverage_ = std::move(coverage);
  return coverage_;
}

bool drawThroughClip(QImage& target, const Clip& clip, const SurfaceDraw& draw) {
  const QRect area = clip.bounds();
  if (area.isEmpty()) return false;
  // The copy starts with the target's present pixels, so source-over drawing blends with them, and
  // a callback returning false leaves the target unchanged.
  QImage surface = target.copy(area);
  {
    QPainter painter(&surface);
    if (!draw(surface, painter, QTransform::fromTranslate(-area.x(), -area.y()))) return false;
  }
  const QImage& coverage = clip.coverage();
  const int bytesPerPixel = target.format() == QImage::Format_Grayscale8 ? 1 : 4;
  for (int y = 0; y < area.height(); ++y) {
    const uchar* drawn = surface.constScanLine(y);
    const uchar* cover = coverage.constScanLine(y);
    uchar* to =
        target.scanLine(area.y() + y) + static_cast<std::ptrdiff_t>(area.x()) * bytesPerPixel;
    for (int x = 0; x < area.width(); ++x) {
      const int c = cover[x];
      if (c == 0) continue;
      for (int k = x * bytesPerPixel; k < (x + 1) * bytesPerPixel; ++k) {
        // With c = 128, drawn 200 and old 100 give (25600 + 12700 + 127) / 255 = 150. Alpha is
        // mixed like the colours, which works because they are premultiplied.
        to[k] = static_cast<uchar>((drawn[k] * c + to[k] * (255 - c) + 127) / 255);
      }
    }
  }
  return true;
}

}  // namespace lumatel
