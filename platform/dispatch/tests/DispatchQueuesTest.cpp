#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueues.h"

namespace lumatel {
namespace {

// Turns the event loop until the condition holds or five seconds have passed.
template <class Condition>
bool turnUntil(Condition condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return condition();
}

TEST(DispatchQueuesTest, MainQueueRunsAfterTheCurrentTurnInOrder) {
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) mainQueueAsync([&order, i] { order.push_back(i); });
  EXPECT_TRUE(order.empty()) << "a queued block ran inside the call";
  ASSERT_TRUE(turnUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(DispatchQueuesTest, BlocksQueuedOnTheMainQueueFromAnotherThreadRunOnTheMainThread) {
  QThread* const main = QThread::currentThread();
  std::atomic<QThread*> ranOn{nullptr};
  std::thread worker([&] { mainQueueAsync([&] { ranOn = QThread::currentThread(); }); });
  worker.join();
  ASSERT_TRUE(turnUntil([&] { return ranOn.load() != nullptr; }));
  EXPECT_EQ(ranOn.load(), main);
}

// Stands in for a widget: records the low-priority update requests it receives.
class RedrawRecorder : public QObject {
 public:
  explicit RedrawRecorder(std::vector<std::string>& order) : order_(order) {}
  bool event(QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return QObject::event(event);
    order_.push_back("redraw");
    return true;
  }

 private:
  std::vector<std::string>& order_;
};

// A view that catches up in a queued call and asks for a redraw there (as widgets do, at low
// priority) is drawn before long work queued after the message that view shows.
TEST(DispatchQueuesTest, AfterRedrawBlocksWaitForTheRedrawsOfViewsCatchingUp) {
  std::vector<std::string> order;
  RedrawRecorder view(order);
  mainQueueAsync([&] {
    order.push_back("sync");
    QCoreApplication::postEvent(&view, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
  });
  mainQueueAsyncAfterRedraw([&] { order.push_back("work"); });
  mainQueueAsyncAfterRedraw([&] { order.push_back("more work"); });
  EXPECT_TRUE(order.empty()) << "a queued block ran inside the call";
  ASSERT_TRUE(turnUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<std::string>{"sync", "redraw", "work", "more work"}));
}

// The round trip of a mask computation: work on the pool, its result handed back to the main
// thread.
TEST(DispatchQueuesTest, GlobalQueueWorksOffTheMainThreadAndHandsBackThroughTheMainQueue) {
  QThread* const main = QThread::currentThread();
  std::atomic<QThread*> workedOn{nullptr};
  QThread* deliveredOn = nullptr;
  int result = 0;
  globalQueueAsync([&] {
    workedOn = QThread::currentThread();
    int computed = 6 * 7;
    mainQueueAsync([&, computed] {
      result = computed;
      deliveredOn = QThread::currentThread();
    });
  });
  ASSERT_TRUE(turnUntil([&] { return deliveredOn != nullptr; }));
  EXPECT_NE(workedOn.load(), main);
  EXPECT_EQ(deliveredOn, main);
  EXPECT_EQ(result, 42);
}

}  // namespace
}  // namespace lumatel
