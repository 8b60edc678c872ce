/*
 * Makes a canvas host with no parent, so the caller has to take ownership of it.
 */
#include "app/window/CanvasSlot.h"

#include "app/canvas/CanvasHost.h"

namespace lumatel {

CanvasHost* makeCanvasHost(LumatelModel& model) {
  auto* host = new CanvasHost(model);
  host->setObjectName("canvasHost");
  host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return host;
}

}  // namespace lumatel
