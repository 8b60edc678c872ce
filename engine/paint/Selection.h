// A selection: an immutable coverage mask of the whole canvas (0 not selected ... 255 fully
// selected) with its tight bounds and an outline for display. Every change makes a new
// selection, so documents and their history share one by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/IRect.h"
#include "engine/paint/CoverageMask.h"
#include "engine/paint/SelectionOp.h"
#include "platform/graphics/Path.h"

namespace lumatel {

class Selection;
using SelectionPtr = std::shared_ptr<const Selection>;

class Selection {
 public:
  // Takes the mask and the outline (canvas pixel coordinates, y downward) and computes the
  // bounds.
  Selection(CoverageMask data, Path outline);

  // Every byte 255, outlined by the canvas rectangle; empty only for a side of 0.
  static SelectionPtr all(std::int64_t width, std::int64_t height);
  // The path's coverage combined with the existing selection. Nothing when no byte is left
  // selected, and for subtract or intersect without an existing selection. An existing
  // selection of another size is read as if cut or padded to this one at its top-left.
  static SelectionPtr make(const Path& path, SelectionOp op, const SelectionPtr& existing,
                           std::int64_t width, std::int64_t height, bool antialias);
  // A selection over a copy of a finished canvas-sized mask; nothing for a mask of another
  // length or without a non-zero byte.
  static SelectionPtr fromMask(std::span<const std::uint8_t> mask, std::int64_t width,
                               std::int64_t height);
  // The path's coverage on a canvas (y downward, row 0 at the top), filled with the non-zero
  // winding rule: 255 where fully covered; with antialiasing, partial coverage along edges,
  // without it only 0 and 255.
  static CoverageMask rasterize(const Path& path, std::int64_t width, std::int64_t height,
                                bool antialias);

  // Moved by whole pixels; what leaves the canvas is lost. Nothing when nothing is left.
  SelectionPtr offsetBy(std::int64_t dx, std::int64_t dy) const;
  // Every byte v becomes 255 - v. Nothing when the selection was 255 everywhere.
  SelectionPtr inverted() const;

  std::int64_t width() const { return data_.width(); }
  std::int64_t height() const { return data_.height(); }
  // The coverage of pixel (x, y) at y * width + x.
  const std::uint8_t* data() const { return data_.data(); }
  const CoverageMask& mask() const { return data_; }
  const IRect& bounds() const { return bounds_; }
  const Path& outline() const { return outline_; }

  // The coverage at (x, y); 0 outside the canvas.
  std::uint8_t value(std::int64_t x, std::int64_t y) const;
  bool isEmpty() const { return bounds_.w < 1 || bounds_.h < 1; }

 private:
  Selection(CoverageMask data, const IRect& bounds, Path outline);
  // A selection over the mask, or nothing when the mask has no non-zero byte.
  static SelectionPtr unlessEmpty(CoverageMask data, Path outline);
  // The same, outlined by the edge of the mask, whose bounds are given or found.
  static SelectionPtr withTracedOutline(CoverageMask data);
  static SelectionPtr withTracedOutline(CoverageMask data, const IRect& bounds);

  CoverageMask data_;
  IRect bounds_;
  Path outline_;
};

}  // namespace lumatel
