#include "engine/io/PSDRasterDecode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "engine/io/BEReader.h"
#include "engine/io/DocumentFileError.h"
#include "engine/io/PackBits.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::PSDFile {
namespace {

constexpr std::int64_t kNoOrder = std::numeric_limits<std::int64_t>::max();

// The file's budget, spent from several bands at once.
class SharedBudget {
 public:
  explicit SharedBudget(PlaneBudget& budget) : budget_(budget) {}
  void spend(std::int64_t bytes) {
    const std::lock_guard lock(mutex_);
    budget_.spend(bytes);
  }

 private:
  PlaneBudget& budget_;
  std::mutex mutex_;
};

struct Context {
  const InputBytes& input;
  std::span<const std::uint8_t> file;
  const TileGrid& grid;
  SharedBudget& budget;
  FirstError& errors;
  std::atomic<bool> stopped{false};
};

// The rows of one plane as a band walks down them, from its first row on the canvas; only the
// columns [skip, skip + take) of each row are decoded. It notes the bytes it read, so that the
// band can release them.
class RowSource {
 public:
  RowSource(std::span<const std::uint8_t> file, const ChannelRows& rows, std::int64_t tileRow,
            std::int64_t skip, std::int64_t take)
      : file_(file), rows_(rows), skip_(skip), take_(take) {
    const std::int64_t index = tileRow - rows.firstTileRow;
    if (rows.compression == 1 && index >= 0 &&
        index < static_cast<std::int64_t>(rows.tileRowOffsets.size())) {
      offset_ = rows.tileRowOffsets[static_cast<std::size_t>(index)];
    }
  }

  // Plane row r, the next one down: a pointer into the file for raw data, else decoded into
  // `scratch` (take bytes). Throws BEReader::Short for a damaged packed row.
  const std::uint8_t* row(std::int64_t r, std::uint8_t* scratch) {
    if (rows_.compression == 0) {
      const std::int64_t start = rows_.dataAt + r * rows_.width;
      note(start, rows_.width);
      return file_.data() + start + skip_;
    }
    const std::size_t at = static_cast<std::size_t>(rows_.countsAt + 2 * r);
    const std::int64_t count = file_[at] << 8 | file_[at + 1];
    note(offset_, count);
    unpackBitsWindow(
        file_.subspan(static_cast<std::size_t>(offset_), static_cast<std::size_t>(count)), skip_,
        take_, scratch);
    offset_ += count;
    return scratch;
  }

  // Hands back the rows read so far.
  void release(const InputBytes& input) const {
    if (readEnd_ > readStart_) input.release(readStart_, readEnd_ - readStart_);
  }

 private:
  void note(std::int64_t start, std::int64_t length) {
    if (readEnd_ == 0) readStart_ = start;
    readStart_ = std::min(readStart_, start);
    readEnd_ = std::max(readEnd_, start + length);
  }

  std::span<const std::uint8_t> file_;
  const ChannelRows& rows_;
  std::int64_t skip_;
  std::int64_t take_;
  std::int64_t offset_ = 0;
  std::int64_t readStart_ = 0;
  std::int64_t readEnd_ = 0;
};

// x / 255 for x up to 65,535 in 16-bit steps, so that the loops below vectorise.
inline std::uint16_t divide255(std::uint16_t x) {
  return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8);
}

void premultiplyRow(std::uint8_t* __restrict out, const std::uint8_t* __restrict red,
                    const std::uint8_t* __restrict green, const std::uint8_t* __restrict blue,
                    const std::uint8_t* __restrict alpha, std::int64_t n) {
  if (!alpha) {
    for (std::int64_t i = 0; i < n; ++i) {
      out[4 * i] = red[i];
      out[4 * i + 1] = green[i];
      out[4 * i + 2] = blue[i];
      out[4 * i + 3] = 255;
    }
    return;
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const std::uint16_t a = alpha[i];
    out[4 * i] = static_cast<std::uint8_t>(divide255(static_cast<std::uint16_t>(red[i] * a + 127)));
    out[4 * i + 1] =
        static_cast<std::uint8_t>(divide255(static_cast<std::uint16_t>(green[i] * a + 127)));
    out[4 * i + 2] =
        static_cast<std::uint8_t>(divide255(static_cast<std::uint16_t>(blue[i] * a + 127)));
    out[4 * i + 3] = static_cast<std::uint8_t>(a);
  }
}

void hiddenRow(std::uint8_t* __restrict out, const std::uint8_t* __restrict values,
               std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    const auto hidden = static_cast<std::uint8_t>(255 - values[i]);
    out[4 * i] = hidden;
    out[4 * i + 1] = hidden;
    out[4 * i + 2] = hidden;
    out[4 * i + 3] = hidden;
  }
}

