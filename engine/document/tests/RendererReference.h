// The tile compositor written plainly, step by step as the renderer is defined: whole float
// tile buffers (four interleaved floats per pixel), one pixel at a time, no shortcuts. The
// renderer must give exactly its bytes. Only the first `rows` rows of each tile are computed,
// since every step treats each pixel by itself and the rows below the canvas are never seen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/BlendFormulas.h"
#include "engine/core/TileGrid.h"
#include "engine/document/PlanNode.h"

namespace lumatel::reference {

// Turns a plan into one tile's bytes, working in premultiplied floats until the last step.
// renderTile hands a zeroed accumulator to renderNodes, which walks the list from the bottom up
// and takes each base together with the clipping nodes above it. drawContent fills a scratch
// buffer with a node's own pixels, calling renderNodes again for a group, and blend or adjust then
// merges into the buffer below. The drawing methods report whether they drew, so empty content is
// skipped rather than blended. Methods share nothing but the pixel count.
class Compositor {
 public:
  explicit Compositor(int rows) : pixels_(rows * kTileSize) {}

  // The bytes of one tile (kTileBytes; rows beyond `rows` are left 0).
  std::vector<std::uint8_t> renderTile(int index, std::span<const PlanNode> plan) const {
    std::vector<float> acc = buffer();
    renderNodes(plan, index, acc.data());
    std::vector<std::uint8_t> out(kTileBytes, 0);
    for (int p = 0; p < pixels_; ++p) {
      const float* px = acc.data() + p * 4;
      float a = px[3];
      if (!(a > 0)) a = 0;
      if (a > 1) a = 1;
      const float alphaValue = a * 255.0f + 0.5f;
      const int alphaByte = alphaValue >= 255 ? 255 : static_cast<int>(alphaValue);
      for (int c = 0; c < 3; ++c) {
        float v = px[c];
        if (!(v > 0)) v = 0;
        // Colour is held to alpha so the output stays premultiplied; a NaN fails the test above
        // and is already 0 here.
        v = std::min(v, a);
        const float scaled = v * 255.0f + 0.5f;
        out[p * 4 + c] = static_cast<std::uint8_t>(
            scaled >= 255 ? alphaByte : std::min(alphaByte, static_cast<int>(scaled)));
      }
      out[p * 4 + 3] = static_cast<std::uint8_t>(alphaByte);
    }
    return out;
  }

 private:
  std::vector<float> buffer() const { return std::vector<float>(kTileBytes, 0.0f); }

  static const std::uint8_t* tile(const RenderCache::Raster& raster, int index) {
    if (!raster) return nullptr;
    const TilePtr& t = raster->tiles()[static_cast<std::size_t>(index)];
    return t ? t->pixels() : nullptr;
  }

  bool renderNodes(std::span<const PlanNode> nodes, int index, float* buf) const {
    std::vector<float> content = buffer(), clipped = buffer();
    bool accEmpty = true;
    for (std::size_t i = 0; i < nodes.size();) {
      const PlanNode& base = nodes[i];
      // A run is a base plus the clipping nodes directly above it. A node with its own clipping
      // flag set can be a base only at the bottom of a list.
      std::size_t end = i + 1;
      while (end < nodes.size() && nodes[end].clipping) ++end;
      const std::size_t first = i + 1;
      i = end;
      if (!base.visible) continue;
      // An adjustment base works on what this list has composited so far; nodes clipped to it are
      // skipped with their run.
      if (base.kind == LumatelLayerKind::adjustment) {
        if (accEmpty) continue;
        adjust(base, index, buf);
        accEmpty = false;
        continue;
      }
      if (!drawContent(base, index, content.data())) continue;
      for (std::size_t m = first; m < end; ++m) {
        const PlanNode& member = nodes[m];
        if (!member.visible) continue;
        if (member.kind == LumatelLayerKind::adjustment) {
          adjust(member, index, content.data());
        } else if (drawContent(member, index, clipped.data())) {
          // Members merge into the base's content before the base's opacity and mode apply, so
          // fading the base fades them too.
          blend(content.data(), clipped.data(), member.opacity, member.mode, true, false);
        }
      }
      if (base.opacity > 0) {
        blend(buf, content.data(), base.opacity, base.mode, false, accEmpty);
        accEmpty = false;
      }
    }
    return !accEmpty;
  }

