// A canvas for tests of the model: it records every call the model makes, in order, and
// reports the busy flag it is given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/model/CanvasView.h"
#include "app/model/DocSession.h"

namespace lumatel {

class RecordingCanvasView : public CanvasView {
 public:
  // "showSession <name>", "clear", "refresh", "fit", "actualPixels", "zoomStep in",
  // "zoomStep out", "toolChanged", "updateOverlay", "prefsChanged".
  std::vector<std::string> calls;
  std::shared_ptr<DocSession> shown;
  bool busy = false;

  void showSession(const std::shared_ptr<DocSession>& session) override {
    shown = session;
    calls.push_back("showSession " + session->name());
  }
  void clear() override {
    shown.reset();
    calls.push_back("clear");
  }
  void refresh() override { calls.push_back("refresh"); }
  void fit() override { calls.push_back("fit"); }
  void actualPixels() override { calls.push_back("actualPixels"); }
  void zoomStep(bool in) override { calls.push_back(in ? "zoomStep in" : "zoomStep out"); }
  void toolChanged() override { calls.push_back("toolChanged"); }
  void updateOverlay() override { calls.push_back("updateOverlay"); }
  void prefsChanged() override { calls.push_back("prefsChanged"); }
  bool isBusy() const override { return busy; }

  // The calls so far, forgotten.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

}  // namespace lumatel
