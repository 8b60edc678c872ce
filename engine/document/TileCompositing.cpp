// The tile compositor of render plans.
//
// A list is walked from the bottom: each base with the clipping members directly above it is
// drawn into a content buffer (content scaled by fill or with its colour overlay, the effect
// raster beneath, the mask over both; a group composites its children there), the members are
// drawn atop it or adjust it, and the result is blended into the list's accumulator with the
// base's opacity and mode; the first draw is a copy in any mode. Adjustment bases change the
// accumulator when something lies below them.
//
// For each tile that walk is first reduced to a short list of steps: which nodes draw there at
// all, which clipping members change anything, and where consecutive plain layers can go
// straight from their bytes into the accumulator in one pass. The steps then run over the tile
// one strip at a time, so the working buffers stay in the first-level cache. Every decision
// depends only on which tiles are present, and every step works on each pixel by itself, so a
// strip ends with the floats the whole-tile walk gives.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/CompositorKernels.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/document/RenderStrips.h"
#include "engine/document/TileRender.h"

namespace lumatel {
namespace {

using compositor::Kernels;
using compositor::kStripFloats;
using compositor::kStripPixels;

enum class StepKind : std::uint8_t {
  content,     // target = the node's own content
  mask,        // target × a group's mask
  adjust,      // target changed by an adjustment node
  copy,        // target = source slot × opacity (the first draw into an accumulator)
  blend,       // source slot × opacity blended into target, over or atop
  blendBytes,  // a plain layer at opacity 1 blended from its bytes in its mode
  run,         // plain layers in normal mode drawn from their bytes in one pass
};

struct Step {
  StepKind kind;
  int target = 0;
  int source = 0;
  const PlanNode* node = nullptr;
  const std::uint8_t* raster = nullptr;
  const std::uint8_t* under = nullptr;
  const std::uint8_t* mask = nullptr;
  float factor = 0;  // fill ÷ 255: what content bytes are scaled by
  float opacity = 1;
  BlendMode mode = BlendMode::normal;
  bool atop = false;
  bool fromEmpty = false;  // run: the first layer is copied onto the empty accumulator
  int first = 0;           // run: its layers in TileSteps::runLayers
  int layers = 0;
};

struct RunLayer {
  const std::uint8_t* bytes;
  float factor;
  float opacity;
};

struct TileSteps {
  std::vector<Step> steps;
  std::vector<RunLayer> runLayers;
  int slots = 1;  // slot 0 is the tile's accumulator
};

struct Strip {
  alignas(64) float values[kStripFloats];
};

// Working memory of one thread, kept for the thread's life so that no tile allocates once the
// deepest plan has been seen.
struct Scratch {
  TileSteps steps;
  std::vector<Strip> strips;
  renderstrips::AdjustScratch adjust;
};

Scratch& scratch() {
  thread_local std::unique_ptr<Scratch> mine;
  if (!mine) mine = std::make_unique<Scratch>();
  return *mine;
}

const std::uint8_t* tileBytes(const RenderCache::Raster& raster, int index) {
  if (!raster || index < 0 || static_cast<std::size_t>(index) >= raster->tiles().size()) {
    return nullptr;
  }
  const TilePtr& tile = raster->tiles()[static_cast<std::size_t>(index)];
  return tile ? tile->pixels() : nullptr;
}

// Calls body(base, members) for each base of the list, bottom first, with the clipping nodes
// directly above it; the lowest node is a base whatever its flag. Stops when body returns true.
template <class Body>
bool anyBase(std::span<const PlanNode> list, Body&& body) {
  for (std::size_t i = 0; i < list.size();) {
    std::size_t end = i + 1;
    while (end < list.size() && list[end].clipping) ++end;
    if (body(list[i], list.subspan(i + 1, end - i - 1))) return true;
    i = end;
  }
  return false;
}

bool listDraws(std::span<const PlanNode> nodes, int index);

// What drawing the node's content at the tile returns: whether anything is drawn.
bool draws(const PlanNode& node, int index) {
  if (node.kind == LumatelLayerKind::group) return listDraws(node.children, index);
  return tileBytes(node.raster, index) || tileBytes(node.under, index);
}

// Whether compositing the list draws anything at the tile: only a visible base that draws and
// has an opacity above 0 ends the accumulator's emptiness.
bool listDraws(std::span<const PlanNode> nodes, int index) {
  return anyBase(nodes, [&](const PlanNode& base, std::span<const PlanNode>) {
    return base.visible && base.kind != LumatelLayerKind::adjustment && base.opacity > 0 &&
           draws(base, index);
  });
}

bool adjusts(const PlanNode& node) { return node.program && node.opacity > 0; }

// Whether a clipping member changes its base's content at the tile.
bool matters(const PlanNode& member, int index) {
  if (!member.visible) return false;
  if (member.kind == LumatelLayerKind::adjustment) return adjusts(member);
  return member.opacity > 0 && draws(member, index);
}

// The bytes of a layer whose content at the tile is its raster tile scaled by fill and
// nothing else; null for any other.
const std::uint8_t* plainBytes(const PlanNode& node, int index) {
  if (node.kind == LumatelLayerKind::group || node.overlay || tileBytes(node.under, index) ||
      tileBytes(node.mask, index)) {
    return nullptr;
  }
  return tileBytes(node.raster, index);
}

// Turns the walk of a plan at one tile into steps. Lists at nesting level L use slot 2L + 1 for
// a base's content and 2L + 2 for a clipping member's; a group's children composite into the
// slot of their group with the slots of the next level.
class StepBuilder {
 public:
  StepBuilder(TileSteps& out, int index) : out_(out), index_(index) {
    out_.steps.clear();
    out_.runLayers.clear();
    out_.slots = 1;
  }

