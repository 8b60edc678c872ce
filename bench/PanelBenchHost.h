// What the panel benchmarks share: a 6000 x 4000 picture open in a model whose canvas does
// nothing and whose document reads a fixed clock (so a drag folds into one step), a bare
// widget of the panel's size as the floor of any repaint, and a count of the paint events.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/model/LumatelModel.h"
#include "bench/BenchApplication.h"
#include "bench/BenchSupport.h"
#include "bench/IdleCanvasView.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel::bench {

// Counts the paint events delivered to any widget, so each benchmark shows it painted.
struct PaintCounter : QObject {
  long paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct PanelBenchHost {
  QTemporaryDir settings;
  PaintCounter painted;
  std::shared_ptr<LumatelDocument> document;
  std::unique_ptr<LumatelModel> model;
  std::shared_ptr<IdleCanvasView> canvas = std::make_shared<IdleCanvasView>();
  std::unique_ptr<QWidget> bare;
  LumatelDocument::Date time{};

  PanelBenchHost(std::vector<LumatelLayer> layers, std::optional<Uuid> active) {
    ensureApplication();
    // The benchmark never reads or writes the user's settings.
    UserDefaults::useFile(settings.filePath("Lumatel.conf"));
    document = std::make_shared<LumatelDocument>(kPhotoWidth, kPhotoHeight, 300, std::move(layers),
                                                 active);
    document->setClock([this] { return time; });
    document->resetHistory();
    model = std::make_unique<LumatelModel>(false);
    model->setCanvas(canvas);
    auto session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    model->setSessions({session});
    model->setCurrentID(session->id());
  }

  // Shows the panel and the bare widget at the size; the windows are exposed by the
  // platform's own events, once, before the paints are counted.
  void show(QWidget& panel, QSize size) {
    panel.resize(size);
    panel.show();
    bare = std::make_unique<QWidget>();
    bare->setAutoFillBackground(true);
    bare->resize(size);
    bare->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    settle();
    QCoreApplication::instance()->installEventFilter(&painted);
  }

  // Runs what the event loop would: the queued syncs, layouts, deletions and the repaint of
  // what changed into the window's backing store.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
  }
};

}  // namespace lumatel::bench
