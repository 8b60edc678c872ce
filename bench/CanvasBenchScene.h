// What the canvas benchmarks drive: a model on a settings file of its own, and a 1280 x 800
// canvas, shown on the offscreen platform, with one document open and fitted.
#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <utility>

#include "app/canvas/CanvasWidget.h"
#include "app/model/LumatelModel.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel::bench {

inline const QSize kCanvasSize(1280, 800);

struct CanvasScene {
  QTemporaryDir folder;
  std::unique_ptr<LumatelModel> model;
  std::unique_ptr<CanvasWidget> canvas = std::make_unique<CanvasWidget>();
  DocSessionPtr session;

  // The document comes with the history the benchmarks go back to after each run.
  explicit CanvasScene(std::shared_ptr<LumatelDocument> document) {
    UserDefaults::useFile(folder.filePath("Lumatel.conf"));
    model = std::make_unique<LumatelModel>(false);
    canvas->setModel(model.get());
    model->setCanvas(canvas->view());
    canvas->resize(kCanvasSize);
    session = std::make_shared<DocSession>(std::move(document), "Picture", std::nullopt);
    model->updateSessions([&](LumatelModel::Sessions& s) { s.push_back(session); });
    model->setCurrentID(session->id());
    canvas->show();
    QCoreApplication::processEvents();
    canvas->fit();
  }
  LumatelDocument& document() { return *session->doc(); }
};

}  // namespace lumatel::bench
