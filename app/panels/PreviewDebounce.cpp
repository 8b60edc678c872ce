/*
 * Lets only the last of a burst of blocks run: restart() marks the earlier one cancelled, and the
 * timer looks at that mark when it fires.
 */
#include "app/panels/PreviewDebounce.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>

namespace lumatel {
namespace {

class TimerScheduler : public DebounceScheduler {
 public:
  void schedule(double seconds, std::shared_ptr<PendingWork> work) override {
    const int milliseconds = static_cast<int>(std::lround(seconds * 1000));
    // The single shot is not stopped, so a cancelled block's timer still fires and does nothing.
    // The shared pointer keeps the work alive even after its Debounce is gone.
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), [work = std::move(work)] {
      if (!work->cancelled && work->block) work->block();
    });
  }
};

DebounceScheduler* installed = nullptr;

}  // namespace

DebounceScheduler& debounceScheduler() {
  static TimerScheduler timers;
  return installed ? *installed : timers;
}

void setDebounceScheduler(DebounceScheduler* scheduler) { installed = scheduler; }

void Debounce::restart(std::function<void()> block) {
  if (pending_) pending_->cancelled = true;
  pending_ = std::make_shared<PendingWork>(PendingWork{std::move(block)});
  debounceScheduler().schedule(seconds_, pending_);
}

}  // namespace lumatel
