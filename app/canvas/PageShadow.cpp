#include "app/canvas/PageShadow.h"

#include <QPainter>
#include <cmath>

namespace lumatel {
namespace {

// The share of a blurred half-plane (edge at 0, inside above) that reaches t.
double coverage(double t, double sigma) { return 0.5 * std::erfc(-t / (sigma * std::sqrt(2.0))); }

// Black at kOpacity x across[i] x down[j].
QImage product(const std::vector<double>& across, const std::vector<double>& down) {
  QImage image(static_cast<int>(across.size()), static_cast<int>(down.size()),
               QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  for (int j = 0; j < image.height(); ++j) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(j));
    for (int i = 0; i < image.width(); ++i) {
      const double alpha = PageShadow::kOpacity * across[static_cast<std::size_t>(i)] *
                           down[static_cast<std::size_t>(j)];
      row[i] = qRgba(0, 0, 0, static_cast<int>(std::lround(alpha * 255)));
    }
  }
  return image;
}

int pieceIndex(int across, int down) { return down * 3 + across; }

}  // namespace

void PageShadow::prepare(double sigma) {
  if (sigma == sigma_) return;
  sigma_ = sigma;
  margin_ = static_cast<int>(std::ceil(3 * sigma)) + 1;
  // The rise of an edge at the middle of 2 margins, the inside after it.
  rise_.assign(static_cast<std::size_t>(2 * margin_), 0);
  for (int i = 0; i < 2 * margin_; ++i) {
    rise_[static_cast<std::size_t>(i)] = coverage(i + 0.5 - margin_, sigma);
  }
  pieces_ = {};
}

std::vector<PageShadow::Segment> PageShadow::segments(double low, double high) const {
  const int m = margin_;
  if (high - low >= 2 * m) {
    std::vector<Segment> out{{Piece::rise, low - m, 2.0 * m, rise_}};
    if (high - low > 2 * m) out.push_back({Piece::middle, low + m, high - low - 2 * m, {1.0}});
    out.push_back({Piece::fall, high - m, 2.0 * m, {rise_.rbegin(), rise_.rend()}});
    return out;
  }
  const int count = static_cast<int>(high - low) + 2 * m;
  std::vector<double> exact(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double c = i + 0.5 - m;  // from `low`
    exact[static_cast<std::size_t>(i)] = coverage(c, sigma_) - coverage(c - (high - low), sigma_);
  }
  return {{Piece::exact, low - m, static_cast<double>(count), std::move(exact)}};
}

void PageShadow::paint(QPainter& painter, const QRectF& picture, double pointScale,
                       const QRectF& visible) {
  const double ratio = painter.deviceTransform().m11();  // device pixels per logical pixel
  const double sigma = kRadius / 2 * pointScale * ratio;
  if (!(sigma > 0) || !std::isfinite(sigma) || picture.isEmpty()) return;
  prepare(sigma);
  // The shadow's rectangle in device pixels, on whole pixels.
  const QRectF cast = picture.translated(0, kDrop * pointScale);
  const std::vector<Segment> across =
      segments(std::round(cast.left() * ratio), std::round(cast.right() * ratio));
  const std::vector<Segment> down =
      segments(std::round(cast.top() * ratio), std::round(cast.bottom() * ratio));
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const Segment& y : down) {
    for (const Segment& x : across) {
      // The inside lies under the picture.
      if (x.piece == Piece::middle && y.piece == Piece::middle) continue;
      QRectF target(x.start / ratio, y.start / ratio, x.length / ratio, y.length / ratio);
      if (!target.intersects(visible)) continue;
      // A stretched piece is the same all along, so only its visible part is drawn: the
      // drawing's arithmetic stays small however far the zoom pushes the edges.
      const QRectF seen = target.intersected(visible.adjusted(-1, -1, 1, 1));
      if (x.piece == Piece::middle) {
        target.setLeft(seen.left());
        target.setRight(seen.right());
      }
      if (y.piece == Piece::middle) {
        target.setTop(seen.top());
        target.setBottom(seen.bottom());
      }
      if (x.piece == Piece::exact || y.piece == Piece::exact) {
        painter.drawImage(target, product(x.profile, y.profile));
      } else {
        const int at = pieceIndex(static_cast<int>(x.piece), static_cast<int>(y.piece));
        if (pieces_[static_cast<std::size_t>(at)].isNull()) {
          pieces_[static_cast<std::size_t>(at)] = product(x.profile, y.profile);
        }
        painter.drawImage(target, pieces_[static_cast<std::size_t>(at)]);
      }
    }
  }
  painter.restore();
}

std::size_t PageShadow::bytes() const {
  std::size_t total = 0;
  for (const QImage& image : pieces_) total += static_cast<std::size_t>(image.sizeInBytes());
  return total;
}

}  // namespace lumatel
