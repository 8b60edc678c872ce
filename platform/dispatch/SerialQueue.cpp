#include "platform/dispatch/SerialQueue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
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
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SerialQueue::async(std::function<void()> block) { enqueue(std::move(block)); }

bool SerialQueue::isCurrent() const { return runningQueue == this; }

void SerialQueue::enqueue(std::function<void()> block) {
  {
    std::lock_guard guard(lock_);
    blocks_.push_back(std::move(block));
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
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
  for (;;) {
    wake_.wait(guard, [&] { return stopping_ || !blocks_.empty(); });
    if (blocks_.empty()) return;  // stopping, and everything queued has run
    std::function<void()> block = std::move(blocks_.front());
    blocks_.pop_front();
    guard.unlock();
    block();
    block = nullptr;  // what the block captured goes before the next one starts
    guard.lock();
  }
}

}  // namespace lumatel
