// Autosave on a 6000 x 4000 picture of 20 layers: a tick over 50 sessions with nothing to copy;
// the main-thread part of a recovery write beside the flatten a preview on the main thread
// would cost; the queue's part (preview, encoding, both atomic writes) in MB/s of the copy
// beside the same bytes through bare QSaveFile (the same write with no encoding or preview) and
// beside the encoding alone into memory;
// and discard with a 2 GB write waiting on the queue and with one running. The tiles keep the
// streams the first copy made, so later copies of the unchanged picture compress nothing
// (bench_tenlayerfiles times a full copy beside one after a brush stroke).
#include <benchmark/benchmark.h>

#include <QSaveFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "app/model/AppFolders.h"
#include "app/model/LumatelModel.h"
#include "app/model/Recovery.h"
#include "bench/LayeredBenchDocument.h"
#include "engine/document/DocumentComposite.h"
#include "engine/io/LumatelFile.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

// The settings and the recovery folder of the run, never the user's.
struct Folders {
  QTemporaryDir root;
  Folders() {
    UserDefaults::useFile(root.filePath("Lumatel.conf"));
    AppFolders::setBaseOverride(std::filesystem::path(root.path().toStdString()));
  }
};

struct Fixture : bench::LayeredBenchDocument {
  Folders folders;
  std::unique_ptr<LumatelModel> model = std::make_unique<LumatelModel>(false);
  DocSessionPtr session = std::make_shared<DocSession>(document, "Photo", std::nullopt);

  Fixture() {
    // 50 open pictures (one document behind them all), each saved as it stands.
    LumatelModel::Sessions sessions;
    for (int i = 0; i < 50; ++i) {
      sessions.push_back(std::make_shared<DocSession>(document, "Photo", std::nullopt));
    }
    model->setSessions(std::move(sessions));
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

// Holds the queue's thread until opened, so that what is queued behind it waits.
class QueueGate {
 public:
  void close() {
    {
      std::lock_guard guard(lock_);
      open_ = false;
      entered_ = false;
    }
    Recovery::queue().async([this] {
      std::unique_lock guard(lock_);
      entered_ = true;
      changed_.notify_all();
      changed_.wait(guard, [this] { return open_; });
    });
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return entered_; });
  }
  void open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = true, entered_ = false;
};

std::int64_t sizeOf(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

void BM_AutosaveTickFiftyUnchanged(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.model->autosaveTick(false);
}
BENCHMARK(BM_AutosaveTickFiftyUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The caller's share of a write: the committed state captured, the sidecar record and the
// hand-over. The writes it queues wait behind a gate and are discarded at the end.
void BM_AutosaveWriteMainThread(benchmark::State& state) {
  Fixture& f = fixture();
  QueueGate gate;
  gate.close();
  for (auto _ : state) Recovery::write(*f.session, false);
  Recovery::discard(f.session->id(), false);  // drops every write queued here
  gate.open();
  Recovery::queue().sync([] {});
}
BENCHMARK(BM_AutosaveWriteMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the composite a preview needs, which the write leaves to the queue.
void BM_FlattenForPreview(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        compositeLayers(f.document->layers(), f.document->grid(), f.document->cache()));
  }
}
BENCHMARK(BM_FlattenForPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole write, waited for: its bytes are the copy's.
void BM_AutosaveWriteWhole(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) Recovery::write(*f.session, true);
  state.SetBytesProcessed(state.iterations() * sizeOf(Recovery::fileURL(f.session->id())));
  state.counters["MB"] = static_cast<double>(sizeOf(Recovery::fileURL(f.session->id()))) / 1e6;
}
BENCHMARK(BM_AutosaveWriteWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same file's bytes, already encoded, through QSaveFile alone.
void BM_BareSaveFileSameBytes(benchmark::State& state) {
  Fixture& f = fixture();
  static const std::vector<std::uint8_t> bytes = LumatelFile::encode(*f.document);
  const QString target = f.folders.root.filePath("bare.lumatel");
  for (auto _ : state) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
      state.SkipWithError("QSaveFile failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_BareSaveFileSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the encoding alone (preview and tiles) into memory, no file.
void BM_EncodeIntoMemory(benchmark::State& state) {
  Fixture& f = fixture();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(*f.document, true);
    bytes = static_cast<std::int64_t>(LumatelFile::encode(snapshot).size());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// A picture whose copy is about 2 GB: 21 layers of noise, which does not compress.
struct BigPicture {
  std::shared_ptr<LumatelDocument> document;
  DocSessionPtr session;

  BigPicture() {
    document = std::make_shared<LumatelDocument>(6000, 4000, 72, OmbrelColor::white);
    const TileGrid grid = document->grid();
    for (int i = 0; i < 20; ++i) {
      LumatelLayer layer = LumatelLayer::pixelLayer("Noise " + std::to_string(i), grid);
      for (std::int64_t index = 0; index < grid.count(); ++index) {
        SeededRandom random(static_cast<std::uint64_t>(i * 1000 + index + 1));
        auto* words = reinterpret_cast<std::uint64_t*>(layer.pixels->writable(index).pixels());
        for (std::size_t w = 0; w < kTileBytes / 8; ++w)
          words[w] = random.next() | 0xFF000000FF000000ull;
      }
      document->layers().push_back(std::move(layer));
    }
    document->resetHistory();
    session = std::make_shared<DocSession>(document, "Noise", std::nullopt);
  }
};

BigPicture& bigPicture() {
  static BigPicture shared;
  return shared;
}

// Close or save right after the picture's 2 GB write was queued behind another block.
void BM_DiscardWithBigWriteQueued(benchmark::State& state) {
  BigPicture& big = bigPicture();
  QueueGate gate;
  for (auto _ : state) {
    state.PauseTiming();
    gate.close();
    Recovery::write(*big.session, false);
    state.ResumeTiming();
    Recovery::discard(big.session->id(), false);
    state.PauseTiming();
    gate.open();
    Recovery::queue().sync([] {});
    state.ResumeTiming();
  }
  Recovery::queue().sync([] {});
}
BENCHMARK(BM_DiscardWithBigWriteQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

// Close or save while the picture's 2 GB write runs, the argument's milliseconds after it
// started: the write stops at its next step or piece of the file, and the discard waits for
// that. The tiles are all compressed before the first piece, so a discard during the
// compression waits for its end.
void BM_DiscardWithBigWriteRunning(benchmark::State& state) {
  BigPicture& big = bigPicture();
  for (auto _ : state) {
    state.PauseTiming();
    std::promise<void> started;
    Recovery::queue().async([&started] { started.set_value(); });
    Recovery::write(*big.session, false);
    started.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    state.ResumeTiming();
    Recovery::discard(big.session->id(), false);
  }
}
BENCHMARK(BM_DiscardWithBigWriteRunning)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Arg(200)
    ->Arg(1500)
    ->Arg(4000);

}  // namespace
}  // namespace lumatel