bool anyNonZero(const std::uint8_t* bytes, std::int64_t n) {
  std::uint8_t any = 0;
  for (std::int64_t i = 0; i < n; ++i) any |= bytes[i];
  return any != 0;
}

bool allOpaque(const std::uint8_t* bytes, std::int64_t n) {
  std::uint8_t all = 255;
  for (std::int64_t i = 0; i < n; ++i) all &= bytes[i];
  return all == 255;
}

// The tiles of one tile row of one target, made as the rows that need them arrive.
class TileRowWriter {
 public:
  // `covered` is the canvas area the job writes pixel by pixel: a whole tile inside it gets
  // every byte written, so it is made without zeroing the rows still to come.
  TileRowWriter(Context& context, TileSet& target, std::int64_t tileRow, const IRect& covered)
      : context_(context), target_(target), tileRow_(tileRow), covered_(covered) {}

  // The tile at tile column tx for canvas row y: the existing one, or a new one when `make`
  // (spent from the budget first), or none.
  Tile* tile(std::int64_t tx, std::int64_t y, bool make) {
    const int index = static_cast<int>(tileRow_ * context_.grid.cols() + tx);
    if (const TilePtr& existing = target_.tile(index)) return existing.get();
    if (!make) return nullptr;
    context_.budget.spend(static_cast<std::int64_t>(kTileBytes));
    const IRect rect = context_.grid.rect(index);
    const bool whole =
        rect.w == kTileSize && rect.h == kTileSize && covered_.intersection(rect) == rect;
    TilePtr made = whole ? std::make_shared<Tile>(Tile::Uninitialized{}) : std::make_shared<Tile>();
    // Rows above this one were skipped as transparent.
    if (whole) std::memset(made->pixels(), 0, static_cast<std::size_t>(y - rect.y) * kTileRowBytes);
    target_.setTile(index, made);
    return made.get();
  }

 private:
  Context& context_;
  TileSet& target_;
  std::int64_t tileRow_;
  IRect covered_;
};

IRect canvasOf(const TileGrid& grid) { return IRect{0, 0, grid.width(), grid.height()}; }

IRect planeRect(const ChannelRows& rows) {
  return IRect{rows.originX, rows.originY, rows.width, rows.height};
}

// One tile row of a layer's (or the merged picture's) colour planes.
void decodeColorBand(Context& context, const RasterJob& job, const ColorRaster& color,
                     std::int64_t tileRow) {
  const IRect visible = canvasOf(context.grid).intersection(planeRect(*color.red));
  const std::int64_t y0 = std::max(visible.y, tileRow * kTileSize);
  const std::int64_t y1 = std::min(visible.maxY(), (tileRow + 1) * kTileSize);
  const std::int64_t skip = visible.x - color.red->originX;
  const std::int64_t take = visible.w;

  struct Plane {
    const ChannelRows* rows;
    int slot;  // 0 red, 1 green, 2 blue, 3 alpha
  };
  std::array<Plane, 4> planes{
      {{color.red, 0}, {color.green, 1}, {color.blue, 2}, {color.alpha, 3}}};
  const auto count = static_cast<std::size_t>(color.alpha ? 4 : 3);
  // In file order, so that a failure ends only the planes that come after it.
  std::sort(planes.begin(), planes.begin() + static_cast<std::ptrdiff_t>(count),
            [](const Plane& a, const Plane& b) { return a.rows->order < b.rows->order; });
  std::vector<RowSource> sources;
  sources.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    sources.emplace_back(context.file, *planes[k].rows, tileRow, skip, take);
  }
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(take) * 4);
  TileRowWriter writer(context, *job.target, tileRow, visible);

  std::int64_t stopOrder = kNoOrder;
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t r = y - color.red->originY;
    std::array<const std::uint8_t*, 4> row{};
    bool complete = stopOrder == kNoOrder;
    for (std::size_t k = 0; k < count; ++k) {
      const ChannelRows& rows = *planes[k].rows;
      // Rows past the end of the file, or after a damaged row of an earlier plane, are not
      // read; an earlier plane's later rows still are, since they come first in the file.
      if (rows.order >= stopOrder || r >= rows.rowsInFile) {
        complete = false;
        continue;
      }
      const auto slot = static_cast<std::size_t>(planes[k].slot);
      try {
        row[slot] = sources[k].row(r, scratch.data() + slot * static_cast<std::size_t>(take));
      } catch (const BEReader::Short&) {
        context.errors.offer({job.record, rows.order, r}, std::current_exception());
        stopOrder = rows.order;
        complete = false;
      }
    }
    if (!complete) continue;
    const std::int64_t firstColumn = visible.x >> kTileShift;
    const std::int64_t lastColumn = (visible.maxX() - 1) >> kTileShift;
    for (std::int64_t tx = firstColumn; tx <= lastColumn; ++tx) {
      const std::int64_t x0 = std::max(visible.x, tx * kTileSize);
      const std::int64_t x1 = std::min(visible.maxX(), (tx + 1) * kTileSize);
      const std::int64_t i = x0 - visible.x;
      const std::int64_t n = x1 - x0;
      const bool visibleHere = !row[3] || anyNonZero(row[3] + i, n);
      Tile* tile = writer.tile(tx, y, visibleHere);
      if (!tile) continue;
      std::uint8_t* out =
          tile->row(static_cast<int>(y & (kTileSize - 1))) + (x0 & (kTileSize - 1)) * 4;
      premultiplyRow(out, row[0] + i, row[1] + i, row[2] + i, row[3] ? row[3] + i : nullptr, n);
    }
  }
  for (const RowSource& source : sources) source.release(context.input);
}

// One tile row of a layer mask, across the whole canvas.
void decodeMaskBand(Context& context, const RasterJob& job, const MaskRaster& mask,
                    std::int64_t tileRow) {
  const IRect canvas = canvasOf(context.grid);
  const IRect onCanvas = canvas.intersection(mask.rect);
  const std::int64_t y0 = tileRow * kTileSize;
  const std::int64_t y1 = std::min(canvas.maxY(), y0 + kTileSize);
  RowSource source(context.file, *mask.plane, tileRow, onCanvas.x - mask.rect.x, onCanvas.w);
  std::vector<std::uint8_t> values(static_cast<std::size_t>(canvas.w));
  TileRowWriter writer(context, *job.target, tileRow, canvas);
  bool stopped = false;
  for (std::int64_t y = y0; y < y1; ++y) {
    std::memset(values.data(), mask.defaultValue, values.size());
    if (y >= onCanvas.y && y < onCanvas.maxY()) {
      const std::int64_t r = y - mask.rect.y;
      if (stopped || r >= mask.plane->rowsInFile) break;
      std::uint8_t* inside = values.data() + onCanvas.x;
      try {
        const std::uint8_t* row = source.row(r, inside);
        if (row != inside) std::memcpy(inside, row, static_cast<std::size_t>(onCanvas.w));
      } catch (const BEReader::Short&) {
        context.errors.offer({job.record, mask.plane->order, r}, std::current_exception());
        stopped = true;
        break;
      }
    }
    for (std::int64_t tx = 0; tx < context.grid.cols(); ++tx) {
      const std::int64_t x0 = tx * kTileSize;
      const std::int64_t n = std::min(canvas.w, x0 + kTileSize) - x0;
      Tile* tile = writer.tile(tx, y, !allOpaque(values.data() + x0, n));
      if (!tile) continue;
      hiddenRow(tile->row(static_cast<int>(y & (kTileSize - 1))), values.data() + x0, n);
    }
  }
  source.release(context.input);
}

// One tile row of a plane that is only checked.
void checkPlaneBand(Context& context, const RasterJob& job, const PlaneCheck& check,
                    std::int64_t tileRow) {
  const ChannelRows& rows = *check.plane;
  const IRect visible = canvasOf(context.grid).intersection(planeRect(rows));
  if (rows.compression != 1) return;  // raw rows cannot be damaged
  const std::int64_t y0 = std::max(visible.y, tileRow * kTileSize);
  const std::int64_t y1 = std::min(visible.maxY(), (tileRow + 1) * kTileSize);
  RowSource source(context.file, rows, tileRow, visible.x - rows.originX, visible.w);
  std::vector<std::uint8_t> scratch(static_cast<std::size_t>(visible.w));
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::int64_t r = y - rows.originY;
    if (r >= rows.rowsInFile) break;
    try {
      source.row(r, scratch.data());
    } catch (const BEReader::Short&) {
      context.errors.offer({job.record, rows.order, r}, std::current_exception());
      break;
    }
  }
  source.release(context.input);
}

// The tile rows a job decodes, and the most tiles it can make.
struct JobExtent {
  std::int64_t firstTileRow = 0;
  std::int64_t tileRows = 0;
  std::int64_t mostTiles = 0;
};

JobExtent extentOf(const RasterJob& job, const TileGrid& grid) {
  const IRect canvas = canvasOf(grid);
  IRect area;
  if (const auto* color = std::get_if<ColorRaster>(&job.source)) {
    area = canvas.intersection(planeRect(*color->red));
  } else if (const auto* mask = std::get_if<MaskRaster>(&job.source)) {
    // A default that hides something reaches every pixel of the canvas.
    area = mask->defaultValue == 255 ? canvas.intersection(mask->rect) : canvas;
  } else {
    area = canvas.intersection(planeRect(*std::get<PlaneCheck>(job.source).plane));
  }
  if (area.isEmpty()) return {};
  const TileGrid::Span span = grid.span(area);
  const bool makesTiles = !std::holds_alternative<PlaneCheck>(job.source);
  return {span.row0, span.rows, makesTiles ? static_cast<std::int64_t>(span.count()) : 0};
}

