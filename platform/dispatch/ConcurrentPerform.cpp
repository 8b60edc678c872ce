#include "platform/dispatch/ConcurrentPerform.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <algorithm>

namespace lumatel {

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body) {
  if (iterations == 0) return;
  if (iterations == 1) {
    body(0);
    return;
  }
  // One iteration per task: an iteration is a whole tile or a band of rows, large enough
  // that finer grouping buys nothing, and small batches keep the load balanced.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, iterations, 1),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
                    });
}

struct ConcurrencyLimit::Impl {
  tbb::global_control control;
};

ConcurrencyLimit::ConcurrencyLimit(std::size_t threads)
    : impl_(new Impl{tbb::global_control(tbb::global_control::max_allowed_parallelism,
                                         std::max<std::size_t>(threads, 1))}) {}

ConcurrencyLimit::~ConcurrencyLimit() = default;

std::size_t maximumConcurrency() {
  return tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
}

}  // namespace lumatel
