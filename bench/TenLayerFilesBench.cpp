// Saving and opening a 6000 x 4000 document of ten layers, made from the shared landscape photo
// (the photo-like picture without the test data): photo layers in normal, multiply, screen,
// overlay, soft light and luminosity, a group, a mask, a clipped layer, an adjustment and a text
// layer. All in one run, on all cores, into files written atomically and synced as saving does:
// - BM_NativeSave: the full save (state 0: every tile new, compressed as a first save does;
//   before each one the tiles are replaced by copies that keep no encoded form, the timer
//   stopped), the save after one brush stroke (state 1: only the stroke's tiles are compressed,
//   the others written from their kept forms), and the save of the document as opened from its
//   native file (state 2: every tile written from its stored part there). Beside them BM_PsdSave,
//   the layered PSD save of the same document, which packs every channel at every save.
// - BM_Autosave: the recovery copy, the same three ways (state 0 full, 1 after a stroke).
// - BM_Preview: the snapshot's preview, drawn at preview size; beside it BM_Flatten, the
//   full-size composite of the same plan (what the preview was shrunk from before), and
//   BM_PreviewFromFlatten, that composite shrunk as before.
// - BM_OpenPeak: the peak resident memory of opening the PSD and the native file, each in a fresh
//   process (this program run again with --open-peak): its VmHWM from /proc/self/status less
//   its VmRSS just before the open (bench::peakMegabytes), in MB, and that divided by the opened
//   document's tiles (distinct tiles x 256 KiB). Beside it the same open from the file read whole
//   into memory first (the reader of a file held whole); BM_Open times the opens in this process.
// Rows with state carry CPU time of the whole process (every thread), so the ratios of CPU time
// are of the same work however it is spread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/AppFolders.h"
#include "app/model/DocSession.h"
#include "app/model/Recovery.h"
#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/SharedPhotos.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/io/AtomicFileSink.h"
#include "engine/io/ImageExport.h"
#include "engine/io/LumatelFile.h"
#include "engine/io/LumatelImport.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/paint/BrushLibrary.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;
using bench::kPhotoHeight;
using bench::kPhotoWidth;

// The shared photo drawn over the whole canvas, or the photo-like picture without it.
RGBABuffer canvasPhoto() {
  const std::optional<RGBABuffer>& photo = bench::landscapePhoto();
  if (!photo) return bench::photoLikePicture();
  RGBABuffer out(kPhotoWidth, kPhotoHeight);
  const std::optional<Image> image =
      Image::overRGBA8Premultiplied(photo->data(), photo->width(), photo->height(),
                                    static_cast<std::size_t>(photo->width()) * 4, nullptr);
  const std::unique_ptr<BitmapContext> context = out.makeContext();
  context->setInterpolationQuality(InterpolationQuality::high);
  context->drawImage(*image, RectF(0, 0, kPhotoWidth, kPhotoHeight));
  return out;
}

// The photo moved by (dx, dy) with its channels turned `turn` places, over the rectangle only.
TileSet photoLayer(const RGBABuffer& photo, const TileGrid& grid, const IRect& rect, int dx, int dy,
                   int turn) {
  RGBABuffer part(static_cast<int>(rect.w), static_cast<int>(rect.h));
  for (int y = 0; y < part.height(); ++y) {
    const int sy = static_cast<int>((rect.y + y + dy) % kPhotoHeight);
    const std::uint8_t* source = photo.row(sy);
    std::uint8_t* out = part.row(y);
    for (int x = 0; x < part.width(); ++x) {
      const std::uint8_t* p = source + ((rect.x + x + dx) % kPhotoWidth) * 4;
      for (int c = 0; c < 3; ++c) out[x * 4 + c] = p[(c + turn) % 3];
      out[x * 4 + 3] = p[3];
    }
  }
  TileSet set(grid);
  set.write(part, rect);
  return set;
}

LumatelLayer pixelLayer(const std::string& name, TileSet pixels, BlendMode mode, double opacity) {
  LumatelLayer layer = LumatelLayer::pixelLayer(name, pixels.grid());
  layer.pixels = std::move(pixels);
  layer.blendMode = mode;
  layer.opacity = opacity;
  return layer;
}

