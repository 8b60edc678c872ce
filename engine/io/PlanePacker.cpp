/*
 * Packs the rows of queued pictures with PackBits in parallel. Adding a picture stores its row
 * source and hands out plane indices; running sizes all results up front, cuts the pictures into
 * bands and packs the bands at once. Each band writes only its own pieces and its own rows'
 * counts, so the threads need no lock, and the order of the output follows the band index, not
 * which thread finishes first. Afterwards the queue is empty and plane indices start again at 0.
 */
#include "engine/io/PlanePacker.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/io/PackBits.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::PSDFile {
namespace {

constexpr std::int64_t kMaxRowsPerBand = 64;
// Bands per thread when there are few rows, so that uneven bands still balance.
constexpr std::int64_t kBandsPerThread = 8;

// The most bytes a row of n bytes packs into: one header byte per literal of up to 128 bytes.
constexpr std::int64_t packedRowBound(std::int64_t n) { return n + (n + 127) / 128; }

// Rows firstRow up to but not including lastRow of one picture. A band covers all the picture's
// planes, since the row source fills every plane of a row in one call.
struct Band {
  std::size_t picture = 0;
  std::size_t firstPlane = 0;  // of the picture, in the result
  std::size_t index = 0;       // of the band within its picture
  std::int64_t firstRow = 0;
  std::int64_t lastRow = 0;
};

}  // namespace

std::uint64_t PackedPlane::packedBytes() const {
  std::uint64_t total = 0;
  for (const auto& piece : pieces) total += piece.size();
  return total;
}

std::vector<std::uint8_t> PackedPlane::joined() const {
  std::vector<std::uint8_t> out(counts);
  for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

std::size_t PlanePacker::add(std::int64_t width, std::int64_t height, int planeCount,
                             PlaneRows rows) {
  if (width < 0 || height < 0 || planeCount < 1 || planeCount > kMaxPlanes) {
    throw std::invalid_argument("PlanePacker: a picture needs a size and one to four planes");
  }
  // Each row's count is stored in two bytes, so the worst case is checked before anything is
  // queued: a width of 65,026 is bounded by 65,535 and passes, while 65,027 is bounded by 65,536
  // and is refused.
  if (packedRowBound(width) > 0xFFFF) {
    throw std::length_error("PlanePacker: a packed row may exceed 65,535 bytes");
  }
  const std::size_t first = planeCount_;
  pictures_.push_back({width, height, planeCount, std::move(rows)});
  planeCount_ += static_cast<std::size_t>(planeCount);
  queuedBytes_ += static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                  static_cast<std::uint64_t>(planeCount);
  return first;
}

std::vector<PackedPlane> PlanePacker::run() {
  std::vector<PackedPlane> out(planeCount_);
  std::int64_t totalRows = 0;
  for (const Picture& picture : pictures_) totalRows += picture.height;
  const auto threads = static_cast<std::int64_t>(maximumConcurrency());
  // With 8 threads, 640 rows in all give bands of 10 rows, 10,000 rows give 156 cut to 64, and
  // fewer than 64 rows give bands of 1.
  const std::int64_t rowsPerBand =
      std::clamp<std::int64_t>(totalRows / (kBandsPerThread * threads), 1, kMaxRowsPerBand);

  std::vector<Band> bands;
  std::size_t firstPlane = 0;
  for (std::size_t p = 0; p < pictures_.size(); ++p) {
    const Picture& picture = pictures_[p];
    // Rounded up, so 100 rows in bands of 64 make two bands, the second ending at row 100. A
    // height of 0 makes no band and leaves its planes empty.
    const std::int64_t count = (picture.height + rowsPerBand - 1) / rowsPerBand;
    for (int k = 0; k < picture.planeCount; ++k) {
      PackedPlane& plane = out[firstPlane + static_cast<std::size_t>(k)];
      // Both vectors get their final length before the parallel loop, which holds pointers into
      // them; resizing them later would leave those pointers dangling.
      plane.counts.assign(static_cast<std::size_t>(picture.height) * 2, 0);
      plane.pieces.resize(static_cast<std::size_t>(count));
    }
    for (std::int64_t b = 0; b < count; ++b) {
      bands.push_back({p, firstPlane, static_cast<std::size_t>(b), b * rowsPerBand,
                       std::min(picture.height, (b + 1) * rowsPerBand)});
    }
    firstPlane += static_cast<std::size_t>(picture.planeCount);
  }

  concurrentPerform(bands.size(), [&](std::size_t i) {
    const Band& band = bands[i];
    const Picture& picture = pictures_[band.picture];
    const auto width = static_cast<std::size_t>(picture.width);
    const auto planes = static_cast<std::size_t>(picture.planeCount);
    // One row of each plane, reused for every row of the band.
    std::vector<std::uint8_t> scratch(width * planes);
    std::array<std::uint8_t*, kMaxPlanes> rows{};
    std::array<std::vector<std::uint8_t>*, kMaxPlanes> pieces{};
    for (std::size_t k = 0; k < planes; ++k) {
      rows[k] = scratch.data() + k * width;
      pieces[k] = &out[band.firstPlane + k].pieces[band.index];
      pieces[k]->reserve(
          static_cast<std::size_t>((band.lastRow - band.firstRow) * packedRowBound(picture.width)));
    }
    for (std::int64_t y = band.firstRow; y < band.lastRow; ++y) {
      picture.rows(y, std::span<std::uint8_t* const>(rows.data(), planes));
      for (std::size_t k = 0; k < planes; ++k) {
        std::vector<std::uint8_t>& piece = *pieces[k];
        // Packed bytes are appended to the piece, so the row's packed length is the growth in its
        // size.
        const std::size_t before = piece.size();
        packBits(rows[k], picture.width, piece);
        const std::size_t packed = piece.size() - before;
        std::uint8_t* count = out[band.firstPlane + k].counts.data() + y * 2;
        // High byte first: a packed length of 300 is stored as 1 and 44.
        count[0] = static_cast<std::uint8_t>(packed >> 8);
        count[1] = static_cast<std::uint8_t>(packed);
      }
    }
  });

  pictures_.clear();
  planeCount_ = 0;
  queuedBytes_ = 0;
  return out;
}

}  // namespace lumatel::PSDFile