  bool drawContent(const PlanNode& node, int index, float* buf) const {
    // renderNodes reuses its scratch buffers from node to node, so old pixels must be cleared
    // first.
    std::fill(buf, buf + kTileBytes, 0.0f);
    if (node.kind == LumatelLayerKind::group) {
      if (!renderNodes(node.children, index, buf)) return false;
      applyMask(node, index, buf);
      return true;
    }
    bool drawn = false;
    if (const std::uint8_t* bytes = tile(node.raster, index)) {
      drawn = true;
      for (int p = 0; p < pixels_; ++p) {
        const std::uint8_t* px = bytes + p * 4;
        float* out = buf + p * 4;
        if (!node.overlay) {
          for (int c = 0; c < 4; ++c) out[c] = px[c] * (node.fill / 255.0f);
          continue;
        }
        if (px[3] == 0) continue;
        const PlanOverlay& o = *node.overlay;
        const float a = px[3] / 255.0f;
        const float colour[3] = {o.r, o.g, o.b};
        for (int c = 0; c < 3; ++c) {
          // Moves the premultiplied colour towards the overlay at the pixel's own alpha, then
          // applies fill. For pixel (0, 0, 128, 128), a green overlay at opacity 1 and fill 1,
          // green becomes 128/255 and blue 0.
          out[c] = ((a * colour[c] - px[c] / 255.0f) * o.opacity + px[c] / 255.0f) * node.fill;
        }
        out[3] = a * node.fill;
      }
    }
    if (const std::uint8_t* effect = tile(node.under, index)) {
      drawn = true;
      for (int p = 0; p < pixels_; ++p) {
        if (effect[p * 4 + 3] == 0) continue;
        // Fill has already lowered the content's alpha but does not scale the effect: at fill 0
        // `below` is 1 and the effect shows in full.
        const float below = 1 - buf[p * 4 + 3];
        for (int c = 0; c < 4; ++c) buf[p * 4 + c] += (effect[p * 4 + c] / 255.0f) * below;
      }
    }
    if (!drawn) return false;
    applyMask(node, index, buf);
    return true;
  }

  void applyMask(const PlanNode& node, int index, float* buf) const {
    const std::uint8_t* mask = tile(node.mask, index);
    if (!mask) return;
    for (int p = 0; p < pixels_; ++p) {
      // A mask's alpha says how much is hidden: 255 removes the pixel, 128 keeps 127/255 of it,
      // and an absent tile hides nothing.
      const int m = mask[p * 4 + 3];
      if (m == 0) continue;
      for (int c = 0; c < 4; ++c) buf[p * 4 + c] *= (255 - m) / 255.0f;
    }
  }

  void blend(float* dst, const float* src, float opacity, BlendMode mode, bool atop,
             bool accEmpty) const {
    if (accEmpty && !atop) {
      // Over an empty buffer there is no backdrop to mix with, so the mode is not consulted.
      for (int i = 0; i < pixels_ * 4; ++i) dst[i] = opacity >= 1 ? src[i] : src[i] * opacity;
      return;
    }
    for (int p = 0; p < pixels_; ++p) {
      const float* s = src + p * 4;
      const float sa = s[3] * opacity;
      if (sa <= 0) continue;
      ::lumatel::Compositor::blendPixel(dst + p * 4, s[0] * opacity, s[1] * opacity, s[2] * opacity,
                                        sa, mode, atop);
    }
  }

  void adjust(const PlanNode& node, int index, float* buf) const {
    if (!node.program || !(node.opacity > 0)) return;
    const std::uint8_t* mask = tile(node.mask, index);
    for (int p = 0; p < pixels_; ++p) {
      float* px = buf + p * 4;
      const float a = px[3];
      // The colour is divided by alpha below, so pixels with next to none are left alone.
      if (a <= 0.0001f) continue;
      const float w = mask ? node.opacity * (255 - mask[p * 4 + 3]) / 255.0f : node.opacity;
      if (w <= 0) continue;
      const StraightColor c{std::min(px[0] / a, 1.0f), std::min(px[1] / a, 1.0f),
                            std::min(px[2] / a, 1.0f)};
      StraightColor adjusted = c;
      node.program->apply(adjusted.r, adjusted.g, adjusted.b);
      if (node.mode != BlendMode::normal) {
        adjusted = ::lumatel::Compositor::blend(node.mode, c, adjusted);
      }
      // Mixes by weight in straight colour, then premultiplies again; alpha itself is not changed
      // by an adjustment.
      px[0] = (c.r + (adjusted.r - c.r) * w) * a;
      px[1] = (c.g + (adjusted.g - c.g) * w) * a;
      px[2] = (c.b + (adjusted.b - c.b) * w) * a;
    }
  }

  int pixels_;
};

}  // namespace lumatel::reference
