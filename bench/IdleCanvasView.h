// A canvas for the model's benchmarks that does nothing, so only the model's own work is timed.
#pragma once

#include <memory>

#include "app/model/CanvasView.h"

namespace lumatel::bench {

class IdleCanvasView : public CanvasView {
 public:
  void showSession(const std::shared_ptr<DocSession>&) override {}
  void clear() override {}
  void refresh() override {}
  void fit() override {}
  void actualPixels() override {}
  void zoomStep(bool) override {}
  void toolChanged() override {}
  void updateOverlay() override {}
  void prefsChanged() override {}
  bool isBusy() const override { return false; }
};

}  // namespace lumatel::bench