std::shared_ptr<LumatelDocument> tenLayerDocument() {
  const RGBABuffer photo = canvasPhoto();
  const TileGrid grid(kPhotoWidth, kPhotoHeight);
  const IRect canvas{0, 0, kPhotoWidth, kPhotoHeight};
  std::vector<LumatelLayer> layers;
  layers.push_back(
      pixelLayer("Photo", photoLayer(photo, grid, canvas, 0, 0, 0), BlendMode::normal, 1));
  layers.push_back(pixelLayer("Multiply", photoLayer(photo, grid, canvas, 1500, 700, 1),
                              BlendMode::multiply, 0.6));
  layers.push_back(pixelLayer("Screen", photoLayer(photo, grid, {0, 0, 3000, 4000}, 800, 0, 2),
                              BlendMode::screen, 0.5));
  LumatelLayer overlay = pixelLayer("Overlay", photoLayer(photo, grid, canvas, 3000, 2000, 0),
                                    BlendMode::overlay, 0.8);
  RGBABuffer ramp(kPhotoWidth, kPhotoHeight);
  for (int y = 0; y < kPhotoHeight; ++y) {
    std::uint8_t* row = ramp.row(y);
    for (int x = 0; x < kPhotoWidth; ++x) {
      std::memset(row + x * 4, x * 255 / (kPhotoWidth - 1), 4);
    }
  }
  overlay.mask = TileSet(grid);
  overlay.mask->load(ramp);
  LumatelLayer clipped =
      pixelLayer("Clipped", photoLayer(photo, grid, {1000, 800, 3000, 2000}, 400, 300, 1),
                 BlendMode::softLight, 1);
  clipped.isClipping = true;
  LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
  group.children.push_back(std::move(overlay));
  group.children.push_back(std::move(clipped));
  layers.push_back(std::move(group));
  LumatelLayer adjustment(Uuid::random(), "Curves", LumatelLayerKind::adjustment);
  adjustment.adjustment = AdjustmentSpec(AdjustmentType::hueSaturation);
  layers.push_back(std::move(adjustment));
  layers.push_back(pixelLayer("Luminosity",
                              photoLayer(photo, grid, {2500, 1000, 3500, 3000}, 0, 900, 2),
                              BlendMode::luminosity, 0.4));
  LumatelLayer text(Uuid::random(), "Title", LumatelLayerKind::text);
  text.text = TextSpec("Picos de Europa");
  text.text->fontFamily = "DejaVu Sans";
  text.text->size = 320;
  text.text->x = 400;
  text.text->y = 3200;
  layers.push_back(std::move(text));
  layers.push_back(pixelLayer("Top", photoLayer(photo, grid, {3000, 0, 3000, 2000}, 0, 0, 1),
                              BlendMode::normal, 0.5));
  auto document = std::make_shared<LumatelDocument>(kPhotoWidth, kPhotoHeight, 300,
                                                    std::move(layers), std::nullopt);
  return document;
}

// Every tile replaced by a copy that keeps no encoded form, as in a document never saved.
void replaceTiles(LumatelDocument& document) {
  const auto renew = [](std::optional<TileSet>& set) {
    if (!set) return;
    for (int i = 0; i < set->grid().count(); ++i) {
      if (const TilePtr& tile = set->tile(i)) set->setTile(i, std::make_shared<Tile>(*tile));
    }
  };
  const auto walk = [&](auto&& self, std::vector<LumatelLayer>& layers) -> void {
    for (LumatelLayer& layer : layers) {
      renew(layer.pixels);
      renew(layer.mask);
      self(self, layer.children);
    }
  };
  walk(walk, document.layers());
  document.resetHistory();
}

// One stroke of the first built-in brush across part of the top layer, committed.
void brushStroke(LumatelDocument& document, int k) {
  const Uuid top = document.layers().back().id;
  const double y = 300 + (k % 20) * 60;
  document.paintStroke({{3300, y}, {3600, y + 40}, {3900, y}}, BrushLibrary::builtIn().front(),
                       OmbrelColor(0.9, 0.2, 0.1, 1), top, false);
  document.commit("Brush Stroke");
}

// The distinct tiles of the document's layers, in bytes.
std::int64_t tileBytes(const LumatelDocument& document) {
  std::set<const Tile*> distinct;
  const auto walk = [&](auto&& self, const std::vector<LumatelLayer>& layers) -> void {
    for (const LumatelLayer& layer : layers) {
      for (const auto* set : {&layer.pixels, &layer.mask}) {
        if (!*set) continue;
        for (const TilePtr& tile : (*set)->tiles()) {
          if (tile) distinct.insert(tile.get());
        }
      }
      self(self, layer.children);
    }
  };
  walk(walk, document.layers());
  return static_cast<std::int64_t>(distinct.size() * kTileBytes);
}

void saveNative(const LumatelDocument& document, const fs::path& file) {
  const LumatelFile::Snapshot snapshot = LumatelFile::snapshot(document, true);
  AtomicFileSink sink(file);
  LumatelFile::encode(snapshot, sink);
  sink.commit();
}

void savePSD(const LumatelDocument& document, const fs::path& file) {
  AtomicFileSink sink(file);
  LumatelPSD::write(document, sink);
  sink.commit();
}

struct Fixture {
  QTemporaryDir root;
  fs::path folder{root.path().toStdString()};
  std::shared_ptr<LumatelDocument> document;
  fs::path nativeFile = folder / "ten.lumatel";
  fs::path psdFile = folder / "ten.psd";
  std::shared_ptr<LumatelDocument> opened;  // from the native file, its tiles' parts kept there
  int strokes = 0;

