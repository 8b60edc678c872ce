// Pixels lifted out of a layer: the buffer, the canvas rectangle they came from and the layer's
// identifier, fixed at creation, so that one floating block can be placed any number of times.
#pragma once

#include <memory>
#include <utility>

#include "engine/core/IRect.h"
#include "engine/core/RGBABuffer.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class Floating {
 public:
  Floating(RGBABuffer buffer, const IRect& origin, const Uuid& layerID)
      : buffer_(std::move(buffer)), origin_(origin), layerID_(layerID) {}
  Floating(const Floating&) = delete;
  Floating& operator=(const Floating&) = delete;

  // Premultiplied RGBA8 of the origin's size.
  const RGBABuffer& buffer() const { return buffer_; }
  const IRect& origin() const { return origin_; }
  const Uuid& layerID() const { return layerID_; }

 private:
  RGBABuffer buffer_;
  IRect origin_;
  Uuid layerID_;
};

using FloatingPtr = std::shared_ptr<const Floating>;

}  // namespace lumatel