  // The steps compositing the nodes into the accumulator slot; true when anything is drawn.
  bool nodes(std::span<const PlanNode> list, int accumulator, int level) {
    const int contentSlot = 2 * level + 1, memberSlot = 2 * level + 2;
    out_.slots = std::max(out_.slots, memberSlot + 1);
    bool accEmpty = true;
    Run run{accumulator};
    anyBase(list, [&](const PlanNode& base, std::span<const PlanNode> members) {
      if (!base.visible) return false;
      if (base.kind == LumatelLayerKind::adjustment) {
        // Nothing below it in its list: nothing to change.
        if (accEmpty || !adjusts(base)) return false;
        flush(run);
        addAdjust(accumulator, base);
        return false;
      }
      // A base at opacity 0 leaves the accumulator as it was, clipped members and all.
      if (!(base.opacity > 0) || !draws(base, index_)) return false;
      const bool membersMatter = std::any_of(members.begin(), members.end(),
                                             [&](const PlanNode& m) { return matters(m, index_); });
      if (!membersMatter && addPlain(run, base, accEmpty)) {
        accEmpty = false;
        return false;
      }
      flush(run);
      content(base, contentSlot, level);
      for (const PlanNode& member : members) {
        if (!matters(member, index_)) continue;
        if (member.kind == LumatelLayerKind::adjustment) {
          addAdjust(contentSlot, member);
        } else if (content(member, memberSlot, level)) {
          addBlend(contentSlot, memberSlot, member.opacity, member.mode, true);
        }
      }
      if (accEmpty) {
        Step& copy = add(StepKind::copy, accumulator);
        copy.source = contentSlot;
        copy.opacity = base.opacity;
      } else {
        addBlend(accumulator, contentSlot, base.opacity, base.mode, false);
      }
      accEmpty = false;
      return false;
    });
    flush(run);
    return !accEmpty;
  }

 private:
  struct Run {
    int target;
    int first = -1;  // no open run
    bool fromEmpty = false;
  };

  Step& add(StepKind kind, int target) {
    Step& step = out_.steps.emplace_back();
    step.kind = kind;
    step.target = target;
    return step;
  }

  void addAdjust(int target, const PlanNode& node) {
    Step& step = add(StepKind::adjust, target);
    step.node = &node;
    step.mask = tileBytes(node.mask, index_);
  }

