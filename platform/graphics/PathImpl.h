// The Qt side of a Path; only the drawing layer's own sources include it.
#pragma once

#include <QPainterPath>

#include "platform/graphics/Path.h"

namespace lumatel {

struct Path::Impl {
  QPainterPath path;
  Impl() { path.setFillRule(Qt::WindingFill); }
  explicit Impl(QPainterPath p) : path(std::move(p)) { path.setFillRule(Qt::WindingFill); }
};

}  // namespace lumatel
