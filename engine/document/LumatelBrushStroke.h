// One live brush stroke on a layer's pixels or mask of a layered document, painted through a
// host painting document and stored back into the layer after every point. On a mask the
// brush's colour chooses between hiding and revealing.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/IRect.h"
#include "engine/core/OmbrelColor.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelOmbrelHost.h"
#include "engine/paint/BrushSettings.h"
#include "engine/paint/BrushStroke.h"
#include "engine/paint/StrokePoint.h"
#include "platform/foundation/Uuid.h"

namespace lumatel {

class LumatelBrushStroke {
 public:
  enum class Status {
    live,     // painting; the layer shows every point added so far
    ended,    // end() stored the stroke and raised the layer's version
    refused,  // the layer's raster or the canvas was replaced under the stroke, or the layer
              // went; nothing was stored from then on and nothing of the stroke is to commit
  };

  // Nothing in exactly the cases in which the host is refused. On a mask a paint brush hides
  // with a dark colour and reveals with a light one, at an opacity scaled by how far the
  // colour's luminance lies from middle grey; an eraser reveals.
  static std::unique_ptr<LumatelBrushStroke> create(std::shared_ptr<LumatelDocument> document,
                                                    const Uuid& layerID, bool mask,
                                                    const BrushSettings& brush,
                                                    const OmbrelColor& color, std::uint64_t seed);
  LumatelBrushStroke(const LumatelBrushStroke&) = delete;
  LumatelBrushStroke& operator=(const LumatelBrushStroke&) = delete;
  ~LumatelBrushStroke();

  // One pointer point, then a sync. True while the stroke is live; false when it had ended or
  // ends now because its layer was replaced, in which case the point paints nothing.
  bool add(const StrokePoint& point);
  // Airbrush and spray build-up at the last point, then a sync; true while live.
  bool hold(double seconds);
  // Finishes the stroke with the one final sync and returns its dirty rectangle. Called again it
  // returns the same rectangle and syncs no more; (0, 0, 0, 0) for a refused stroke.
  IRect end();

  // The rectangle the stroke's dabs touched so far; (0, 0, 0, 0) once it was refused.
  IRect dirty() const;
  Status status() const { return status_; }

 private:
  LumatelBrushStroke(std::unique_ptr<LumatelOmbrelHost> host, const BrushSettings& brush,
                     const OmbrelColor& color, std::uint64_t seed);
  // True when the stroke may paint the next point; a host that is no longer current ends it.
  bool paintable();
  // The stroke's outcome after a sync; a refused sync ends it.
  bool settle(bool stored);
  void finish(Status status);

  std::unique_ptr<LumatelOmbrelHost> host_;
  // Paints into the host's document, so it is declared after the host and goes first.
  std::unique_ptr<BrushStroke> stroke_;
  IRect dirty_;
  Status status_ = Status::live;
};

}  // namespace lumatel
