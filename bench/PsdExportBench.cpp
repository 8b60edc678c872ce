// Writing the shared ten-layer 6000 x 4000 document (bench::layeredPhotoDocument) as a layered
// PSD file, and exporting it as flat pictures. Beside them, on the same document and the same
// threads:
// - the work any PSD writer of these layers must do at least: the planes of every layer's
//   content (PSDFile::planes), PSDFile::rle of those planes in a plain parallel loop, and the
//   flattened merged picture with its planes and packing; the layers' pixels are copied out of
//   their tiles with the timer stopped, so the reference is spared that copy;
// - zlib level 1 of the same planes on all cores (the ZIP form other writers use);
// - writing the finished file's bytes raw with fsync, beside our writer into a file with fsync;
// - ImageExport::encode of the already flattened (and for scale 0.5 resampled) picture, beside
//   PhotoExport::data, which flattens, lays over, resamples and encodes.
// BM_PsdWritePeakMemory reports what one write adds to the process beside the document, with
// the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/BenchThreads.h"
#include "engine/document/LumatelRenderer.h"
#include "engine/io/ChannelPlanes.h"
#include "engine/io/ImageExport.h"
#include "engine/io/LumatelPSDWriter.h"
#include "engine/io/PackBits.h"
#include "engine/io/PhotoExport.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

class DiscardingSink final : public ByteSink {
 public:
  void write(std::span<const std::uint8_t> bytes) override { count += bytes.size(); }
  std::size_t count = 0;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot create " + path.string());
  }
  void write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written <= 0) throw std::runtime_error("write failed");
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
  }
  void finish() {
    if (::fsync(fd_) != 0) throw std::runtime_error("fsync failed");
    ::close(fd_);
    fd_ = -1;
  }
  ~FileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

// One picture the writer packs, as the reference loops see it.
struct Content {
  const TileSet* raster;
  IRect rect;
};

struct Fixture {
  const LumatelDocument& document = bench::layeredPhotoDocument();
  std::vector<Content> layers;  // each layer's pixels over their content bounds
  const TileSet* mask = nullptr;
  Bytes file;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumatel-psd-bench-" + std::to_string(::getpid()));

