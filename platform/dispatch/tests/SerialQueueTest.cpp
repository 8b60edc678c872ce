/*
 * Exercises SerialQueue through its public calls: order, exclusion, waiting, errors, shutdown and
 * thread priority. Blocks record what they see in variables of the test, and a later sync, or the
 * queue's destructor, makes those results complete before they are checked. Where a test needs
 * work to pile up, a Gate first occupies the queue's thread until its released promise is set.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dispatch/SerialQueue.h"

namespace lumatel {
namespace {

// Holds the queue's thread inside a block until released, so that later blocks wait behind it.
struct Gate {
  // Each promise can be set only once, so a Gate serves for a single block call.
  std::promise<void> entered, released;
  std::shared_future<void> open = released.get_future().share();

  void block(SerialQueue& queue) {
    queue.async([this] {
      entered.set_value();
      open.wait();
    });
    // Returns only when the gate's block is running, so whatever is queued next is certain to wait
    // behind it.
    entered.get_future().wait();
  }
};

TEST(SerialQueueTest, RunsBlocksOneAfterAnotherInOrderOffTheCallingThread) {
  SerialQueue queue("test.order");
  std::vector<int> order;
  std::atomic<int> running{0}, overlapped{0};
  std::atomic<bool> onCaller{false};
  const auto caller = std::this_thread::get_id();
  for (int i = 0; i < 200; ++i) {
    queue.async([&, i] {
      // An overlapping block would find running at 1 rather than 0. The plain vector below relies
      // on the same exclusion.
      if (running.fetch_add(1) != 0) ++overlapped;
      if (std::this_thread::get_id() == caller) onCaller = true;
      order.push_back(i);
      running.fetch_sub(1);
    });
  }
  // Queued behind the 200 blocks, so once it returns order is complete and can be read here
  // without a lock.
  queue.sync([] {});
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(overlapped.load(), 0);
  EXPECT_FALSE(onCaller.load());
  EXPECT_EQ(queue.label(), "test.order");
}

TEST(SerialQueueTest, SyncWaitsForEarlierBlocksAndHandsBackWhatItsBlockThrows) {
  SerialQueue queue("test.sync");
  Gate gate;
  gate.block(queue);
  std::atomic<bool> earlierDone{false};
  queue.async([&] { earlierDone = true; });
  // Released from another thread, since this one may already be blocked in sync, which cannot
  // finish while the gate is closed.
  std::thread opener([&] { gate.released.set_value(); });
  bool sawEarlier = false;
  queue.sync([&] { sawEarlier = earlierDone.load(); });
  opener.join();
  EXPECT_TRUE(sawEarlier);
  EXPECT_THROW(queue.sync([] { throw std::runtime_error("inside"); }), std::runtime_error);
  // The queue goes on after a block that threw.
  int after = 0;
  queue.sync([&] { after = 1; });
  EXPECT_EQ(after, 1);
}

TEST(SerialQueueTest, WaitingForTheQueueFromItsOwnBlockIsRefused) {
  SerialQueue queue("test.self");
  bool refused = false, current = false;
  queue.sync([&] {
    current = queue.isCurrent();
    try {
      queue.sync([] {});
    } catch (const SerialQueueError&) {
      refused = true;
    }
  });
  EXPECT_TRUE(refused);
  EXPECT_TRUE(current);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, EndingTheQueueRunsWhatIsQueued) {
  std::atomic<int> ran{0};
  {
    // The inner scope destroys the queue before the count is checked, while ran, declared outside,
    // outlives the blocks that use it.
    SerialQueue queue("test.end");
    for (int i = 0; i < 50; ++i) queue.async([&] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 50);
}

TEST(SerialQueueTest, TheWorkerRunsAtTheUtilityLevelOrLower) {
  SerialQueue queue("test.priority");
  // On Linux a thread id given to PRIO_PROCESS selects that thread's own nice value; a higher
  // value means a lower priority.
  const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  int workerNice = callerNice;
  queue.sync(
      [&] { workerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); });
  EXPECT_GE(workerNice, 10);
  EXPECT_GE(workerNice, callerNice);
}

}  // namespace
}  // namespace lumatel
