// What the operation sheets' tests share: a sheet opened through the host, a field typed into,
// a slider moved to a value, and a scheduler that holds the preview's delayed redraws until
// the test runs them.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <memory>
#include <vector>

#include "app/kit/DoubleSlider.h"
#include "app/kit/SliderRow.h"
#include "app/panels/LabeledNumber.h"
#include "app/panels/PreviewDebounce.h"
#include "app/panels/SheetHost.h"

namespace lumatel::sheettest {

// The host of the sheet and its view as the class it is.
template <class View>
struct Opened {
  std::unique_ptr<SheetHost> host;
  View* view = nullptr;

  Opened(LumatelModel& model, const Sheet& sheet, bool shown = false)
      : host(std::make_unique<SheetHost>(model, sheet)) {
    view = qobject_cast<View*>(host->view());
    if (shown) host->show();
  }
  void escape() const { host->cancelAction()(); }
  void enter() const { host->confirmAction()(); }
};

inline void type(LabeledNumber& number, const QString& text) {
  number.field()->setText(text);
  number.commit();
}

// As a user's drag leaves it: the slider's nearest tick to the value, written.
inline void moveTo(SliderRow& row, double value) {
  DoubleSlider& slider = *row.slider();
  const double position =
      (value - slider.lower()) / (slider.upper() - slider.lower()) * DoubleSlider::kContinuousTicks;
  slider.setValue(static_cast<int>(std::lround(position)));
}

// Keeps every scheduled block, with its delay, until the test runs them.
class HeldScheduler : public DebounceScheduler {
 public:
  struct Held {
    double seconds;
    std::shared_ptr<PendingWork> work;
  };
  std::vector<Held> held;

  HeldScheduler() { setDebounceScheduler(this); }
  ~HeldScheduler() override { setDebounceScheduler(nullptr); }

  void schedule(double seconds, std::shared_ptr<PendingWork> work) override {
    held.push_back({seconds, std::move(work)});
  }
  // The blocks still to run.
  int waiting() const {
    int count = 0;
    for (const Held& h : held) count += h.work->cancelled ? 0 : 1;
    return count;
  }
  // Runs what is due (all of it: the delays have passed), in order.
  void runAll() {
    const std::vector<Held> due = std::exchange(held, {});
    for (const Held& h : due) {
      if (!h.work->cancelled) h.work->block();
    }
  }
};

}  // namespace lumatel::sheettest
