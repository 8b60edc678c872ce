// The two queues work is handed to outside the tile loops: the main queue, whose blocks run on
// the main thread's event loop after the current turn, and the global queue, a pool of
// background threads for long computations whose results come back through the main queue.
#pragma once

#include <functional>

namespace lumatel {

// Runs the block on the main thread once the event loop takes its next turn, never inside this
// call, also when called on the main thread. Blocks run in the order they were queued. Safe to
// call from any thread. Without an application object there is no main queue: the block is
// dropped with a warning.
void mainQueueAsync(std::function<void()> block);

// The same, but the block waits until the event loop has also handled the redraws that the
// views catching up with the current turn ask for: those come as low-priority events, which a
// block queued by mainQueueAsync passes. For long work on the main thread that puts up a
// message first, so the message is on screen before the work starts.
void mainQueueAsyncAfterRedraw(std::function<void()> block);

// Runs the block on one of the pool's background threads and returns at once. Blocks may run
// at the same time as each other; whatever they hand to the model goes through mainQueueAsync.
void globalQueueAsync(std::function<void()> block);

}  // namespace lumatel
