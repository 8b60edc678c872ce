// Saving a 6000 x 4000 picture of 10 photographic layers and 40 partial ones as a native
// document through the model (LumatelModel::write: snapshot with preview, encoding streamed
// piece by piece into the atomic write, the session's bookkeeping), all of it on the calling
// (main) thread, beside:
// - the same work joined: the file encoded into one byte vector, then written through
//   QSaveFile, which is the model's work without the streaming;
// - the finished file's bytes, already in memory, written through QSaveFile alone;
// - the encoding alone into memory.
// The peak memory of one save and of the joined form are run in processes of their own
// (--benchmark_filter=PeakMemory), so that memory freed by other benchmarks does not hide it.
// Every form uses the default thread pool of the process (the encoder compresses tiles in
// parallel; the file writes are on the calling thread). The tiles keep the streams the first save
// made, so every later iteration, like every later save of an unchanged picture, writes them
// without compressing; bench_tenlayerfiles times the first save beside the later ones.
#include <benchmark/benchmark.h>

#include <QSaveFile>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/model/AppFolders.h"
#include "app/model/LumatelModel.h"
#include "bench/BenchSupport.h"
#include "engine/io/LumatelFile.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

constexpr int kPhotoLayers = 10;
constexpr int kPartialLayers = 40;
constexpr int kPartialWidth = 1536;
constexpr int kPartialHeight = 1024;

std::shared_ptr<LumatelDocument> makeDocument() {
  const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
  std::vector<LumatelLayer> layers;
  for (int k = 1; k <= kPhotoLayers; ++k) {
    LumatelLayer layer = LumatelLayer::pixelLayer("Photo " + std::to_string(k), grid);
    layer.pixels->load(bench::photoLikePicture(bench::kPhotoWidth, bench::kPhotoHeight,
                                               static_cast<std::uint64_t>(k)));
    layers.push_back(std::move(layer));
  }
  for (int k = 1; k <= kPartialLayers; ++k) {
    LumatelLayer layer = LumatelLayer::pixelLayer("Part " + std::to_string(k), grid);
    const RGBABuffer part =
        bench::photoLikePicture(kPartialWidth, kPartialHeight, static_cast<std::uint64_t>(100 + k));
    const IRect at{(k * 331) % (bench::kPhotoWidth - kPartialWidth),
                   (k * 197) % (bench::kPhotoHeight - kPartialHeight), kPartialWidth,
                   kPartialHeight};
    layer.pixels->write(part, at);
    layers.push_back(std::move(layer));
  }
  return std::make_shared<LumatelDocument>(bench::kPhotoWidth, bench::kPhotoHeight, 300,
                                           std::move(layers), std::nullopt);
}

// The settings, the recovery folder and the files of the run, never the user's.
struct Fixture {
  QTemporaryDir root;
  std::shared_ptr<LumatelDocument> document;
  std::unique_ptr<LumatelModel> model;
  DocSessionPtr session;
  std::filesystem::path target;

  Fixture() {
    UserDefaults::useFile(root.filePath("Lumatel.conf"));
    AppFolders::setBaseOverride(std::filesystem::path(root.path().toStdString()) / "base");
    document = makeDocument();
    model = std::make_unique<LumatelModel>(false);
    session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    target = std::filesystem::path(root.path().toStdString()) / "Photo.lumatel";
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1e6; }

std::int64_t sizeOf(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

bool saveThroughQSaveFile(const std::filesystem::path& target,
                          const std::vector<std::uint8_t>& bytes) {
  QSaveFile file(QString::fromStdString(target.string()));
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
         file.commit();
}

// The finished file, encoded once.
const std::vector<std::uint8_t>& encodedFile() {
  static const std::vector<std::uint8_t> bytes = LumatelFile::encode(*fixture().document);
  return bytes;
}

void BM_ModelWrite(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    if (!f.model->write(*f.session, f.target)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * sizeOf(f.target));
  state.counters["file_MB"] = megabytes(sizeOf(f.target));
}
BENCHMARK(BM_ModelWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same snapshot and encoding joined into memory, then QSaveFile.
void BM_EncodeJoinedThenQSaveFile(benchmark::State& state) {
  Fixture& f = fixture();
  const std::filesystem::path target = f.target.parent_path() / "joined.lumatel";
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes =
        LumatelFile::encode(LumatelFile::snapshot(*f.document, true));
    if (!saveThroughQSaveFile(target, bytes)) {
      state.SkipWithError("QSaveFile failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * sizeOf(target));
}
BENCHMARK(BM_EncodeJoinedThenQSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the same bytes, already encoded, through QSaveFile alone.
void BM_QSaveFileSameBytes(benchmark::State& state) {
  Fixture& f = fixture();
  const std::vector<std::uint8_t>& bytes = encodedFile();
  const std::filesystem::path target = f.target.parent_path() / "bare.lumatel";
  for (auto _ : state) {
    if (!saveThroughQSaveFile(target, bytes)) {
      state.SkipWithError("QSaveFile failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["file_MB"] = megabytes(static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_QSaveFileSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the snapshot and the encoding alone, into memory.
void BM_EncodeIntoMemory(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(LumatelFile::encode(LumatelFile::snapshot(*f.document, true)));
  }
}
BENCHMARK(BM_EncodeIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one save adds to the process beside the document (MiB), and its ratio to the file.
void BM_ModelWritePeakMemory(benchmark::State& state) {
  Fixture& f = fixture();
  double peak = 0;
  for (auto _ : state) peak = bench::peakMegabytes([&] { f.model->write(*f.session, f.target); });
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = megabytes(sizeOf(f.target));
  state.counters["peak_per_file"] = peak * 1024.0 * 1024.0 / static_cast<double>(sizeOf(f.target));
}
BENCHMARK(BM_ModelWritePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same for the joined form, which holds the whole file in memory once more.
void BM_JoinedThenQSaveFilePeakMemory(benchmark::State& state) {
  Fixture& f = fixture();
  const std::filesystem::path target = f.target.parent_path() / "joined.lumatel";
  double peak = 0;
  for (auto _ : state) {
    peak = bench::peakMegabytes([&] {
      saveThroughQSaveFile(target, LumatelFile::encode(LumatelFile::snapshot(*f.document, true)));
    });
  }
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = megabytes(sizeOf(target));
  state.counters["peak_per_file"] = peak * 1024.0 * 1024.0 / static_cast<double>(sizeOf(target));
}
BENCHMARK(BM_JoinedThenQSaveFilePeakMemory)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumatel
