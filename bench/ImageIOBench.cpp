// Picture decoding and encoding of a 6000 × 4000 photo-like picture in the four export formats,
// beside Qt's own reader and writer on the same pixels (no structure checks, colour handling
// or conversion into the engine's pixel form). HEIC has no second reference: the codec is
// libheif itself. StructureChecks times what our decoding adds before Qt's reader runs: the
// walk of the file's structure and the listening to the libraries' messages.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <map>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "platform/imageio/PictureFormat.h"
#include "platform/imageio/PictureStructure.h"
#include "platform/imageio/ReaderMessages.h"

namespace lumatel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the format table. The type selects our encoder and keys the cache of encoded files,
// while a null qtName marks a format without a Qt counterpart, which registerAll turns into fewer
// benchmarks.
struct Format {
  const char* name;
  std::string_view type;
  const char* qtName;
};

// The registered lambdas hold references to these elements and run long after registerAll has
// returned, so the table needs static storage.
const Format kFormats[] = {
    {"JPEG", imageio::kJpegType, "jpeg"},
    {"PNG", imageio::kPngType, "png"},
    {"TIFF", imageio::kTiffType, "tiff"},
    {"HEIC", imageio::kHeicType, nullptr},
};

// The export's properties: 300 dpi, quality 0.9 for the lossy formats, LZW for TIFF.
ImageProperties propertiesFor(const Format& format) {
  ImageProperties properties;
  properties.dpiWidth = 300;
  properties.dpiHeight = 300;
  if (format.type == imageio::kJpegType || format.type == imageio::kHeicType) {
    properties.lossyCompressionQuality = 0.9;
  }
  if (format.type == imageio::kTiffType) properties.tiffCompression = 5;
  return properties;
}

// Built on the first call and kept for the rest of the run, so our encoder and Qt's writer get the
// same pixels and later benchmarks don't pay for making them.
const RGBABuffer& photoPixels() {
  static const RGBABuffer buffer = bench::photoLikePicture();
  return buffer;
}

const Image& photo() {
  static const Image image = photoPixels().makeCGImage().value();
  return image;
}

// Encodes the photo once per format and hands out the stored file, so Decode, QtReader and
// StructureChecks all read identical bytes. A std::map never moves its nodes, so a returned
// reference stays valid when another format is added. The first call pays for a whole encode,
// which is why callers fetch the bytes before their timed loop.
const Bytes& encodedPhoto(const Format& format) {
  static std::map<std::string_view, Bytes> files;
  auto found = files.find(format.type);
  if (found == files.end()) {
    found = files
                .emplace(format.type,
                         ImageExport::encode(photo(), format.type, propertiesFor(format)).value())
                .first;
  }
  return found->second;
}

// Counts pixels as items, so 10 iterations of the 6000 × 4000 photo give 240 million items and the
// rate reads as pixels per second. Call it after the loop, when the iteration count is final. The
// file size is in decimal megabytes.
void countPixels(benchmark::State& state, std::size_t fileBytes) {
  state.SetItemsProcessed(state.iterations() * bench::kPhotoWidth * bench::kPhotoHeight);
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
}

void BM_Encode(benchmark::State& state, const Format& format) {
  const ImageProperties properties = propertiesFor(format);
  const Image& image = photo();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::optional<Bytes> bytes = ImageExport::encode(image, format.type, properties);
    size = bytes->size();
    benchmark::DoNotOptimize(size);
  }
  countPixels(state, size);
}

void BM_Decode(benchmark::State& state, const Format& format) {
  const Bytes& bytes = encodedPhoto(format);
  for (auto _ : state) {
    std::optional<ImportedPicture> picture = ImageImport::decode(bytes);
    if (!picture) state.SkipWithError("the photo did not decode");
    benchmark::DoNotOptimize(picture->buffer.data());
  }
  countPixels(state, bytes.size());
}

// The constructor borrows the buffer's memory instead of copying it, which works because
// photoPixels() keeps that buffer alive until the program ends.
QImage qtPhoto() {
  const RGBABuffer& buffer = photoPixels();
  QImage image(buffer.data(), buffer.width(), buffer.height(), buffer.width() * 4,
               QImage::Format_RGBX8888);  // the photo is opaque
  // This only labels the pixels as sRGB; no values are converted.
  image.setColorSpace(QColorSpace(QColorSpace::SRgb));
  return image;
}

