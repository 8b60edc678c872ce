// Parallel iteration: runs body(i) for every i in 0..<iterations on the worker threads and
// returns when all are done. Iterations must write disjoint memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace lumatel {

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body);

// How many threads the parallel loops may use while this object lives (at least 1). Tests use
// it to show that results do not depend on the thread count.
class ConcurrencyLimit {
 public:
  explicit ConcurrencyLimit(std::size_t threads);
  ~ConcurrencyLimit();
  ConcurrencyLimit(const ConcurrencyLimit&) = delete;
  ConcurrencyLimit& operator=(const ConcurrencyLimit&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The number of threads the parallel loops use at most.
std::size_t maximumConcurrency();

}  // namespace lumatel