std::int64_t firstOrder(const RasterJob& job) {
  if (const auto* color = std::get_if<ColorRaster>(&job.source)) {
    std::int64_t order = std::min({color->red->order, color->green->order, color->blue->order});
    return color->alpha ? std::min(order, color->alpha->order) : order;
  }
  if (const auto* mask = std::get_if<MaskRaster>(&job.source)) return mask->plane->order;
  return std::get<PlaneCheck>(job.source).plane->order;
}

void decodeBand(Context& context, const RasterJob& job, std::int64_t tileRow) {
  // A failure in an earlier record is reported whatever this one holds.
  if (context.stopped.load(std::memory_order_relaxed) || job.record > context.errors.record()) {
    return;
  }
  try {
    if (const auto* color = std::get_if<ColorRaster>(&job.source)) {
      decodeColorBand(context, job, *color, tileRow);
    } else if (const auto* mask = std::get_if<MaskRaster>(&job.source)) {
      decodeMaskBand(context, job, *mask, tileRow);
    } else {
      checkPlaneBand(context, job, std::get<PlaneCheck>(job.source), tileRow);
    }
  } catch (const LumatelError&) {
    // The budget ran out: nothing more is made.
    context.errors.offer({job.record, firstOrder(job), tileRow * kTileSize},
                         std::current_exception());
    context.stopped = true;
  } catch (const std::bad_alloc&) {
    context.errors.offer({job.record, firstOrder(job), tileRow * kTileSize},
                         std::current_exception());
    context.stopped = true;
  }
}

}  // namespace

void decodeRasters(const InputBytes& file, std::span<const RasterJob> jobs, const TileGrid& grid,
                   PlaneBudget& budget, FirstError& errors) {
  struct Band {
    const RasterJob* job;
    std::int64_t tileRow;
  };
  std::vector<Band> bands;
  std::int64_t mostTiles = 0;
  for (const RasterJob& job : jobs) {
    const JobExtent extent = extentOf(job, grid);
    for (std::int64_t t = 0; t < extent.tileRows; ++t) {
      bands.push_back({&job, extent.firstTileRow + t});
    }
    mostTiles += extent.mostTiles;
  }
  SharedBudget shared(budget);
  Context context{file, file.bytes(), grid, shared, errors};
  const auto run = [&](std::size_t i) { decodeBand(context, *bands[i].job, bands[i].tileRow); };
  if (mostTiles <= budget.remaining() / static_cast<std::int64_t>(kTileBytes)) {
    concurrentPerform(bands.size(), run);
  } else {
    // Near the budget the bands run in file order, so the same one always runs out.
    for (std::size_t i = 0; i < bands.size() && !context.stopped; ++i) run(i);
  }
}

void throwFirstChannelError(const InputBytes& bytes, ParsedFile& file, const TileGrid& grid) {
  if (!file.channelError.failed()) return;
  const std::int64_t failed = file.channelError.record();
  std::vector<RasterJob> checks;
  for (std::int64_t i = 0; i <= failed; ++i) {
    for (const std::optional<ChannelRows>& plane :
         file.records[static_cast<std::size_t>(i)].planes) {
      if (plane) checks.push_back({i, PlaneCheck{&*plane}, nullptr});
    }
  }
  PlaneBudget unused(0);
  decodeRasters(bytes, checks, grid, unused, file.channelError);
  file.channelError.rethrow();
}

TileSet decodeMergedPicture(BEReader& reader, const ParsedFile& file, const TileGrid& grid,
                            PlaneBudget& budget) {
  FirstError errors;
  const std::vector<ChannelRows> planes = locateMergedPicture(reader, file, errors);
  // Only the rows being decoded need to be resident from here on.
  reader.input().release(0, reader.size());
  const auto after = static_cast<std::int64_t>(file.records.size());
  if (errors.failed() || planes.size() < 3) {
    // Rows in front of the failure are read first, as a plane-by-plane read would.
    std::vector<RasterJob> checks;
    for (const ChannelRows& plane : planes) checks.push_back({after, PlaneCheck{&plane}, nullptr});
    PlaneBudget unused(0);
    decodeRasters(reader.input(), checks, grid, unused, errors);
    errors.rethrow();
    throwDamaged(file.dialect, "channels");
  }
  TileSet pixels(grid);
  const RasterJob job{
      after,
      ColorRaster{&planes[0], &planes[1], &planes[2], planes.size() >= 4 ? &planes[3] : nullptr},
      &pixels};
  decodeRasters(reader.input(), {&job, 1}, grid, budget, errors);
  errors.rethrow();
  return pixels;
}

}  // namespace lumatel::PSDFile
