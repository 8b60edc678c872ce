#include "app/panels/HistogramCache.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

#include "platform/dispatch/DispatchQueues.h"

namespace lumatel {
namespace {

// The layers of the state the cursor stands on.
const LumatelDocument::State& cursorState(const LumatelDocument& document) {
  return document.history()[static_cast<std::size_t>(document.cursor())].state;
}

}  // namespace

HistogramCache::HistogramCache(Clock clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), inbox_(std::make_shared<Inbox>()) {
  inbox_->owner = this;
}

HistogramCache::~HistogramCache() {
  finish();
  inbox_->owner = nullptr;
}

HistogramCache& HistogramCache::shared() {
  // Never destroyed: jobs may still be running when the program ends.
  static HistogramCache* cache = [] {
    // No job outlives the application: the main queue goes with it.
    qAddPostRoutine([] { shared().finish(); });
    return new HistogramCache;
  }();
  return *cache;
}

bool HistogramCache::usable(const Entry& entry, const LumatelDocument& document, int channel,
                            Time now) const {
  if (entry.channel != channel) return false;
  if (entry.change == document.changeCount()) return true;
  const auto age = now - entry.date;
  return age >= Time::duration::zero() && age < kFreshFor;
}

void HistogramCache::prune() {
  std::erase_if(slots_, [](const auto& slot) { return slot.first.expired(); });
}

std::optional<HistogramCounts> HistogramCache::counts(
    const std::shared_ptr<LumatelDocument>& document, int channel) {
  if (!document) return std::nullopt;
  prune();
  Slot& slot = slots_[Key(document)];
  const Time now = clock_();
  if (slot.entry && usable(*slot.entry, *document, channel, now)) return slot.entry->h;
  const Entry fresh{now, document->changeCount(), channel, {}};
  if (static_cast<std::int64_t>(document->width()) * document->height() <= countAtOnce_) {
    const LumatelDocument::State& state = cursorState(*document);
    slot.entry = fresh;
    slot.entry->h = Histogram::countLayers(state.layers, state.grid, document->cache(), channel);
    ++countsMade_;
    return slot.entry->h;
  }
  if (!slot.busy) {
    slot.busy = true;
    start(document, fresh, std::nullopt, nullptr);
  }
  if (slot.entry && slot.entry->channel == channel) return slot.entry->h;
  return std::nullopt;
}

void HistogramCache::countWithout(const std::shared_ptr<LumatelDocument>& document,
                                  const Uuid& hidden, Done done) {
  if (!document || !done) return;
  const Entry fresh{clock_(), document->changeCount(), 0, {}};
  if (static_cast<std::int64_t>(document->width()) * document->height() <= countAtOnce_) {
    const LumatelDocument::State& state = cursorState(*document);
    const HistogramCounts counts = Histogram::countLayers(withLayerHidden(state.layers, hidden),
                                                          state.grid, document->cache(), 0);
    ++countsMade_;
    done(counts);
    return;
  }
  start(document, fresh, hidden, std::move(done));
}

void HistogramCache::start(const std::shared_ptr<LumatelDocument>& document, Entry entry,
                           std::optional<Uuid> hidden, Done done) {
  {
    const std::lock_guard guard(inbox_->lock);
    ++inbox_->inFlight;
  }
  // What the job works on, in one box: copies of the block the pool makes share it, so the
  // document ends up held by the landed job alone.
  struct Job {
    std::shared_ptr<LumatelDocument> document;
    std::vector<LumatelLayer> layers;
    TileGrid grid;
    Entry entry;
    Done done;
  };
  const LumatelDocument::State& state = cursorState(*document);
  // The captured layers share their frozen tiles; the copy is of the records only.
  auto job = std::make_shared<Job>(
      Job{document, hidden ? withLayerHidden(state.layers, *hidden) : state.layers, state.grid,
          std::move(entry), std::move(done)});
  globalQueueAsync([inbox = inbox_, job] {
    job->entry.h =
        Histogram::countLayers(job->layers, job->grid, job->document->cache(), job->entry.channel);
    // Handed over under the lock, so finish() never returns before the delivery is queued.
    const std::lock_guard guard(inbox->lock);
    inbox->landed.push_back({std::move(job->document), job->entry, std::move(job->done)});
    mainQueueAsync([inbox = std::weak_ptr<Inbox>(inbox)] {
      if (const std::shared_ptr<Inbox> alive = inbox.lock(); alive && alive->owner) {
        alive->owner->deliver();
      }
    });
    --inbox->inFlight;
    inbox->idle.notify_all();
  });
}

void HistogramCache::finish() {
  {
    std::unique_lock guard(inbox_->lock);
    inbox_->idle.wait(guard, [this] { return inbox_->inFlight == 0; });
  }
  deliver();
}

void HistogramCache::deliver() {
  std::vector<Landed> landed;
  {
    const std::lock_guard guard(inbox_->lock);
    landed.swap(inbox_->landed);
  }
  if (landed.empty()) return;
  // A document held only by the landed jobs was closed while it was counted. (One still held
  // by a job in flight looks open; its counts then land in an entry that is pruned.)
  std::map<const LumatelDocument*, long> holds;
  for (const Landed& job : landed) ++holds[job.document.get()];
  std::vector<bool> closed;
  for (const Landed& job : landed)
    closed.push_back(job.document.use_count() == holds[job.document.get()]);
  bool arrived = false;
  bool stale = false;
  for (std::size_t i = 0; i < landed.size(); ++i) {
    Landed& job = landed[i];
    ++countsMade_;
    const std::shared_ptr<LumatelDocument> document = std::move(job.document);
    if (closed[i]) continue;
    if (job.done) {
      job.done(job.entry.h);
      continue;
    }
    Slot& slot = slots_[Key(document)];
    slot.busy = false;
    slot.entry = job.entry;
    arrived = true;
    stale = stale || job.entry.change != document->changeCount();
  }
  prune();
  if (!arrived) return;
  Q_EMIT countsArrived();
  // Counts of a state the document has moved on from are shown until they age; then the views
  // ask again, so the graph catches up after the last change of a drag.
  if (stale) QTimer::singleShot(kFreshFor, this, [this] { Q_EMIT countsArrived(); });
}

std::size_t HistogramCache::entryCount() {
  prune();
  std::size_t n = 0;
  for (const auto& [key, slot] : slots_) n += slot.entry ? 1 : 0;
  return n;
}

bool HistogramCache::isCounting(const std::shared_ptr<LumatelDocument>& document) const {
  const auto found = slots_.find(Key(document));
  return found != slots_.end() && found->second.busy;
}

}  // namespace lumatel
