/*
 * Points bytes_ straight at the selection's own bytes when the sizes match, borrowing them without
 * ownership, and otherwise at a resized copy kept in fitted_.
 */
#include "engine/paint/CanvasSelection.h"

namespace lumatel {

CanvasSelection::CanvasSelection(const SelectionPtr& selection, int width, int height)
    : width_(width), bounds_{0, 0, width, height} {
  if (!selection) return;
  if (selection->width() == width && selection->height() == height) {
    bytes_ = selection->data();
    bounds_ = selection->bounds();
    return;
  }
  fitted_.emplace(selection->mask().resized(width, height));
  bytes_ = fitted_->data();
  bounds_ = fitted_->bounds();
}

}  // namespace lumatel
