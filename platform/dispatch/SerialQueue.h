// A queue of blocks run one after another, first in first out, on one background thread of its
// own at low priority: the recovery copies are written there, so they never compete with the
// main thread or the tile loops for the processor. The thread runs while there is work.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/LumatelError.h"

namespace lumatel {

// A blocking call made from the queue's own thread, which would wait for itself forever.
class SerialQueueError : public LumatelError {
 public:
  explicit SerialQueueError(const std::string& label)
      : LumatelError("A block on the queue “" + label + "” waited for the queue itself.") {}
};

class SerialQueue {
 public:
  // The thread starts with the first block and ends when the queue runs dry.
  explicit SerialQueue(std::string label);
  // Runs every block queued so far, then ends the thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  // Queues the block behind every earlier one and returns at once. The block must not throw.
  void async(std::function<void()> block);
  // Queues the block behind every earlier one and waits until it has run; what it throws is
  // thrown here. From a block of this queue: SerialQueueError, and the block is not queued.
  void sync(const std::function<void()>& block);

  // True on the queue's own thread, while one of its blocks runs.
  bool isCurrent() const;

 private:
  void enqueue(std::function<void()> block);
  void work();

  std::string label_;
  mutable std::mutex lock_;
  std::deque<std::function<void()>> blocks_;
  bool working_ = false;  // a thread runs the blocks
  std::thread worker_;
};

}  // namespace lumatel
