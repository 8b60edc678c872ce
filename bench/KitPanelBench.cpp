// The chrome panel's paints: a cold paint (its face drawn anew), a warm one (the cached face
// blitted whole) and the repaint a child's update causes, beside QPainter::drawPixmap of a
// pixmap of the panel's size into the same target, the floor any full paint stands on.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <memory>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"
#include "bench/BenchApplication.h"

namespace lumatel {
namespace {

// A control-like child that fills its 40 x 20-point frame.
class Knob : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    fillShape(painter, KitShape::capsule(QRectF(rect())),
              topToBottom(QRectF(rect()), gradientStops({{0, Qt::white}, {1, Qt::gray}})));
  }
};

struct PanelScene {
  explicit PanelScene(double scale) {
    bench::ensureApplication();
    Kit::ScaleScope scope(scale);
    auto* content = new QWidget;
    knob = new Knob(content);
    knob->setGeometry(QRect(QPoint(30, 200) * scale, QSize(40, 20) * scale));
    panel = std::make_unique<LumatelPanel>(content);
    panel->resize(QSize(320, 900) * scale);
    panel->show();
    QApplication::processEvents();
    target = QImage(panel->size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
  }
  std::unique_ptr<LumatelPanel> panel;
  Knob* knob;
  QImage target;
};

double scaleOf(const benchmark::State& state) { return state.range(0) / 100.0; }

void BM_PanelColdPaint(benchmark::State& state) {
  PanelScene scene(scaleOf(state));
  for (auto _ : state) {
    scene.panel->forgetFace();
    scene.panel->render(&scene.target);
    benchmark::DoNotOptimize(scene.target.constBits());
  }
}

void BM_PanelWarmPaint(benchmark::State& state) {
  PanelScene scene(scaleOf(state));
  scene.panel->render(&scene.target);
  for (auto _ : state) {
    scene.panel->render(&scene.target);
    benchmark::DoNotOptimize(scene.target.constBits());
  }
}

void BM_PanelChildRegionRepaint(benchmark::State& state) {
  PanelScene scene(scaleOf(state));
  scene.panel->render(&scene.target);
  const QRect area = scene.knob->geometry().translated(scene.knob->parentWidget()->pos());
  for (auto _ : state) {
    scene.panel->render(&scene.target, area.topLeft(), QRegion(area));
    benchmark::DoNotOptimize(scene.target.constBits());
  }
}

// The reference: one blit of a pixmap of the panel's size into the same target.
void BM_DrawPixmapReference(benchmark::State& state) {
  PanelScene scene(scaleOf(state));
  QPixmap pixmap(scene.panel->size());
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.drawImage(
        0, 0,
        LumatelPanel::renderFace(scene.panel->size(), 1, 18, scaleOf(state), Look::current()));
  }
  for (auto _ : state) {
    QPainter painter(&scene.target);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    benchmark::DoNotOptimize(scene.target.constBits());
  }
}

BENCHMARK(BM_PanelColdPaint)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelWarmPaint)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelChildRegionRepaint)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPixmapReference)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumatel
