#include "platform/dispatch/DispatchQueues.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <utility>

namespace lumatel {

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

void globalQueueAsync(std::function<void()> block) {
  QThreadPool::globalInstance()->start(std::move(block));
}

}  // namespace lumatel
