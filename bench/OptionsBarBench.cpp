// The options bar while a slider is dragged: the whole main window (1500 x 940, offscreen, one
// thread) over the 20-layer 6000 x 4000 document, the quick-select tool current. Each
// iteration is one write through the Brush slider (the knob moved as a drag moves it), timed
// through the sync of every view of the window to the end of the repaint it causes. In the
// same run, the reference: a bare DoubleSlider of the same width in a window of its own,
// moved the same way and repainted. The counters show the bar painted on every write and made
// no widget and no new content.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/kit/DoubleSlider.h"
#include "app/kit/QaroKit.h"
#include "app/model/LumatelModel.h"
#include "app/window/LumatelHelp.h"
#include "app/window/MainView.h"
#include "app/window/MainWindow.h"
#include "app/window/OptionsBar.h"
#include "bench/BenchApplication.h"
#include "bench/LayeredBenchDocument.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

constexpr int kWrites = 200;

// Counts the paints of one widget and everything inside it, and the widgets given a parent
// anywhere.
struct Watcher : QObject {
  QWidget* watched = nullptr;
  long paints = 0;
  long widgetsAdded = 0;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(object);
      if (widget != nullptr && (widget == watched || watched->isAncestorOf(widget))) ++paints;
    } else if (event->type() == QEvent::ChildAdded) {
      if (static_cast<QChildEvent*>(event)->child()->isWidgetType()) ++widgetsAdded;
    }
    return false;
  }
};

void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents();
}

// A knob position that differs from the last one, back and forth across the range.
int nextTick(int& tick) {
  tick = tick >= DoubleSlider::kContinuousTicks / 2 ? 100 : tick + 37;
  return tick;
}

struct Fixture {
  QTemporaryDir settings;
  std::unique_ptr<bench::LayeredBenchDocument> picture;
  std::unique_ptr<LumatelModel> model;
  std::unique_ptr<MainWindow> window;
  OptionsBar* bar = nullptr;
  DoubleSlider* brush = nullptr;
  std::unique_ptr<QWidget> bareWindow;
  DoubleSlider* bare = nullptr;

  Fixture() {
    bench::ensureApplication();
    // The benchmark never reads or writes the user's settings.
    UserDefaults::useFile(settings.filePath("Lumatel.conf"));
    QaroKit::install(std::nullopt, LumatelHelp::topics());
    picture = std::make_unique<bench::LayeredBenchDocument>();
    model = std::make_unique<LumatelModel>(false);
    auto session = std::make_shared<DocSession>(picture->document, "Photo", std::nullopt);
    model->setSessions({session});
    model->setCurrentID(session->id());
    model->setTool(Tool::quickSelect);
    window = std::make_unique<MainWindow>(*model);
    window->resize(1500, 940);
    window->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    settle();
    bar = qobject_cast<OptionsBar*>(window->mainView()->optionsBar());
    for (QWidget* item : bar->contentItems()) {
      if (auto* row = qobject_cast<OptionSlider*>(item); row && row->label() == "Brush") {
        brush = row->slider();
      }
    }
    bareWindow = std::make_unique<QWidget>();
    bare = new DoubleSlider(4, 300, std::nullopt, bareWindow.get());
    bare->setFixedWidth(brush->width());
    bareWindow->resize(200, 40);
    bareWindow->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    settle();
  }

  static void move(DoubleSlider& slider, int& tick) {
    slider.setSliderDown(true);
    slider.setValue(nextTick(tick));
    settle();
  }
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void report(benchmark::State& state, const Watcher& watcher) {
  const auto perWrite = [](double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
  };
  state.counters["paints"] = perWrite(static_cast<double>(watcher.paints));
  state.counters["widgets"] = static_cast<double>(watcher.widgetsAdded);
}

void BM_OptionsBarBrushWrite(benchmark::State& state) {
  Fixture& f = fixture();
  Watcher watcher;
  watcher.watched = f.bar;
  QCoreApplication::instance()->installEventFilter(&watcher);
  const int rebuilds = f.bar->rebuildCount();
  double last = f.model->quickSize();
  long writes = 0;
  int tick = 0;
  for (auto _ : state) {
    Fixture::move(*f.brush, tick);
    writes += f.model->quickSize() != last ? 1 : 0;
    last = f.model->quickSize();
  }
  QCoreApplication::instance()->removeEventFilter(&watcher);
  f.brush->setSliderDown(false);
  report(state, watcher);
  state.counters["rebuilds"] = f.bar->rebuildCount() - rebuilds;
  // Writes that reached the model, per write made.
  state.counters["written"] =
      benchmark::Counter(static_cast<double>(writes), benchmark::Counter::kAvgIterations);
  state.counters["layers"] = static_cast<double>(f.picture->document->layers().size());
}
BENCHMARK(BM_OptionsBarBrushWrite)
    ->Iterations(kWrites)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_BareDoubleSliderWrite(benchmark::State& state) {
  Fixture& f = fixture();
  Watcher watcher;
  watcher.watched = f.bareWindow.get();
  QCoreApplication::instance()->installEventFilter(&watcher);
  int tick = 0;
  for (auto _ : state) Fixture::move(*f.bare, tick);
  QCoreApplication::instance()->removeEventFilter(&watcher);
  f.bare->setSliderDown(false);
  report(state, watcher);
}
BENCHMARK(BM_BareDoubleSliderWrite)
    ->Iterations(kWrites)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumatel
