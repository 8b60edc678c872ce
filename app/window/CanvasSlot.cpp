#include "app/window/CanvasSlot.h"

#include <QWidget>

namespace lumatel {

QWidget* makeCanvasHost(LumatelModel&) {
  // No canvas yet: the well's own colour shows through.
  auto* host = new QWidget;
  host->setObjectName("canvasHost");
  host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return host;
}

}  // namespace lumatel
