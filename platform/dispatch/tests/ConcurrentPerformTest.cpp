/*
 * Checks concurrentPerform by its effects: each index is visited exactly once, and under a
 * ConcurrencyLimit of one no two iterations overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

TEST(ConcurrentPerformTest, RunsEveryIterationOnce) {
  for (std::size_t n : {0u, 1u, 2u, 7u, 1000u}) {
    std::vector<std::atomic<int>> hits(n);
    concurrentPerform(n, [&](std::size_t i) { hits[i].fetch_add(1); });
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(hits[i].load(), 1) << n << " iterations, #" << i;
  }
}

TEST(ConcurrentPerformTest, ALimitOfOneRunsOnOneThread) {
  ConcurrencyLimit limit(1);
  EXPECT_EQ(maximumConcurrency(), 1u);
  std::atomic<int> running{0}, most{0};
  concurrentPerform(64, [&](std::size_t) {
    const int now = running.fetch_add(1) + 1;
    int seen = most.load();
    // A failed exchange reloads seen, so the loop ends once most holds at least now.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // The pause keeps an iteration open long enough for a second thread, if there were one, to
    // raise most to 2.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    running.fetch_sub(1);
  });
  EXPECT_EQ(most.load(), 1);
}

}  // namespace
}  // namespace lumatel
