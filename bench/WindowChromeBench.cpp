// The pointer text of the status bar, as the canvas sets it while the pointer moves over the
// picture (some 1,000 times a second on a fast mouse): the main window shown on the offscreen
// platform, 30 pictures open (30 tabs), the current one of 20 layers, one thread. Each update
// is timed from the model's new text through the status bar's sync to the end of the repaint
// it causes. Beside it, in the same run, the least any widget toolkit could do for the same
// change: a bare QLabel in a window of its own given the same text and repainted. Both count
// their paints, so an update that painted nothing would show.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <array>
#include <memory>
#include <string>

#include "app/kit/LookText.h"
#include "app/kit/QaroKit.h"
#include "app/model/LumatelModel.h"
#include "app/window/LumatelHelp.h"
#include "app/window/MainView.h"
#include "app/window/MainWindow.h"
#include "app/window/StatusBar.h"
#include "bench/BenchApplication.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

constexpr int kPictures = 30;
constexpr int kLayers = 20;

// Two pointer texts of one width (the figures are monospaced), as neighbouring moves give.
const std::array<QString, 2> kTexts{QStringLiteral("x 1512  y 1384"),
                                    QStringLiteral("x 1513  y 1385")};

// Delivers the queued sync, then the repaint it asked for, into the window's backing store.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
}

// The shown window exposed and its first paint done: the platform's events come only through
// the event loop.
void expose() {
  for (int i = 0; i < 10; ++i) {
    QCoreApplication::processEvents();
    settle();
  }
}

struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Fixture {
  Fixture() {
    bench::ensureApplication();
    static const bool installed = [] {
      UserDefaults::useFile(QDir::tempPath() + "/lumatel-bench-windowchrome.conf");
      QaroKit::install(std::nullopt, LumatelHelp::topics());
      return true;
    }();
    (void)installed;
    model = std::make_unique<LumatelModel>(false);
    for (int i = 0; i < kPictures; ++i) {
      const bool layered = i == kPictures - 1;
      auto doc = std::make_shared<LumatelDocument>(layered ? 2000 : 640, layered ? 1500 : 480, 72,
                                                   OmbrelColor::white);
      if (layered) {
        for (int layer = 1; layer < kLayers; ++layer) doc->addPixelLayer();
      }
      auto session =
          std::make_shared<DocSession>(doc, "Picture " + std::to_string(i), std::nullopt);
      model->updateSessions([&](LumatelModel::Sessions& open) { open.push_back(session); });
      model->setCurrentID(session->id());
    }
    window = std::make_unique<MainWindow>(*model);
    window->resize(1500, 940 + window->menuBar()->sizeHint().height());
    window->show();
    expose();
    bar = qobject_cast<StatusBar*>(window->mainView()->statusBar());
    bar->cursorLabel()->installEventFilter(&counter);
  }
  ~Fixture() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<LumatelModel> model;
  std::unique_ptr<MainWindow> window;
  StatusBar* bar = nullptr;
  PaintCounter counter;
};

void BM_StatusBarPointerText(benchmark::State& state) {
  Fixture fixture;
  const std::array<std::string, 2> texts{kTexts[0].toStdString(), kTexts[1].toStdString()};
  int next = 0;
  for (auto _ : state) {
    next = 1 - next;
    fixture.model->setCursorInfo(texts[next]);
    settle();
  }
  state.counters["paints/update"] =
      static_cast<double>(fixture.counter.paints) / static_cast<double>(state.iterations());
  state.counters["tabs"] = kPictures;
}

void BM_BareLabelText(benchmark::State& state) {
  bench::ensureApplication();
  QWidget window;
  auto* label = new QLabel(kTexts[0], &window);
  label->setGeometry(0, 0, 120, 16);
  window.resize(240, 26);
  window.show();
  expose();
  PaintCounter counter;
  label->installEventFilter(&counter);
  int next = 0;
  for (auto _ : state) {
    next = 1 - next;
    label->setText(kTexts[next]);
    settle();
  }
  state.counters["paints/update"] =
      static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StatusBarPointerText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLabelText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumatel
