// Text layers on a 6000 x 4000 canvas: the default text, a wrapped paragraph of 2,000
// characters and one word at 3,000 points, each beside a bare QTextLayout of the same text and
// font drawn into an image of the same region; and measuring the default text's box (what the
// canvas's hit test asks on every click) beside a bare QTextLayout measuring the same text. All
// on one thread.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <memory>
#include <string>

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "engine/document/VectorRender.h"
#include "platform/text/QtFont.h"

namespace lumatel {
namespace {

const TileGrid& canvasGrid() {
  static const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
  return grid;
}

void millis(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

TextSpec defaultText() { return TextSpec(); }

TextSpec paragraph() {
  std::string words;
  const char* sample = "Layered pictures keep their text editable until it is rasterised. ";
  while (words.size() < 2000) words += sample;
  words.resize(2000);
  TextSpec spec(words);
  spec.fontFamily = "DejaVu Sans";
  spec.size = 28;
  spec.bold = false;
  spec.boxWidth = 1400;
  return spec;
}

TextSpec hugeWord() {
  TextSpec spec("Lumatel");
  spec.fontFamily = "DejaVu Sans";
  spec.size = 3000;
  spec.x = -200;
  spec.y = 0;
  return spec;
}

void textBenchmark(benchmark::State& state, const TextSpec& spec) {
  bench::ensureApplication();
  for (auto _ : state) {
    TileSet tiles = VectorRender::text(spec, canvasGrid());
    benchmark::DoNotOptimize(tiles.tiles().data());
  }
}

// Reference: one QTextLayout of the text in the same font, wrapped at the same width, drawn
// into a fresh image of the same region at the same place.
void layoutReference(benchmark::State& state, const TextSpec& spec) {
  bench::ensureApplication();
  const RectF box = VectorRender::textBounds(spec);
  const QRect region =
      QRectF(box.origin.x - 2, box.origin.y - 2, box.size.width + 4, box.size.height + 4)
          .toAlignedRect()
          .intersected(QRect(0, 0, bench::kPhotoWidth, bench::kPhotoHeight));
  const QFont font = toQFont(VectorRender::font(spec));
  const QString text = QString::fromStdString(spec.text);
  const double width = spec.boxWidth > 0 ? spec.boxWidth : 100'000;
  for (auto _ : state) {
    QImage image(region.size(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(0);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    QPainter painter(&image);
    painter.setPen(Qt::white);
    layout.draw(&painter, QPointF(box.origin.x - region.x(), box.origin.y - region.y()));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_TextDefault(benchmark::State& s) { textBenchmark(s, defaultText()); }
void BM_TextDefaultQTextLayoutReference(benchmark::State& s) { layoutReference(s, defaultText()); }
void BM_TextParagraph2000(benchmark::State& s) { textBenchmark(s, paragraph()); }
void BM_TextParagraph2000QTextLayoutReference(benchmark::State& s) {
  layoutReference(s, paragraph());
}
void BM_TextWord3000(benchmark::State& s) { textBenchmark(s, hugeWord()); }
void BM_TextWord3000QTextLayoutReference(benchmark::State& s) { layoutReference(s, hugeWord()); }
BENCHMARK(BM_TextDefault)->Apply(millis);
BENCHMARK(BM_TextDefaultQTextLayoutReference)->Apply(millis);
BENCHMARK(BM_TextParagraph2000)->Apply(millis);
BENCHMARK(BM_TextParagraph2000QTextLayoutReference)->Apply(millis);
BENCHMARK(BM_TextWord3000)->Apply(millis);
BENCHMARK(BM_TextWord3000QTextLayoutReference)->Apply(millis);

void BM_TextSizeDefault(benchmark::State& state) {
  bench::ensureApplication();
  const TextSpec spec = defaultText();
  for (auto _ : state) benchmark::DoNotOptimize(VectorRender::textSize(spec));
}
BENCHMARK(BM_TextSizeDefault)->Unit(benchmark::kMicrosecond);

// Reference: measuring the same text in an already made font with one bare QTextLayout.
void BM_TextSizeQTextLayoutReference(benchmark::State& state) {
  bench::ensureApplication();
  const QFont font = toQFont(VectorRender::font(defaultText()));
  const QString text = QString::fromStdString(defaultText().text);
  for (auto _ : state) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100'000);
    layout.endLayout();
    benchmark::DoNotOptimize(line.naturalTextWidth() + line.height());
  }
}
BENCHMARK(BM_TextSizeQTextLayoutReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumatel
