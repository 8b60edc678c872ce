// Two one-shot retouching operations on the active pixel layer: Smart Fill of the selection
// and automatic red-eye correction, one step each when the engine changed something.
#include <QPointer>

#include "app/model/LumatelModel.h"
#include "platform/dispatch/DispatchQueues.h"
#include "platform/vision/VisionError.h"

namespace lumatel {

void LumatelModel::smartFill() {
  const std::optional<PixelTarget> target = pixelTarget(false);
  if (!target || target->isMask) {
    // With mask editing on this says more than the rule's reason, even for a locked layer.
    if (editMask_) setStatus("Smart Fill works on pixels, not masks.");
    return;
  }
  const auto document = doc();
  if (!document || !document->selection()) {
    show("Smart Fill",
         "First select what to remove (for example with the Lasso), then choose Smart Fill.");
    return;
  }
  setBusy("Smart Fill is filling the selection\u2026");
  // The block reads the picture, its selection and the layer as they are when it runs. A model
  // gone by then has nothing left to fill.
  const QPointer<LumatelModel> model(this);
  const Uuid layer = target->layer;
  mainQueueAsyncAfterRedraw([model, layer] {
    if (!model) return;
    std::optional<SmartFill::Report> report;
    model->act("Smart Fill", [&](LumatelDocument& picture) {
      report = picture.smartFill(layer);
      return report.has_value();
    });
    model->setBusy(std::nullopt);
    if (!report) return;
    std::string status = "Smart Fill: " + std::to_string(report->filled) +
                         (report->filled == 1 ? " pixel filled" : " pixels filled");
    if (report->scale >= 2) {
      status += " (large area \u2014 worked at 1/" + std::to_string(report->scale) + " size)";
    }
    model->setStatus(std::move(status));
  });
}

void LumatelModel::autoRedEye() {
  const std::optional<PixelTarget> target = pixelTarget(false);
  if (!target) return;
  int fixed = 0;
  bool ran = false;
  // The correction always works on the layer's pixels, whichever raster the rule picked.
  act("Auto Red Eye", [&](LumatelDocument& picture) {
    try {
      fixed = picture.autoRedEye(target->layer);
    } catch (const VisionRequestError&) {
      // Face detection that cannot run finds no eye; it fails before anything changes.
      fixed = 0;
    }
    ran = true;
    return fixed > 0;
  });
  // A body that failed otherwise has already said why in an alert.
  if (!ran) return;
  if (fixed > 0) {
    setStatus("Fixed " + std::to_string(fixed) + " red eye" + (fixed == 1 ? "" : "s") + ".");
  } else {
    setStatus(
        "No red eyes were found (on-device vision needs a visible face). Use the Red Eye tool by "
        "hand.");
  }
}

}  // namespace lumatel
