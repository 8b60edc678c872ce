// The process-wide keeper of histogram counts, one entry per open document. Counts are made of
// the state at the history cursor (a captured state never changes, unlike the live tree whose
// unfrozen tiles are written in place), on a background thread for all but small pictures, at
// most one job per document at a time; they come back on the main thread, and countsArrived()
// asks the views to paint again. Repeated requests for an unchanged document are answered
// from the entry, and a document that keeps changing is recounted at most once every 1.5 s.
//
// Entries are keyed by the document's control block, never by its address, so a new document
// cannot inherit a closed one's counts; entries of closed documents are dropped. Ages are read
// on a steady clock; an age below zero counts as old.
#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/panels/Histogram.h"
#include "engine/document/LumatelDocument.h"

namespace lumatel {

class HistogramCache : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Done = std::function<void(const HistogramCounts&)>;

  static constexpr std::chrono::milliseconds kFreshFor{1500};
  // Pictures of at most this many pixels are counted at once on the calling thread: about 2 ms
  // of rendering and counting for a few layers (see the histogram benchmark).
  static constexpr std::int64_t kCountAtOncePixels = 1024 * 512;

  explicit HistogramCache(Clock clock = &std::chrono::steady_clock::now, QObject* parent = nullptr);
  ~HistogramCache() override;

  // The cache the views share.
  static HistogramCache& shared();

  // The counts of the document's picture for the channel as far as they are known now: the
  // entry when it may be used, else the counts made at once for a small picture; for a large
  // one the stale entry of the same channel (or nothing) while a job counts it afresh.
  std::optional<HistogramCounts> counts(const std::shared_ptr<LumatelDocument>& document,
                                        int channel);
  // Counts the luminance of the state at the cursor with the layer `hidden` hidden, outside
  // the entries. `done` runs on the main thread with the counts (at once for a small
  // picture), and only while the document still lives.
  void countWithout(const std::shared_ptr<LumatelDocument>& document, const Uuid& hidden,
                    Done done);
  // Waits for every job in flight and hands its counts over now.
  void finish();

  // For tests and benchmarks: the live entries, the counts made so far, and whether a job for
  // the document is in flight.
  std::size_t entryCount();
  int countsMade() const { return countsMade_; }
  bool isCounting(const std::shared_ptr<LumatelDocument>& document) const;
  void setCountAtOncePixels(std::int64_t pixels) { countAtOnce_ = pixels; }

 Q_SIGNALS:
  // New counts are in: views showing a histogram paint again.
  void countsArrived();

 private:
  using Time = std::chrono::steady_clock::time_point;
  using Key = std::weak_ptr<LumatelDocument>;
  struct Entry {
    Time date;
    std::int64_t change = 0;
    int channel = 0;
    HistogramCounts h{};
  };
  struct Slot {
    std::optional<Entry> entry;
    bool busy = false;
  };
  // What a finished job leaves for the main thread.
  struct Landed {
    // The job's hold on the document, let go on the main thread where documents are made and
    // closed; the only one left when the document was closed meanwhile.
    std::shared_ptr<LumatelDocument> document;
    Entry entry;
    Done done;  // set for a count outside the entries
  };
  // Shared with the jobs, which may outlive the cache.
  struct Inbox {
    std::mutex lock;
    std::condition_variable idle;
    int inFlight = 0;
    std::vector<Landed> landed;
    HistogramCache* owner = nullptr;  // main thread only
  };

  bool usable(const Entry& entry, const LumatelDocument& document, int channel, Time now) const;
  void prune();
  void start(const std::shared_ptr<LumatelDocument>& document, Entry entry,
             std::optional<Uuid> hidden, Done done);
  void deliver();

  Clock clock_;
  std::int64_t countAtOnce_ = kCountAtOncePixels;
  std::map<Key, Slot, std::owner_less<Key>> slots_;
  std::shared_ptr<Inbox> inbox_;
  int countsMade_ = 0;
};

}  // namespace lumatel
