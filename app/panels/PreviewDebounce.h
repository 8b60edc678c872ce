// The delayed redraw of a live preview: each change restarts one single-shot wait, so a drag
// through many values draws once, after the last. The waits run through a scheduler that tests
// replace, so they can run what is due without sleeping.
#pragma once

#include <functional>
#include <memory>

namespace lumatel {

// One scheduled block; cancelling it keeps it from running.
struct PendingWork {
  std::function<void()> block;
  bool cancelled = false;
};

class DebounceScheduler {
 public:
  virtual ~DebounceScheduler() = default;
  // Runs the work on the main thread after `seconds`, unless it is cancelled by then.
  virtual void schedule(double seconds, std::shared_ptr<PendingWork> work) = 0;
};

// The scheduler in use: the main thread's timers, or the one a test put in.
DebounceScheduler& debounceScheduler();
// None: the timers again.
void setDebounceScheduler(DebounceScheduler* scheduler);

class Debounce {
 public:
  explicit Debounce(double seconds) : seconds_(seconds) {}

  // Cancels the waiting block, if any, and schedules this one.
  void restart(std::function<void()> block);
  double seconds() const { return seconds_; }

 private:
  double seconds_;
  std::shared_ptr<PendingWork> pending_;
};

}  // namespace lumatel