  void addBlend(int target, int source, float opacity, BlendMode mode, bool atop) {
    Step& step = add(StepKind::blend, target);
    step.source = source;
    step.opacity = opacity;
    step.mode = mode;
    step.atop = atop;
  }

  // A base whose content is its bytes scaled by fill, drawn straight into the accumulator
  // when the kernels give the same floats: in a normal run (or copied first, in any mode), or
  // in its mode at opacity 1. False for every other base.
  bool addPlain(Run& run, const PlanNode& base, bool accEmpty) {
    const std::uint8_t* bytes = plainBytes(base, index_);
    if (!bytes) return false;
    const float factor = base.fill / 255.0f;
    if ((accEmpty || base.mode == BlendMode::normal) &&
        compositor::suitsScaledRun(factor, base.opacity)) {
      if (run.first < 0) {
        run.first = static_cast<int>(out_.runLayers.size());
        run.fromEmpty = accEmpty;
      }
      out_.runLayers.push_back(RunLayer{bytes, factor, base.opacity});
      return true;
    }
    if (accEmpty || base.opacity != 1.0f || !compositor::suitsNormalRun(factor)) return false;
    flush(run);
    Step& step = add(StepKind::blendBytes, run.target);
    step.raster = bytes;
    step.factor = factor;
    step.mode = base.mode;
    return true;
  }

  void flush(Run& run) {
    if (run.first < 0) return;
    Step& step = add(StepKind::run, run.target);
    step.first = run.first;
    step.layers = static_cast<int>(out_.runLayers.size()) - run.first;
    step.fromEmpty = run.fromEmpty;
    run.first = -1;
  }

  // The steps drawing the node's own content into the slot; false, with none added, when it
  // draws nothing at the tile.
  bool content(const PlanNode& node, int slot, int level) {
    if (node.kind == LumatelLayerKind::group) {
      // A group has no fill, overlay or effects of its own; its mask covers its children.
      if (!nodes(node.children, slot, level + 1)) return false;
      if (const std::uint8_t* mask = tileBytes(node.mask, index_)) {
        add(StepKind::mask, slot).mask = mask;
      }
      return true;
    }
    const std::uint8_t* raster = tileBytes(node.raster, index_);
    const std::uint8_t* under = tileBytes(node.under, index_);
    if (!raster && !under) return false;
    Step& step = add(StepKind::content, slot);
    step.node = &node;
    step.raster = raster;
    step.under = under;
    step.mask = tileBytes(node.mask, index_);
    step.factor = node.fill / 255.0f;
    return true;
  }