  Fixture() {
    bench::ensureApplication();
    UserDefaults::useFile(root.filePath("Lumatel.conf"));
    AppFolders::setBaseOverride(folder / "base");
    document = tenLayerDocument();
    saveNative(*document, nativeFile);
    savePSD(*document, psdFile);
    opened = LumatelImport::document(nativeFile);
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

double megabytes(std::int64_t bytes) { return static_cast<double>(bytes) / 1e6; }

void fileCounters(benchmark::State& state, const fs::path& file) {
  state.counters["file_MB"] = megabytes(static_cast<std::int64_t>(fs::file_size(file)));
}

// ---- Saving ---------------------------------------------------------------------------------

// Runs `save` once an iteration, after (the timer stopped) every tile was made new for state 0
// or one brush stroke was committed for state 1; state 2 saves the document as it stands.
template <class Save>
void eachSave(benchmark::State& state, LumatelDocument& document, Save&& save) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 0) replaceTiles(document);
    if (state.range(0) == 1) brushStroke(document, f.strokes++);
    state.ResumeTiming();
    save();
  }
}

void BM_NativeSave(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path target = f.folder / "saved.lumatel";
  LumatelDocument& document = state.range(0) == 2 ? *f.opened : *f.document;
  eachSave(state, document, [&] { saveNative(document, target); });
  fileCounters(state, target);
}
BENCHMARK(BM_NativeSave)
    ->ArgName("state")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_PsdSave(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path target = f.folder / "saved.psd";
  for (auto _ : state) savePSD(*f.document, target);
  fileCounters(state, target);
}
BENCHMARK(BM_PsdSave)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Autosave(benchmark::State& state) {
  Fixture& f = fixture();
  const auto session = std::make_shared<DocSession>(f.document, "Ten", std::nullopt);
  eachSave(state, *f.document, [&] { Recovery::write(*session, true); });
  fileCounters(state, Recovery::fileURL(session->id()));
  Recovery::discard(session->id(), false);
}
BENCHMARK(BM_Autosave)
    ->ArgName("state")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// ---- Preview --------------------------------------------------------------------------------

void BM_Preview(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(LumatelFile::snapshot(*f.document, true));
}
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Flatten(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(LumatelRenderer::flatten(*f.document));
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_PreviewFromFlatten(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const std::optional<Image> image = LumatelRenderer::flatten(*f.document).makeCGImage();
    benchmark::DoNotOptimize(ImageExport::scaled(*image, LumatelFile::previewSide));
  }
}
BENCHMARK(BM_PreviewFromFlatten)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// ---- Opening --------------------------------------------------------------------------------

// In the fresh process: opens the file (held whole first when asked) and prints what the open
// added at its peak (bench::peakMegabytes: VmHWM less the VmRSS before) and the document's tiles.
int openPeak(const char* path, bool whole) {
  std::shared_ptr<LumatelDocument> document;
  const double peak = bench::peakMegabytes([&] {
    if (!whole) {
      document = LumatelImport::document(fs::path(path));
      return;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    document = LumatelImport::document(std::move(bytes));
  });
  std::printf("%.3f %lld\n", peak, static_cast<long long>(tileBytes(*document)));
  return 0;
}

std::string selfPath() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return std::string(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Arguments: the file (0 PSD, 1 native) and whether the reader gets it whole in memory.
void BM_OpenPeak(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path& file = state.range(0) == 0 ? f.psdFile : f.nativeFile;
  const std::string command = "'" + selfPath() + "' " +
                              (state.range(1) ? "--open-peak-whole '" : "--open-peak '") +
                              file.string() + "'";
  double peak = 0;  // MiB
  long long tiles = 0;
  for (auto _ : state) {
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child || std::fscanf(child, "%lf %lld", &peak, &tiles) != 2) {
      state.SkipWithError("the open in a fresh process failed");
    }
    if (child) ::pclose(child);
  }
  const double grown = peak * 1024 * 1024;
  state.counters["peak_MB"] = grown / 1e6;
  state.counters["tiles_MB"] = static_cast<double>(tiles) / 1e6;
  state.counters["peak_per_tiles"] = tiles > 0 ? grown / static_cast<double>(tiles) : 0;
}
BENCHMARK(BM_OpenPeak)
    ->ArgNames({"native", "whole"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Open(benchmark::State& state) {
  Fixture& f = fixture();
  const fs::path& file = state.range(0) == 0 ? f.psdFile : f.nativeFile;
  for (auto _ : state) {
    auto document = LumatelImport::document(file);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  fileCounters(state, file);
}
BENCHMARK(BM_Open)->ArgName("native")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lumatel

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--open-peak") {
    return lumatel::openPeak(argv[2], false);
  }
  if (argc == 3 && std::string_view(argv[1]) == "--open-peak-whole") {
    return lumatel::openPeak(argv[2], true);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
