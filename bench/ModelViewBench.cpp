// A model view of 50 rows of bound controls (a slider, a line edit, a check box and an elided
// label each: 200 controls) in a shown window on the offscreen platform, one thread. Beside a
// naive full rebuild of the same view in the same run (every row deleted, made again, bound,
// laid out and painted), two syncs that leave the structure unchanged: one after a change of
// one value, as most model changes are, and one after a change of all 200. Each is timed to
// the end of the repaint it causes, which covers only what changed for a sync and the whole
// view for the rebuild. The bindings write only values that differ, as views do.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/ModelView.h"
#include "bench/BenchApplication.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {
namespace {

constexpr int kEach = 50;  // controls of each of the four kinds

// Two full sets of values, made once; each iteration shows the other set, so every control
// changes and no formatting is timed.
struct Values {
  struct Set {
    std::array<int, kEach> levels{};
    std::array<QString, kEach> texts{};
    std::array<bool, kEach> checks{};
    std::array<QString, kEach> labels{};
  };
  std::array<Set, 2> sets;
  int current = 0;

  Values() {
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < kEach; ++i) {
        sets[s].levels[i] = (s * 37 + i) % 101;
        sets[s].texts[i] = QStringLiteral("Layer %1 · %2").arg(i).arg(s);
        sets[s].checks[i] = (s + i) % 2 == 0;
        sets[s].labels[i] = QStringLiteral("Step %1 of the history, set %2").arg(i).arg(s);
      }
    }
  }
  const Set& shown() const { return sets[current]; }
  void advance() { current = 1 - current; }
};

class BoundControls : public ModelView {
 public:
  explicit BoundControls(Values& values) : values_(values) {
    new QVBoxLayout(this);
    syncNow();
  }

  // The next sync rebuilds the whole view.
  void forceRebuild() { ++key_; }

 protected:
  QString structureKey() const override { return QString::number(key_); }

  void rebuild() override {
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const QFont font = qaFont(11.5, FontWeight::medium);
    for (int i = 0; i < kEach; ++i) {
      auto* row = new QWidget;
      auto* items = new QHBoxLayout(row);
      items->setContentsMargins(0, 0, 0, 0);
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setRange(0, 100);
      auto* edit = new QLineEdit;
      auto* check = new QCheckBox(QStringLiteral("Visible"));
      auto* label = new ElidedLabel(QString(), font);
      for (QWidget* control : std::initializer_list<QWidget*>{slider, edit, check, label}) {
        items->addWidget(control);
      }
      layout()->addWidget(row);
      bindValue(slider, [this, slider, i] { slider->setValue(values_.shown().levels[i]); });
      bindValue(edit, [this, edit, i] {
        if (edit->text() != values_.shown().texts[i]) edit->setText(values_.shown().texts[i]);
      });
      bindValue(check, [this, check, i] { check->setChecked(values_.shown().checks[i]); });
      bindValue(label, [this, label, i] { label->setText(values_.shown().labels[i]); });
    }
  }

 private:
  Values& values_;
  int key_ = 0;
};

struct Fixture {
  Fixture() {
    bench::ensureApplication();
    static const bool ownFile = [] {
      UserDefaults::useFile(QDir::tempPath() + "/lumatel-bench-modelview.conf");
      return true;
    }();
    (void)ownFile;
    view = std::make_unique<BoundControls>(values);
    view->resize(1200, 1600);
    view->show();
    settle();
  }
  ~Fixture() {
    view.reset();
    settle();
  }
  // Lays out what changed, deletes what was replaced and repaints what needs it, into the
  // window's backing store.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  Values values;
  std::unique_ptr<BoundControls> view;
};

void BM_ModelViewSyncOneValue(benchmark::State& state) {
  Fixture fixture;
  int slider = 0;
  for (auto _ : state) {
    Values::Set& set = fixture.values.sets[fixture.values.current];
    slider = (slider + 1) % kEach;
    set.levels[slider] = 100 - set.levels[slider];
    fixture.view->syncNow();
    Fixture::settle();
  }
  state.counters["rebuilds"] = fixture.view->rebuildCount();
}

void BM_ModelViewSyncAllValues(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    fixture.values.advance();
    fixture.view->syncNow();
    Fixture::settle();
  }
  state.counters["rebuilds"] = fixture.view->rebuildCount();
}

void BM_ModelViewNaiveRebuild(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    fixture.values.advance();
    fixture.view->forceRebuild();
    fixture.view->syncNow();
    Fixture::settle();
  }
  state.counters["rebuilds"] = fixture.view->rebuildCount();
}

BENCHMARK(BM_ModelViewSyncOneValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelViewSyncAllValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModelViewNaiveRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumatel
