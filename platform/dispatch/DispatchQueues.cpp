#include "platform/dispatch/DispatchQueues.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <utility>

namespace lumatel {
namespace {

// A block carried by an event, so that it can be posted with a priority of its own.
class BlockEvent : public QEvent {
 public:
  explicit BlockEvent(std::function<void()> block)
      : QEvent(eventType()), block_(std::move(block)) {}
  static QEvent::Type eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  void run() const { block_(); }

 private:
  std::function<void()> block_;
};

// Runs the blocks of the events it receives; a child of the application, on the main thread.
class BlockRunner : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* event) override {
    if (event->type() != BlockEvent::eventType()) return QObject::event(event);
    static_cast<BlockEvent*>(event)->run();
    return true;
  }
};

// Made on the main thread when first needed, again for a new application object.
BlockRunner* blockRunner() {
  static QPointer<BlockRunner> runner;
  if (runner.isNull()) runner = new BlockRunner(QCoreApplication::instance());
  return runner.data();
}

// Below the priority at which widgets post their update requests.
constexpr int kAfterRedrawPriority = Qt::LowEventPriority - 1;

}  // namespace

void mainQueueAsync(std::function<void()> block) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    qWarning("Lumatel: work was queued for the main thread before the application started.");
    return;
  }
  // A queued call is posted to the application object's thread (the main thread) and runs when
  // its event loop next processes events.
  QMetaObject::invokeMethod(application, std::move(block), Qt::QueuedConnection);
}

void mainQueueAsyncAfterRedraw(std::function<void()> block) {
  // The first turn lets the views that sync through queued calls run and ask for their redraws;
  // the block is then posted below those requests, so it comes after them in the next pass.
  mainQueueAsync([block = std::move(block)]() mutable {
    QCoreApplication::postEvent(blockRunner(), new BlockEvent(std::move(block)),
                                kAfterRedrawPriority);
  });
}

void globalQueueAsync(std::function<void()> block) {
  QThreadPool::globalInstance()->start(std::move(block));
}

}  // namespace lumatel
