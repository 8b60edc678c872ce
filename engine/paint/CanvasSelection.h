// The document's selection as the area operations read it: canvas-sized coverage bytes, a
// selection made for another canvas size being read as if cut or padded to this one at its
// top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/core/IRect.h"
#include "engine/paint/CoverageMask.h"
#include "engine/paint/Selection.h"

namespace lumatel {

class CanvasSelection {
 public:
  CanvasSelection(const SelectionPtr& selection, int width, int height);
  CanvasSelection(const CanvasSelection&) = delete;
  CanvasSelection& operator=(const CanvasSelection&) = delete;

  // Whether there is a selection to limit the operation.
  bool present() const { return bytes_ != nullptr; }
  // The canvas-wide row y; only with a selection.
  const std::uint8_t* row(std::int64_t y) const {
    return bytes_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  // The coverage of one canvas pixel: 255 without a selection.
  std::uint8_t value(std::int64_t x, std::int64_t y) const {
    return bytes_ ? row(y)[x] : std::uint8_t{255};
  }
  // The selection's bounds on the canvas, or the whole canvas without a selection.
  const IRect& bounds() const { return bounds_; }

 private:
  const std::uint8_t* bytes_ = nullptr;
  int width_;
  IRect bounds_;
  std::optional<CoverageMask> fitted_;
};

}  // namespace lumatel
