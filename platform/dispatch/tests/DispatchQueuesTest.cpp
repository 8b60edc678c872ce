#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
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

// The round trip of a mask computation: work on the pool, its result handed back to the main
// thread.
TEST(DispatchQueuesTest, GlobalQueueWorksOffTheMainThreadAndHandsBackThroughTheMainQueue) {
  QThread* const main = QThread::currentThread();
  std::atomic<QThread*> workedOn{nullptr};
  QThread* deliveredOn = nullptr;
  int result = 0;
  globalQueueAsync([&] {
    workedOn = QThread::currentThread();
    const int computed = 6 * 7;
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
