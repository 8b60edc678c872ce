// Shared inputs of the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/RGBABuffer.h"
#include "engine/core/Tile.h"
#include "engine/core/TileSet.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel::bench {

inline constexpr int kPhotoWidth = 6000;
inline constexpr int kPhotoHeight = 4000;

// A deterministic photo-like picture: smooth gradients with fine noise, opaque, so that
// nothing is trivially empty or uniform.
RGBABuffer photoLikePicture(int width = kPhotoWidth, int height = kPhotoHeight,
                            std::uint64_t seed = 1);

// References for passes over tiled rasters, on all cores: every tile's bytes copied into memory
// that is already there, and into newly made tiles (as any pass building a new raster must).
void memcpyTilesParallel(benchmark::State& state, const std::vector<const Tile*>& tiles);
void memcpyTilesIntoNewTiles(benchmark::State& state, const std::vector<const Tile*>& tiles);

// The wall-clock seconds a call takes.
double secondsOf(const std::function<void()>& work);

// The CPU seconds of the whole process so far, every thread's.
double processCpuSeconds();

// How many threads a stretch of a benchmark really kept busy: the process's CPU time over the
// wall-clock time from construction to set(), which writes it (to a tenth) as the counter.
class BusyThreads {
 public:
  BusyThreads();
  void set(benchmark::State& state, const std::string& counter = "threads") const;

 private:
  double cpu_;
  double wall_;
};

// Our work and then a reference's, timed one right after the other in every iteration, so that
// both meet the same load on a shared machine: the iteration's time is ours alone (the
// benchmark must use manual time), the counter "x_<reference>_time" is our total time over
// the reference's, and "threads" and "<reference>_threads" the threads each really kept busy.
void timePaired(benchmark::State& state, const std::string& reference,
                const std::function<void()>& ours, const std::function<void()>& theirs);

// The peak resident memory a call adds to the process, in megabytes: freed heap memory is
// handed back and the kernel's high-water mark reset before it, so every page it touches counts.
double peakMegabytes(const std::function<void()>& call);

// The layered document the file benchmarks share (native documents and PSD files): 6000 x 4000
// pixels, 300 dpi, ten pixel layers bottom first: six photo-like pictures of different noise,
// two covering only their left half, one flat colour and one photo-like picture under a
// horizontal gradient mask; the top layer is active and the history holds that state. About 1 GB
// of tiles, made once; callers must not edit it.
const LumatelDocument& layeredPhotoDocument();
// The references of operations that rebuild rasters tile by tile: every tile's bytes copied in
// parallel into `to` (tiles.size() x kTileBytes bytes already there), or into newly made tiles
// (`copies` holds one slot per tile) as any rebuilt raster must.
void copyTileBytes(std::span<const Tile* const> tiles, std::uint8_t* to);
void copyIntoNewTiles(std::span<const Tile* const> tiles, std::vector<TilePtr>& copies);

inline constexpr int kSemiTransparentLayers = 20;

// Layer l of those below, made from `photo`: the photo shifted by 211 l pixels, its channels
// rotated by l and its alpha varied (96...223, from pixel to pixel), premultiplied.
TileSet semiTransparentLayer(const RGBABuffer& photo, int l);

// Twenty different full layers of kPhotoWidth x kPhotoHeight: the photo-like picture shifted,
// its channels rotated and its alpha varied per layer (96...223, from pixel to pixel),
// premultiplied, so that every layer is really blended. Made once.
const std::vector<TileSet>& semiTransparentLayers();

}  // namespace lumatel::bench
