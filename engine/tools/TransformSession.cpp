/*
 * Keeps the state of an open transform and answers where the lifted pixels are shown. An affine
 * matrix, four corners and a 4 x 4 net exist side by side, and the current mode decides which of
 * them the queries read. Positions are derived from the source rectangle, which is also what a
 * reset returns to. Smaller copies of the floating pixels are built on demand and cached under a
 * mutex.
 */
#include "engine/tools/TransformSession.h"

#include <cmath>

#include "engine/tools/Bezier.h"
#include "engine/tools/Homography.h"
#include "engine/tools/ReducedPicture.h"

namespace lumatel {
namespace {

// The tolerance applies to each axis separately and is inclusive; a NaN coordinate is never near.
bool near(PointF a, PointF b) {
  return std::fabs(a.x - b.x) <= TransformSession::kStartTolerance &&
         std::fabs(a.y - b.y) <= TransformSession::kStartTolerance;
}

template <std::size_t N>
bool allNear(const std::array<PointF, N>& a, const std::array<PointF, N>& b) {
  for (std::size_t k = 0; k < N; ++k) {
    if (!near(a[k], b[k])) return false;
  }
  return true;
}

}  // namespace

TransformSession::TransformSession(const Uuid& layerID, bool editingMask, const IRect& source,
                                   std::shared_ptr<const RGBABuffer> floating,
                                   std::optional<Image> floatingImage, TileSet base,
                                   TileSet original)
    : layerID_(layerID),
      editingMask_(editingMask),
      source_(source),
      floating_(std::move(floating)),
      floatingImage_(std::move(floatingImage)),
      base_(std::move(base)),
      original_(std::move(original)) {
  base_.freeze();
  original_.freeze();
  // Derives all three shapes from source_, so it has to run after the members are initialised.
  reset();
}

const RGBABuffer& TransformSession::reduced(int level) const {
  if (level <= 0) return *floating_;
  const std::lock_guard<std::mutex> lock(reducedMutex_);
  // Level k is stored at index k - 1 and halves the level before it, so asking for level 3 first
  // builds 1 and 2 as well. The unique_ptr elements keep references handed out earlier valid when
  // the vector grows.
  while (static_cast<int>(reduced_.size()) < level) {
    const RGBABuffer& finer = reduced_.empty() ? *floating_ : *reduced_.back();
    reduced_.push_back(std::make_unique<const RGBABuffer>(halved(finer)));
  }
  return *reduced_[static_cast<std::size_t>(level) - 1];
}

TransformSession::Corners TransformSession::sourceCorners() const {
  const RectF r = sourceRect();
  return {PointF{r.minX(), r.minY()}, PointF{r.maxX(), r.minY()}, PointF{r.maxX(), r.maxY()},
          PointF{r.minX(), r.maxY()}};
}

TransformSession::WarpNet TransformSession::startingNet() const {
  const RectF r = sourceRect();
  const double w = r.width(), h = r.height();
  WarpNet net;
  for (int k = 0; k < 16; ++k) {
    // Row by row: k = 6 gives i = 2, j = 1, the point two thirds across and one third down.
    const int i = k % 4, j = k / 4;
    net[static_cast<std::size_t>(k)] = {r.minX() + (w * i) / 3, r.minY() + (h * j) / 3};
  }
  return net;
}

void TransformSession::reset() {
  affine_ = AffineTransform::identity();
  corners_ = sourceCorners();
  warp_ = startingNet();
}

bool TransformSession::isAtStart() const {
  switch (mode_) {
    case TransformMode::free:
      // Compares moved corners rather than matrix entries, so the tolerance is a distance, and a
      // full turn counts as the start.
      return allNear(shownCorners(), sourceCorners());
    case TransformMode::perspective:
      return allNear(corners_, sourceCorners());
    case TransformMode::warp:
      return allNear(warp_, startingNet());
  }
  return false;
}

TransformSession::Corners TransformSession::shownCorners() const {
  switch (mode_) {
    case TransformMode::free: {
      Corners shown = sourceCorners();
      for (PointF& p : shown) p = affine_.apply(p);
      return shown;
    }
    case TransformMode::perspective:
      return corners_;
    case TransformMode::warp:
      // The net's outer points in the same order as sourceCorners(), around the rectangle, hence
      // 15 before 12.
      return {warp_[0], warp_[3], warp_[15], warp_[12]};
  }
  return corners_;
}

TransformSession::Lattice TransformSession::lattice(int n) const {
  // n counts cells, not points: n = 2 gives 3 x 3 points at 0, 0.5 and 1. Smaller values would
  // divide by zero or give a bad size.
  if (n < 1) return {};
  const RectF r = sourceRect();
  Lattice rows(static_cast<std::size_t>(n) + 1,
               std::vector<PointF>(static_cast<std::size_t>(n) + 1));
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const double u = static_cast<double>(i) / n, v = static_cast<double>(j) / n;
      PointF& p = rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      switch (mode_) {
        case TransformMode::free:
          p = affine_.apply({r.minX() + u * r.width(), r.minY() + v * r.height()});
          break;
        case TransformMode::perspective:
          p = Homography::unitSquare(corners_).map(u, v);
          break;
        case TransformMode::warp:
          p = Bezier::patch(warp_, u, v);
          break;
      }
    }
  }
  return rows;
}

}  // namespace lumatel
