// The layered renderer beside the pixel core's tile compositor, on one core and on all of them:
//
// - the self-test's 12-megapixel picture (4000 x 3000: a striped background, a curves and a
//   hue/saturation adjustment at their defaults, the text "Qaro" at 300 points, and a
//   half-transparent blue layer in overlay mode on top), flattened cold (render cache emptied
//   first) and warm, beside Compositor::flatten of the same pixels without the adjustments
//   (background, text raster, overlay layer), which the compositor cannot draw;
// - five semi-transparent normal pixel layers of 6000 x 4000 through both, the same work;
// - the canvas images of tiles 0...3 of the 12-megapixel picture, beside Compositor's images
//   of the same three rasters;
// - the plan of an unchanged 20-layer document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "engine/core/Compositor.h"
#include "engine/document/LumatelRenderer.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace lumatel {
namespace {

std::size_t threadsFor(const benchmark::State& state) {
  return state.range(0) == 1 ? 1 : maximumConcurrency();
}

void threadArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"single"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The self-test's striped picture: diagonal stripes six pixels wide over a green ramp.
RGBABuffer texture(int width, int height) {
  RGBABuffer out(width, height);
  constexpr int kHalf = 6;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = out.row(y);
    const auto green = static_cast<std::uint8_t>(std::min(255, y * 150 / height + 40));
    for (int x = 0; x < width; ++x) {
      const bool even = (x + y) / kHalf % 2 == 0;
      row[x * 4 + 0] = even ? 200 : 60;
      row[x * 4 + 1] = green;
      row[x * 4 + 2] = even ? 90 : 170;
      row[x * 4 + 3] = 255;
    }
  }
  return out;
}

LumatelDocument& samplePicture() {
  static const std::unique_ptr<LumatelDocument> document = [] {
    bench::ensureApplication();
    auto made = std::make_unique<LumatelDocument>(texture(4000, 3000), 72, "Background");
    RGBABuffer blue(4000, 3000);
    for (std::size_t i = 0; i < blue.byteCount(); i += 4) {
      const std::uint8_t pixel[4] = {40, 90, 200, 120};
      std::memcpy(blue.data() + i, pixel, 4);
    }
    LumatelLayer top(Uuid::random(), "Top", LumatelLayerKind::pixel);
    top.pixels = TileSet::from(blue);
    top.blendMode = BlendMode::overlay;
    made->layers().push_back(std::move(top));
    made->addAdjustment(AdjustmentType::curves);
    made->addAdjustment(AdjustmentType::hueSaturation);
    TextSpec text("Qaro");
    text.size = 300;
    made->addText(text);
    return made;
  }();
  return *document;
}

// What the compositor can draw of the picture: background, text raster and overlay layer.
std::vector<CompositeInput> sampleInputs() {
  LumatelDocument& document = samplePicture();
  const std::vector<LumatelLayer>& layers = document.layers();
  const RenderCache::Raster text =
      LumatelRenderer::contentRaster(layers[3], document.grid(), document.cache());
  return {CompositeInput(layers[0].pixels->tiles(), 1, BlendMode::normal, false, true),
          CompositeInput(text->tiles(), 1, BlendMode::normal, false, true),
          CompositeInput(layers[4].pixels->tiles(), 1, BlendMode::overlay, false, true)};
}

void BM_SamplePictureRendererCold(benchmark::State& state) {
  LumatelDocument& document = samplePicture();
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    document.cache().clear();
    benchmark::DoNotOptimize(LumatelRenderer::flatten(document).data());
  }
}

void BM_SamplePictureRendererWarm(benchmark::State& state) {
  LumatelDocument& document = samplePicture();
  LumatelRenderer::flatten(document);
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) benchmark::DoNotOptimize(LumatelRenderer::flatten(document).data());
}

void BM_SamplePictureCompositor(benchmark::State& state) {
  const std::vector<CompositeInput> inputs = sampleInputs();
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Compositor::flatten(inputs, samplePicture().grid()).data());
  }
}

BENCHMARK(BM_SamplePictureRendererCold)->Apply(threadArguments);
BENCHMARK(BM_SamplePictureRendererWarm)->Apply(threadArguments);
BENCHMARK(BM_SamplePictureCompositor)->Apply(threadArguments);

// Five semi-transparent normal layers of 6000 x 4000.
LumatelDocument& fiveLayers() {
  static const std::unique_ptr<LumatelDocument> document = [] {
    const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
    std::vector<LumatelLayer> layers;
    for (int l = 0; l < 5; ++l) {
      LumatelLayer layer(Uuid::random(), "Layer", LumatelLayerKind::pixel);
      layer.pixels = bench::semiTransparentLayers()[static_cast<std::size_t>(l)];
      layers.push_back(std::move(layer));
    }
    return std::make_unique<LumatelDocument>(grid.width(), grid.height(), 72, std::move(layers),
                                             std::nullopt);
  }();
  return *document;
}

void BM_FiveLayersRenderer(benchmark::State& state) {
  LumatelDocument& document = fiveLayers();
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) benchmark::DoNotOptimize(LumatelRenderer::flatten(document).data());
}

void BM_FiveLayersCompositor(benchmark::State& state) {
  std::vector<CompositeInput> inputs;
  for (const LumatelLayer& layer : fiveLayers().layers()) {
    inputs.emplace_back(layer.pixels->tiles(), 1, BlendMode::normal, false, true);
  }
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Compositor::flatten(inputs, fiveLayers().grid()).data());
  }
}

BENCHMARK(BM_FiveLayersRenderer)->Apply(threadArguments);
BENCHMARK(BM_FiveLayersCompositor)->Apply(threadArguments);

const std::vector<int> kFirstFourTiles{0, 1, 2, 3};

void BM_SampleTileImagesRenderer(benchmark::State& state) {
  LumatelDocument& document = samplePicture();
  LumatelRenderer::flatten(document);
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(LumatelRenderer::tileImages(document, kFirstFourTiles));
  }
}

void BM_SampleTileImagesCompositor(benchmark::State& state) {
  const std::vector<CompositeInput> inputs = sampleInputs();
  ConcurrencyLimit limit(threadsFor(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Compositor::compositeImages(kFirstFourTiles, inputs, samplePicture().grid()));
  }
}

void tileImageArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"single"})->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
}
BENCHMARK(BM_SampleTileImagesRenderer)->Apply(tileImageArguments);
BENCHMARK(BM_SampleTileImagesCompositor)->Apply(tileImageArguments);

// Twenty layers of every kind on a 6000 x 4000 canvas: pixel layers (some masked, some with a
// shadow), adjustments, text, shape and fill layers and two groups.
LumatelDocument& twentyLayers() {
  static const std::unique_ptr<LumatelDocument> document = [] {
    bench::ensureApplication();
    const TileGrid grid(bench::kPhotoWidth, bench::kPhotoHeight);
    const auto pixels = [&](int l) {
      LumatelLayer layer(Uuid::random(), "Pixels", LumatelLayerKind::pixel);
      layer.pixels = bench::semiTransparentLayers()[static_cast<std::size_t>(l)];
      if (l % 3 == 0) layer.mask = bench::semiTransparentLayers()[static_cast<std::size_t>(l + 1)];
      layer.effects.shadowOn = l % 4 == 1;
      return layer;
    };
    const auto adjustment = [](AdjustmentType type) {
      LumatelLayer layer(Uuid::random(), "Adjustment", LumatelLayerKind::adjustment);
      layer.adjustment = AdjustmentSpec(type);
      return layer;
    };
    std::vector<LumatelLayer> layers;
    for (int l = 0; l < 8; ++l) layers.push_back(pixels(l));
    layers.push_back(adjustment(AdjustmentType::curves));
    layers.push_back(adjustment(AdjustmentType::hueSaturation));
    layers.push_back(adjustment(AdjustmentType::levels));
    LumatelLayer text(Uuid::random(), "Text", LumatelLayerKind::text);
    text.text = TextSpec("Qaro");
    text.effects.strokeOn = true;
    layers.push_back(text);
    LumatelLayer shape(Uuid::random(), "Shape", LumatelLayerKind::shape);
    shape.shape = ShapeSpec(ShapeKind::star);
    layers.push_back(shape);
    LumatelLayer fill(Uuid::random(), "Fill", LumatelLayerKind::fill);
    fill.fill = FillSpec(FillKind::linearGradient);
    layers.push_back(fill);
    for (int g = 0; g < 2; ++g) {
      LumatelLayer group(Uuid::random(), "Group", LumatelLayerKind::group);
      group.children = {pixels(8 + 2 * g), adjustment(AdjustmentType::invert)};
      layers.push_back(group);
    }
    return std::make_unique<LumatelDocument>(grid.width(), grid.height(), 72, std::move(layers),
                                             std::nullopt);
  }();
  return *document;
}

void BM_PlanOfUnchangedTwentyLayers(benchmark::State& state) {
  LumatelDocument& document = twentyLayers();
  LumatelRenderer::plan(document.layers(), document.grid(), document.cache());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        LumatelRenderer::plan(document.layers(), document.grid(), document.cache()));
  }
}
BENCHMARK(BM_PlanOfUnchangedTwentyLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumatel
