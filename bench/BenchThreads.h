// OpenCV and our parallel loops held to the same number of threads for a benchmark's
// lifetime, so that a reference and our code are measured on equal terms, and the threads the
// work really used.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <opencv2/core.hpp>

#include "bench/BenchSupport.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel::bench {

class Threads {
 public:
  explicit Threads(int count)
      : limit_(static_cast<std::size_t>(count)), previous_(cv::getNumThreads()) {
    cv::setNumThreads(count);
  }
  ~Threads() { cv::setNumThreads(previous_); }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;

  // The "threads" counter: how many threads the work since construction really kept busy,
  // which for a call OpenCV runs on one thread is 1 whatever the count allowed.
  void report(benchmark::State& state) const { busy_.set(state); }

 private:
  ConcurrencyLimit limit_;
  int previous_;
  BusyThreads busy_;
};

}  // namespace lumatel::bench
