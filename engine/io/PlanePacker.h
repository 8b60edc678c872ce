// PackBits of many channel planes at once: the rows of every queued picture are cut into bands
// and the bands of all pictures packed in one parallel loop, so that a document of many small
// layers keeps every core as busy as one large layer does. Planes are never held unpacked: each
// band fetches its rows one at a time from the picture's row source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace lumatel::PSDFile {

// One plane packed row by row as PSD files store it: the packed byte count of every row (two
// bytes each, big-endian, top row first), then the packed rows, kept in the pieces the bands
// were packed in so that they reach a file without being joined.
struct PackedPlane {
  std::vector<std::uint8_t> counts;
  std::vector<std::vector<std::uint8_t>> pieces;

  // The packed rows' bytes, counts left out.
  std::uint64_t packedBytes() const;
  // The counts and the packed rows.
  std::uint64_t size() const { return counts.size() + packedBytes(); }
  // The counts and the packed rows as one buffer (tests and small planes).
  std::vector<std::uint8_t> joined() const;
};

// Writes row y (0 at the top) of each plane of a picture, `width` bytes each, into `planes`.
// Called for different rows on several threads at once, so it may only read what it looks at.
using PlaneRows = std::function<void(std::int64_t y, std::span<std::uint8_t* const> planes)>;

class PlanePacker {
 public:
  static constexpr int kMaxPlanes = 4;

  // Queues a picture of width x height with planeCount (1...4) planes; returns the index of its
  // first plane in the result of run(). A row must pack into 65,535 bytes, which any width up to
  // 65,000 does (std::length_error otherwise). What the row source reads must live until run().
  std::size_t add(std::int64_t width, std::int64_t height, int planeCount, PlaneRows rows);
  // The unpacked bytes of the planes queued since the last run.
  std::uint64_t queuedBytes() const { return queuedBytes_; }
  // Packs every queued plane and empties the queue. The bytes are those of PSDFile::rle on the
  // whole plane, whatever the number of threads.
  std::vector<PackedPlane> run();

 private:
  struct Picture {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planeCount = 0;
    PlaneRows rows;
  };
  std::vector<Picture> pictures_;
  std::size_t planeCount_ = 0;
  std::uint64_t queuedBytes_ = 0;
};

}  // namespace lumatel::PSDFile
