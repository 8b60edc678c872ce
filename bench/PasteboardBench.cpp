// Copy and paste of a 6000 x 4000 photo-like picture through a pasteboard in memory, stage by
// stage, beside the PNG work they contain (ImageExport::pngData and ImageImport::decode, the
// very calls they make) and a memcpy of the picture's bytes; and placing a 12000 x 8000 picture
// into the 6000 x 4000 canvas, which shrinks it, beside QImage::scaled with smooth
// transformation on the same pixels (another algorithm: bilinear filtering with box
// pre-shrinking, where placing averages the covered area and then also builds the layer and
// commits the step).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "app/model/LumatelModel.h"
#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/IdleCanvasView.h"
#include "engine/io/ImageExport.h"
#include "engine/io/ImageImport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/pasteboard/MemoryPasteboard.h"

namespace lumatel {
namespace {

struct Fixture {
  QTemporaryDir settings;
  std::unique_ptr<LumatelModel> model;
  std::shared_ptr<bench::IdleCanvasView> canvas = std::make_shared<bench::IdleCanvasView>();
  std::shared_ptr<MemoryPasteboard> board = std::make_shared<MemoryPasteboard>();
  std::shared_ptr<LumatelDocument> document;
  std::vector<std::uint8_t> png;

  Fixture() {
    bench::ensureApplication();
    // The benchmark never reads or writes the user's settings.
    UserDefaults::useFile(settings.filePath("Lumatel.conf"));
    model = std::make_unique<LumatelModel>(false);
    model->setCanvas(canvas);
    model->setPasteboard(board);
    document = std::make_shared<LumatelDocument>(bench::photoLikePicture(), 72, "Photo");
    auto session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    model->setSessions({session});
    model->setCurrentID(session->id());
    model->copy(true);
    png = *board->data(PasteboardType::png);
  }

  const RGBABuffer& composite() {
    static const RGBABuffer picture = document->flattened();
    return picture;
  }
  const Image& compositeImage() {
    static const Image image = *composite().makeCGImage();
    return image;
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void millis(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

// ---- Copy, merged, without a selection ----

void BM_CopyMerged(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.model->copy(true);
  state.SetLabel(std::to_string(f.board->data(PasteboardType::png)->size() >> 20) + " MB PNG");
}
BENCHMARK(BM_CopyMerged)->Apply(millis);

void BM_CopyStageComposite(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.document->flattened());
  }
}
BENCHMARK(BM_CopyStageComposite)->Apply(millis);

void BM_CopyStagePasteboard(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.board->clear();
    f.board->setData(PasteboardType::png, f.png);
    f.board->setText(PasteboardType::origin, "qaro-origin:0,0");
  }
}
BENCHMARK(BM_CopyStagePasteboard)->Apply(millis);

// The reference: the PNG work copy contains.
void BM_PngData(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(ImageExport::pngData(f.compositeImage(), 72));
}
BENCHMARK(BM_PngData)->Apply(millis);

// ---- Paste of what was copied ----

void BM_Paste(benchmark::State& state) {
  Fixture& f = fixture();
  f.board->clear();
  f.board->setData(PasteboardType::png, f.png);
  f.board->setText(PasteboardType::origin, "qaro-origin:0,0");
  for (auto _ : state) {
    f.model->paste();
    state.PauseTiming();
    f.model->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paste)->Apply(millis);

// The reference: the PNG work paste contains.
void BM_Decode(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(ImageImport::decode(f.png));
}
BENCHMARK(BM_Decode)->Apply(millis);

void BM_PasteStagePlace(benchmark::State& state) {
  Fixture& f = fixture();
  const RGBABuffer& picture = f.composite();
  for (auto _ : state) {
    f.model->placeBuffer(picture, "Pasted", PixelPoint{0, 0});
    state.PauseTiming();
    f.model->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteStagePlace)->Apply(millis);

void BM_MemcpyPicture(benchmark::State& state) {
  Fixture& f = fixture();
  const RGBABuffer& picture = f.composite();
  std::vector<std::uint8_t> copy(picture.byteCount());
  for (auto _ : state) {
    std::memcpy(copy.data(), picture.data(), picture.byteCount());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyPicture)->Apply(millis);

// ---- Placing a picture twice the canvas's size ----

const RGBABuffer& largePicture() {
  static const RGBABuffer picture = bench::photoLikePicture(12000, 8000, 2);
  return picture;
}

void BM_PlaceShrinking(benchmark::State& state) {
  Fixture& f = fixture();
  const RGBABuffer& picture = largePicture();
  for (auto _ : state) {
    f.model->placeBuffer(picture, "Large");
    state.PauseTiming();
    f.model->undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlaceShrinking)->Apply(millis);

void BM_QImageScaledSmooth(benchmark::State& state) {
  const RGBABuffer& picture = largePicture();
  const QImage image(picture.data(), picture.width(), picture.height(), picture.width() * 4,
                     QImage::Format_RGBA8888_Premultiplied);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        image.scaled(6000, 4000, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}
BENCHMARK(BM_QImageScaledSmooth)->Apply(millis);

}  // namespace
}  // namespace lumatel