// Qt's writer with the settings ours uses, or for PNG at zlib's default level when asked.
void BM_QtWriter(benchmark::State& state, const Format& format, bool defaultPngLevel) {
  const QImage image = qtPhoto();
  qsizetype size = 0;
  for (auto _ : state) {
    // A new array each time makes every iteration pay for growing the output from empty.
    QByteArray out;
    QBuffer device(&out);
    device.open(QIODevice::WriteOnly);
    QImageWriter writer(&device, format.qtName);
    // Qt's scale runs from 0 to 100, so 90 stands beside our 0.9.
    if (format.type == imageio::kJpegType) writer.setQuality(90);
    // Qt numbers TIFF compression in its own way: 1 is LZW here, where our properties use the TIFF
    // tag's value 5.
    if (format.type == imageio::kTiffType) writer.setCompression(1);
    if (format.type == imageio::kPngType && !defaultPngLevel) writer.setCompression(30);
    writer.write(image);
    size = out.size();
    benchmark::DoNotOptimize(size);
  }
  countPixels(state, static_cast<std::size_t>(size));
}

void BM_QtReader(benchmark::State& state, const Format& format) {
  const Bytes& bytes = encodedPhoto(format);
  // Zero lifts Qt's cap on the memory of one decoded image, for the whole process. At four bytes a
  // pixel this photo takes 96 MB.
  QImageReader::setAllocationLimit(0);
  for (auto _ : state) {
    // Wraps the cached file without copying it, so no memcpy enters the timing; the cache outlives
    // the wrapper.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, format.qtName);
    QImage image = reader.read();
    // constBits() reads the pointer without detaching, so no deep copy can be added to the timing.
    benchmark::DoNotOptimize(image.constBits());
  }
  countPixels(state, bytes.size());
}

void BM_StructureChecks(benchmark::State& state, const Format& format) {
  const Bytes& bytes = encodedPhoto(format);
  // Detecting the format stays outside the loop and is not part of the figure.
  const imageio::PictureFormat detected = imageio::detectPictureFormat(bytes).value();
  for (auto _ : state) {
    const imageio::ReaderMessageCheck messages;
    const imageio::PictureStructure structure = imageio::inspectPicture(detected, bytes);
    if (!structure.complete || messages.lostData()) state.SkipWithError("the photo was refused");
    benchmark::DoNotOptimize(structure.complete);
  }
  countPixels(state, bytes.size());
}

void registerAll() {
  for (const Format& format : kFormats) {
    const bool heic = format.qtName == nullptr;
    // HEIC encoding of 24 megapixels takes seconds: a few runs suffice.
    auto* encode = benchmark::RegisterBenchmark(
        (std::string("Encode/") + format.name).c_str(),
        [&format](benchmark::State& state) { BM_Encode(state, format); });
    encode->Unit(benchmark::kMillisecond)->UseRealTime();
    if (heic) encode->Iterations(2);
    benchmark::RegisterBenchmark((std::string("Decode/") + format.name).c_str(),
                                 [&format](benchmark::State& state) { BM_Decode(state, format); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // HEIC stops after Encode and Decode, so it gets no StructureChecks row either.
    if (heic) continue;
    benchmark::RegisterBenchmark(
        (std::string("QtWriter/") + format.name).c_str(),
        [&format](benchmark::State& state) { BM_QtWriter(state, format, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (format.type == imageio::kPngType) {
      benchmark::RegisterBenchmark(
          "QtWriterDefaultLevel/PNG",
          [&format](benchmark::State& state) { BM_QtWriter(state, format, true); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark((std::string("QtReader/") + format.name).c_str(),
                                 [&format](benchmark::State& state) { BM_QtReader(state, format); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        (std::string("StructureChecks/") + format.name).c_str(),
        [&format](benchmark::State& state) { BM_StructureChecks(state, format); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

// The comma expression registers the benchmarks during static initialisation, before main runs. It
// has to stay below kFormats, since initialisation within a file follows the order of definition.
const bool registered = (registerAll(), true);

}  // namespace
}  // namespace lumatel