  Fixture() {
    for (const LumatelLayer& layer : document.layers()) {
      if (const auto bounds = layer.pixels->contentBounds()) {
        layers.push_back({&*layer.pixels, *bounds});
      }
      if (layer.mask) mask = &*layer.mask;
    }
    file = LumatelPSD::write(document);
    std::filesystem::create_directories(folder);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void fileCounters(benchmark::State& state) {
  state.counters["file_MB"] = static_cast<double>(fixture().file.size()) / 1e6;
}

// Runs the body once an iteration on all cores, or on one thread when the argument is 1. What
// it made is released with the timer stopped.
template <class Body>
void withThreads(benchmark::State& state, Body&& body) {
  const int threads = state.range(0) == 1 ? 1 : static_cast<int>(maximumConcurrency());
  bench::Threads limit(threads);
  for (auto _ : state) {
    std::optional<decltype(body(state))> made;
    made.emplace(body(state));
    benchmark::DoNotOptimize(*made);
    state.PauseTiming();
    made.reset();
    state.ResumeTiming();
  }
}

void threadArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"single"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// ---- Layered PSD ----------------------------------------------------------------------------

void BM_PsdWrite(benchmark::State& state) {
  Fixture& f = fixture();
  withThreads(state, [&](benchmark::State&) {
    DiscardingSink sink;
    LumatelPSD::write(f.document, sink);
    return sink.count;
  });
  fileCounters(state);
}
BENCHMARK(BM_PsdWrite)->Apply(threadArguments);

// The planes packed with PSDFile::rle in a plain parallel loop: every plane cut into bands of
// 64 rows, each band packed by itself.
std::vector<PSDFile::PackedChannel> rleLoop(const PSDFile::ChannelPlanes& planes, std::size_t count,
                                            std::int64_t w, std::int64_t h) {
  constexpr std::int64_t kBand = 64;
  const std::int64_t bands = (h + kBand - 1) / kBand;
  std::vector<PSDFile::PackedChannel> out(count * static_cast<std::size_t>(bands));
  concurrentPerform(out.size(), [&](std::size_t i) {
    const std::size_t plane = i / static_cast<std::size_t>(bands);
    const std::int64_t first =
        static_cast<std::int64_t>(i % static_cast<std::size_t>(bands)) * kBand;
    const std::int64_t rows = std::min(kBand, h - first);
    out[i] = PSDFile::rle(std::span(planes[plane]).subspan(static_cast<std::size_t>(first * w)), w,
                          rows);
  });
  return out;
}

// The mask channel's plane, made with the timer stopped.
PSDFile::ChannelPlanes maskPlane(const TileSet& mask) {
  const RGBABuffer buffer = mask.toBuffer();
  PSDFile::ChannelPlanes planes;
  planes[0].resize(static_cast<std::size_t>(buffer.width()) * buffer.height());
  for (std::size_t i = 0; i < planes[0].size(); ++i) planes[0][i] = 255 - buffer.data()[i * 4 + 3];
  return planes;
}

void BM_PlanesRleFlatten(benchmark::State& state) {
  Fixture& f = fixture();
  withThreads(state, [&](benchmark::State& s) {
    std::vector<std::vector<PSDFile::PackedChannel>> packed;
    for (const Content& layer : f.layers) {
      s.PauseTiming();
      const RGBABuffer pixels = layer.raster->region(layer.rect);
      s.ResumeTiming();
      const PSDFile::ChannelPlanes planes =
          PSDFile::planes(pixels, {0, 0, layer.rect.w, layer.rect.h});
      packed.push_back(rleLoop(planes, 4, layer.rect.w, layer.rect.h));
    }
    s.PauseTiming();
    const PSDFile::ChannelPlanes mask = maskPlane(*f.mask);
    s.ResumeTiming();
    packed.push_back(rleLoop(mask, 1, f.document.width(), f.document.height()));
    const RGBABuffer merged = f.document.flattened();
    const PSDFile::ChannelPlanes planes =
        PSDFile::planes(merged, {0, 0, merged.width(), merged.height()});
    packed.push_back(rleLoop(planes, 4, merged.width(), merged.height()));
    return packed;
  });
}
BENCHMARK(BM_PlanesRleFlatten)->Apply(threadArguments);

void BM_Flatten(benchmark::State& state) {
  Fixture& f = fixture();
  withThreads(state, [&](benchmark::State&) { return f.document.flattened(); });
}
BENCHMARK(BM_Flatten)->Apply(threadArguments);

// zlib level 1 of the same planes (the layers', the mask's and the merged picture's), each plane
// in pieces of 1 MB on all cores; the planes are made with the timer stopped.
void BM_Zlib1Planes(benchmark::State& state) {
  Fixture& f = fixture();
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::size_t total = 0;
  const auto deflate = [&](const PSDFile::ChannelPlanes& planes, std::size_t count,
                           std::vector<Bytes>& out) {
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    for (std::size_t p = 0; p < count; ++p) {
      for (std::size_t at = 0; at < planes[p].size(); at += kPiece) pieces.emplace_back(p, at);
    }
    const std::size_t first = out.size();
    out.resize(first + pieces.size());
    concurrentPerform(pieces.size(), [&](std::size_t i) {
      const auto [p, at] = pieces[i];
      const std::size_t n = std::min(kPiece, planes[p].size() - at);
      uLongf length = compressBound(n);
      Bytes& piece = out[first + i];
      piece.resize(length);
      compress2(piece.data(), &length, planes[p].data() + at, n, 1);
      piece.resize(length);
    });
  };
  withThreads(state, [&](benchmark::State& s) {
    std::vector<Bytes> out;
    for (const Content& layer : f.layers) {
      s.PauseTiming();
      const PSDFile::ChannelPlanes planes =
          PSDFile::planes(layer.raster->region(layer.rect), {0, 0, layer.rect.w, layer.rect.h});
      s.ResumeTiming();
      deflate(planes, 4, out);
    }
    s.PauseTiming();
    const PSDFile::ChannelPlanes mask = maskPlane(*f.mask);
    const RGBABuffer merged = f.document.flattened();
    const PSDFile::ChannelPlanes planes =
        PSDFile::planes(merged, {0, 0, merged.width(), merged.height()});
    s.ResumeTiming();
    deflate(mask, 1, out);
    deflate(planes, 4, out);
    total = 0;
    for (const Bytes& piece : out) total += piece.size();
    return out;
  });
  state.counters["zlib_MB"] = static_cast<double>(total) / 1e6;
  fileCounters(state);
}
BENCHMARK(BM_Zlib1Planes)
    ->ArgNames({"single"})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PsdWriteToFile(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "written.psd";
  withThreads(state, [&](benchmark::State&) {
    FileSink sink(path);
    LumatelPSD::write(f.document, sink);
    sink.finish();
    return 0;
  });
  fileCounters(state);
}
BENCHMARK(BM_PsdWriteToFile)
    ->ArgNames({"single"})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RawWriteFsync(benchmark::State& state) {
  Fixture& f = fixture();
  const auto path = f.folder / "raw.psd";
  withThreads(state, [&](benchmark::State&) {
    FileSink sink(path);
    sink.write(f.file);
    sink.finish();
    return 0;
  });
  fileCounters(state);
}
BENCHMARK(BM_RawWriteFsync)
    ->ArgNames({"single"})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One write on all cores into a sink that keeps nothing; peak_MB is what it added to the
// process (MiB), peak_per_file its ratio to the file's size. It makes nothing else first, so
// run it in a process of its own (--benchmark_filter=BM_PsdWritePeakMemory) for a figure that
// freed memory of other benchmarks does not hide.
void BM_PsdWritePeakMemory(benchmark::State& state) {
  const LumatelDocument& document = bench::layeredPhotoDocument();
  double peak = 0;
  std::size_t fileBytes = 0;
  for (auto _ : state) {
    peak = bench::peakMegabytes([&] {
      DiscardingSink sink;
      LumatelPSD::write(document, sink);
      fileBytes = sink.count;
    });
  }
  state.counters["peak_MB"] = peak;
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["peak_per_file"] = peak * 1024.0 * 1024.0 / static_cast<double>(fileBytes);
}
BENCHMARK(BM_PsdWritePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Flat pictures --------------------------------------------------------------------------

PhotoExportOptions exportOptions(const benchmark::State& state) {
  PhotoExportOptions options(static_cast<PhotoExportFormat>(state.range(0)));
  options.scale = static_cast<double>(state.range(1)) / 100.0;
  options.quality = 0.9;
  return options;
}

void exportArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"format", "percent"});
  for (int format = 0; format < 4; ++format) {
    for (int percent : {100, 50}) b->Args({format, percent});
  }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_PhotoExport(benchmark::State& state) {
  bench::ensureApplication();
  const PhotoExportOptions options = exportOptions(state);
  state.SetLabel(std::string(displayName(options.format)));
  Fixture& f = fixture();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = PhotoExport::data(f.document, options).size();
  state.counters["out_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PhotoExport)->Apply(exportArguments);

// The picture the encoder gets, made once per format and scale.
const Image& preparedPicture(const PhotoExportOptions& options) {
  static std::map<std::pair<bool, int>, Image> made;
  const bool opaque = !keepsTransparency(options.format);
  const int percent = static_cast<int>(options.scale * 100);
  auto& image = made[{opaque, percent}];
  if (image.isNull()) {
    const RGBABuffer flat = fixture().document.flattened();
    image = opaque ? *ImageExport::onBackground(flat, OmbrelColor::white) : *flat.makeCGImage();
    if (percent != 100) {
      const PhotoExport::OutputSize size = PhotoExport::outputSize(fixture().document, options);
      RGBABuffer out(size.width, size.height);
      auto context = out.makeContext();
      context->setInterpolationQuality(InterpolationQuality::high);
      context->drawImage(image, RectF(0, 0, size.width, size.height));
      context.reset();
      image = *out.makeCGImage();
    }
  }
  return image;
}

void BM_EncodeFlattened(benchmark::State& state) {
  bench::ensureApplication();
  const PhotoExportOptions options = exportOptions(state);
  state.SetLabel(std::string(displayName(options.format)));
  const Image& picture = preparedPicture(options);
  ImageProperties properties;
  properties.dpiWidth = properties.dpiHeight = fixture().document.dpi();
  if (hasQuality(options.format)) properties.lossyCompressionQuality = options.quality;
  if (options.format == PhotoExportFormat::tiff) properties.tiffCompression = 5;
  std::size_t bytes = 0;
  for (auto _ : state)
    bytes = ImageExport::encode(picture, uti(options.format), properties)->size();
  state.counters["out_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_EncodeFlattened)->Apply(exportArguments);

}  // namespace
}  // namespace lumatel
