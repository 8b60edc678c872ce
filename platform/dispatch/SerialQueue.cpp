#include "platform/dispatch/SerialQueue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <utility>

namespace lumatel {

namespace {

// The queue whose block runs on this thread, if any.
thread_local const SerialQueue* runningQueue = nullptr;

// Linux keeps a nice value per thread: 10 is the utility level, below interactive work. A
// process started nicer than that keeps its own level.
void lowerThisThreadsPriority() {
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, thread);
  if (errno == 0 && current < 10) setpriority(PRIO_PROCESS, thread, 10);
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {}

SerialQueue::~SerialQueue() {
  std::unique_lock guard(lock_);
  if (worker_.joinable()) {
    // The thread ends once it has run everything queued.
    std::thread worker = std::move(worker_);
    guard.unlock();
    worker.join();
  }
}

void SerialQueue::async(std::function<void()> block) { enqueue(std::move(block)); }

bool SerialQueue::isCurrent() const { return runningQueue == this; }

void SerialQueue::enqueue(std::function<void()> block) {
  {
    std::lock_guard guard(lock_);
    blocks_.push_back(std::move(block));
    if (!working_) {
      // A thread that ran dry takes the lock no more; it is done or about to be.
      if (worker_.joinable()) worker_.join();
      working_ = true;
      worker_ = std::thread([this] { work(); });
    }
  }
}

void SerialQueue::sync(const std::function<void()>& block) {
  if (isCurrent()) throw SerialQueueError(label_);
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool done = false;
  std::exception_ptr failure;
  enqueue([&] {
    try {
      block();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard guard(doneLock);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock wait(doneLock);
  doneSignal.wait(wait, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

void SerialQueue::work() {
  lowerThisThreadsPriority();
  runningQueue = this;
  std::unique_lock guard(lock_);
  while (!blocks_.empty()) {
    std::function<void()> block = std::move(blocks_.front());
    blocks_.pop_front();
    guard.unlock();
    block();
    block = nullptr;  // what the block captured goes before the next one starts
    guard.lock();
  }
  // The thread ends as the queue runs dry, so that what its work left in thread-local caches
  // (Qt's font engines, say) is released while the libraries that own it still run.
  working_ = false;
}

}  // namespace lumatel