  TileSteps& out_;
  int index_;
};

const std::uint8_t* at(const std::uint8_t* tile, int offset) {
  return tile + static_cast<std::size_t>(offset) * 4;
}

void runLayers(const Kernels& kernels, float* target, const TileSteps& t, const Step& step,
               int offset, int count) {
  constexpr int kChunk = 32;
  const std::uint8_t* sources[kChunk];
  float factors[kChunk], opacities[kChunk];
  for (int begin = 0; begin < step.layers; begin += kChunk) {
    const int n = std::min(kChunk, step.layers - begin);
    for (int l = 0; l < n; ++l) {
      const RunLayer& layer = t.runLayers[static_cast<std::size_t>(step.first + begin + l)];
      sources[l] = at(layer.bytes, offset);
      factors[l] = layer.factor;
      opacities[l] = layer.opacity;
    }
    kernels.normalOverRunScaled(target, sources, factors, opacities, n, count,
                                step.fromEmpty && begin == 0);
  }
}

// The steps over `count` pixels of the tile from pixel `offset` on.
void runSteps(const Kernels& kernels, Scratch& s, int offset, int count) {
  const TileSteps& t = s.steps;
  for (const Step& step : t.steps) {
    float* target = s.strips[static_cast<std::size_t>(step.target)].values;
    switch (step.kind) {
      case StepKind::content:
        if (!step.raster) {
          renderstrips::clear(target, count);
        } else if (step.node->overlay) {
          renderstrips::overlayContent(target, at(step.raster, offset), count, step.node->fill,
                                       *step.node->overlay);
        } else {
          kernels.copyBytes(target, at(step.raster, offset), count, step.factor);
        }
        if (step.under) renderstrips::addUnder(target, at(step.under, offset), count);
        if (step.mask) renderstrips::applyMask(target, at(step.mask, offset), count);
        break;
      case StepKind::mask:
        renderstrips::applyMask(target, at(step.mask, offset), count);
        break;
      case StepKind::adjust:
        renderstrips::adjust(target, *step.node->program, step.node->opacity, step.node->mode,
                             step.mask ? at(step.mask, offset) : nullptr, count, s.adjust);
        break;
      case StepKind::copy:
        kernels.copyPlanes(target, s.strips[static_cast<std::size_t>(step.source)].values, count,
                           step.opacity);
        break;
      case StepKind::blend:
        kernels.blendPlanes(target, s.strips[static_cast<std::size_t>(step.source)].values, count,
                            step.opacity, step.mode, step.atop);
        break;
      case StepKind::blendBytes:
        kernels.blendBytes(target, at(step.raster, offset), count, step.factor, step.mode, false,
                           nullptr);
        break;
      case StepKind::run:
        runLayers(kernels, target, t, step, offset, count);
        break;
    }
  }
}

// A lone plain layer copied at fill and opacity 1 comes out as its own bytes, each colour byte
// lowered to alpha: byte × (1 ÷ 255) converts back to the same byte.
const std::uint8_t* loneBytes(const TileSteps& t) {
  if (t.steps.size() != 1 || t.steps[0].kind != StepKind::run || !t.steps[0].fromEmpty ||
      t.steps[0].layers != 1) {
    return nullptr;
  }
  const RunLayer& layer = t.runLayers[static_cast<std::size_t>(t.steps[0].first)];
  return layer.factor == 1.0f / 255.0f && layer.opacity == 1.0f ? layer.bytes : nullptr;
}

}  // namespace

namespace tilerender {

void renderRows(std::span<const PlanNode> plan, int index, int firstRow, int rows,
                std::uint8_t* out, std::size_t stride) {
  Scratch& s = scratch();
  const bool drawn = StepBuilder(s.steps, index).nodes(plan, 0, 0);
  const Kernels& kernels = compositor::kernels();
  if (!drawn) {
    for (int y = 0; y < rows; ++y) std::memset(out + y * stride, 0, kTileRowBytes);
    return;
  }
  if (const std::uint8_t* lone = loneBytes(s.steps)) {
    for (int y = 0; y < rows; ++y) {
      kernels.storeCapped(out + y * stride, lone + (firstRow + y) * kTileRowBytes, kTileSize);
    }
    return;
  }
  if (s.strips.size() < static_cast<std::size_t>(s.steps.slots)) {
    s.strips.resize(static_cast<std::size_t>(s.steps.slots));
  }
  const int end = (firstRow + rows) * kTileSize;
  for (int offset = firstRow * kTileSize; offset < end; offset += kStripPixels) {
    const int count = std::min(kStripPixels, end - offset);
    runSteps(kernels, s, offset, count);
    const float* acc = s.strips[0].values;
    const int stripRow = offset / kTileSize - firstRow;
    if (stride == kTileRowBytes) {
      kernels.store(out + stripRow * stride, acc, count);
    } else {
      // A strip is planar: each of its rows is a run of 256 values in every plane.
      for (int row = 0; row < count / kTileSize; ++row) {
        kernels.store(out + (stripRow + row) * stride, acc + row * kTileSize, kTileSize);
      }
    }
  }
}

}  // namespace tilerender

void LumatelRenderer::renderTile(int index, std::span<const PlanNode> plan, std::uint8_t* out) {
  tilerender::renderRows(plan, index, 0, kTileSize, out, kTileRowBytes);
}

}  // namespace lumatel
