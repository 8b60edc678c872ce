// A sample chrome of 1500 x 940 (four panels, 27 round buttons, 12 slider rows, 10 chrome
// buttons, captions and a well, in a theme root and a zoom host): a theme change and an
// interface-zoom change, each timed to the first completed paint of the window, beside a plain
// repaint of the same tree in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "app/kit/KitAppearance.h"
#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/QaroThemes.h"
#include "app/kit/tests/SampleChrome.h"
#include "bench/BenchApplication.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

struct ChromeWindow {
  ChromeWindow() {
    bench::ensureApplication();
    // The benchmark's settings stay out of the user's own.
    static const bool ownFile = [] {
      UserDefaults::useFile(QDir::tempPath() + "/lumatel-bench-kitchrome.conf");
      return true;
    }();
    (void)ownFile;
    QaroThemes::setCurrentID("cobalt-gunmetal");
    QaZoom::setValue(1.0);
    Kit::applyAppearance();
    root = std::make_unique<QaroThemeRoot>([this] {
      return new QaZoomHost([this] { return kittest::buildSampleChrome(values); }, {1180, 720});
    });
    root->resize(1500, 940);
    root->show();
    // The window paints only once the platform has exposed it.
    while (root->windowHandle() == nullptr || !root->windowHandle()->isExposed()) {
      QApplication::processEvents();
    }
    paintNow();
  }
  ~ChromeWindow() {
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Lays out what changed, deletes what was replaced and paints the whole window now, into
  // the window's backing store.
  void paintNow() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    root->repaint();
  }

  kittest::SampleValues values;
  std::unique_ptr<QaroThemeRoot> root;
};

void BM_ChromeThemeChange(benchmark::State& state) {
  ChromeWindow window;
  bool red = false;
  for (auto _ : state) {
    red = !red;
    QaroThemes::setCurrentID(red ? "candy-red-titanium" : "cobalt-gunmetal");
    window.paintNow();
  }
}

void BM_ChromeZoomChange(benchmark::State& state) {
  ChromeWindow window;
  bool bigger = false;
  for (auto _ : state) {
    bigger = !bigger;
    QaZoom::setValue(bigger ? 1.3 : 1.0);
    window.paintNow();
  }
}

void BM_ChromePlainRepaint(benchmark::State& state) {
  ChromeWindow window;
  for (auto _ : state) window.paintNow();
}

BENCHMARK(BM_ChromeThemeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChromeZoomChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChromePlainRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumatel
