#include "engine/tools/SelectionOutline.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/dispatch/ParallelBands.h"

namespace lumatel {
namespace {

// A byte is inside when it is 128 or more, that is when its top bit is set, so eight pixels are
// tested at once by masking a word with the top bit of each byte.
constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
constexpr int kRowsPerBand = 64;
constexpr int kLinesPerStrip = 256;

std::uint64_t word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

bool inside(const std::uint8_t* row, int x) { return row != nullptr && (row[x] & 0x80) != 0; }

// Runs found so far by every worker; a worker stops once the total passes the limit.
class RunBudget {
 public:
  explicit RunBudget(std::size_t limit) : limit_(limit) {}
  // Adds `count` runs; false once the total is beyond the limit.
  bool spend(std::size_t count) {
    if (count == 0) return !exhausted();
    return used_.fetch_add(count, std::memory_order_relaxed) + count <= limit_;
  }
  bool exhausted() const { return used_.load(std::memory_order_relaxed) > limit_; }

 private:
  std::size_t limit_;
  std::atomic<std::size_t> used_{0};
};

// The horizontal runs of grid lines [first, end), columns [left, right).
void horizontalRuns(const std::uint8_t* mask, int width, int height, int left, int right, int first,
                    int end, RunBudget& budget, std::vector<OutlineRun>& out) {
  for (int y = first; y < end; ++y) {
    const std::size_t before = out.size();
    const std::uint8_t* above =
        y > 0 && y <= height ? mask + static_cast<std::size_t>(y - 1) * width : nullptr;
    const std::uint8_t* below = y < height ? mask + static_cast<std::size_t>(y) * width : nullptr;
    int start = -1;  // where the open run began
    for (int x = left; x < right;) {
      if (x + 8 <= right) {
        const std::uint64_t edges =
            ((above ? word(above + x) : 0) ^ (below ? word(below + x) : 0)) & kTopBits;
        // Eight cells that neither end nor begin a run.
        if (edges == (start < 0 ? 0 : kTopBits)) {
          x += 8;
          continue;
        }
      }
      const bool edge = inside(above, x) != inside(below, x);
      if (edge && start < 0) {
        start = x;
      } else if (!edge && start >= 0) {
        out.push_back({start, y, x, y});
        start = -1;
      }
      ++x;
    }
    if (start >= 0) out.push_back({start, y, right, y});
    if (!budget.spend(out.size() - before)) return;
  }
}

// The vertical runs of grid lines [first, end), rows [top, bottom), each line's runs top to
// bottom and the lines left to right.
void verticalRuns(const std::uint8_t* mask, int width, int top, int bottom, int first, int end,
                  RunBudget& budget, std::vector<OutlineRun>& out) {
  const int lines = end - first;
  std::vector<std::vector<OutlineRun>> perLine(static_cast<std::size_t>(lines));
  std::vector<int> start(static_cast<std::size_t>(lines), 0);
  // 0x80 where a line's run is open, with room for a whole word past the last line.
  std::vector<std::uint8_t> open(static_cast<std::size_t>(lines) + 8, 0);
  std::size_t found = 0;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = mask + static_cast<std::size_t>(y) * width;
    const std::size_t before = found;
    for (int i = 0; i < lines;) {
      const int x = first + i;
      // Line x lies between pixels x - 1 and x.
      if (i + 8 <= lines && x >= 1 && x + 8 <= width) {
        const std::uint64_t edges = (word(row + x - 1) ^ word(row + x)) & kTopBits;
        if (edges == word(open.data() + i)) {
          i += 8;
          continue;
        }
      }
      const bool edge = (x >= 1 && inside(row, x - 1)) != (x < width && inside(row, x));
      if (edge && open[i] == 0) {
        start[i] = y;
        open[i] = 0x80;
      } else if (!edge && open[i] != 0) {
        perLine[i].push_back({x, start[i], x, y});
        open[i] = 0;
        ++found;
      }
      ++i;
    }
    if (!budget.spend(found - before)) return;
  }
  for (int i = 0; i < lines; ++i) {
    if (open[i] != 0) perLine[i].push_back({first + i, start[i], first + i, bottom});
  }
  std::size_t total = 0;
  for (const auto& runs : perLine) total += runs.size();
  if (!budget.spend(total - found)) return;
  out.reserve(total);
  for (const auto& runs : perLine) out.insert(out.end(), runs.begin(), runs.end());
}

std::vector<OutlineRun> joined(std::vector<std::vector<OutlineRun>>& parts,
                               std::vector<OutlineRun> into) {
  std::size_t total = into.size();
  for (const auto& part : parts) total += part.size();
  into.reserve(total);
  for (const auto& part : parts) into.insert(into.end(), part.begin(), part.end());
  return into;
}

}  // namespace

std::optional<std::vector<OutlineRun>> outlineRuns(const std::uint8_t* mask, int width, int height,
                                                   const IRect& region, std::size_t maxRuns) {
  const IRect scanned = region.intersection({0, 0, width, height});
  if (scanned.isEmpty()) return std::vector<OutlineRun>{};
  const int left = static_cast<int>(scanned.x), right = static_cast<int>(scanned.maxX());
  const int top = static_cast<int>(scanned.y), bottom = static_cast<int>(scanned.maxY());
  RunBudget budget(maxRuns);

  // Grid lines top ... bottom, in bands of lines.
  const int lineCount = bottom - top + 1;
  std::vector<std::vector<OutlineRun>> bands(
      static_cast<std::size_t>((lineCount + kRowsPerBand - 1) / kRowsPerBand));
  forEachBand(top, bottom + 1, kRowsPerBand, [&](int first, int end) {
    horizontalRuns(mask, width, height, left, right, first, end, budget,
                   bands[static_cast<std::size_t>((first - top) / kRowsPerBand)]);
  });
  if (budget.exhausted()) return std::nullopt;

  // Grid lines left ... right, in strips of lines.
  const int columnCount = right - left + 1;
  std::vector<std::vector<OutlineRun>> strips(
      static_cast<std::size_t>((columnCount + kLinesPerStrip - 1) / kLinesPerStrip));
  forEachBand(left, right + 1, kLinesPerStrip, [&](int first, int end) {
    verticalRuns(mask, width, top, bottom, first, end, budget,
                 strips[static_cast<std::size_t>((first - left) / kLinesPerStrip)]);
  });
  if (budget.exhausted()) return std::nullopt;
  return joined(strips, joined(bands, {}));
}

Path outlinePath(std::span<const OutlineRun> runs) {
  Path path;
  for (const OutlineRun& run : runs) {
    path.moveTo({static_cast<double>(run.x0), static_cast<double>(run.y0)});
    path.lineTo({static_cast<double>(run.x1), static_cast<double>(run.y1)});
  }
  return path;
}

std::vector<OutlineRun> rectangleRuns(const IRect& rect) {
  if (rect.isEmpty()) return {};
  const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
  const int x1 = static_cast<int>(rect.maxX()), y1 = static_cast<int>(rect.maxY());
  return {{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y0, x0, y1}, {x1, y0, x1, y1}};
}

}  // namespace lumatel
