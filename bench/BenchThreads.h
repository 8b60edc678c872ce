// OpenCV and our parallel loops held to the same number of threads for a benchmark's
// lifetime, so that a reference and our code are measured on equal terms.
#pragma once

#include <cstddef>
#include <opencv2/core.hpp>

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

 private:
  ConcurrencyLimit limit_;
  int previous_;
};

}  // namespace lumatel::bench
