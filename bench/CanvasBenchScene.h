// What the canvas benchmarks drive: a model on a settings file of its own, and a 1280 x 800
// canvas, shown on the offscreen platform, with one document open and fitted.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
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

  // One turn of the event loop: the queued flush or preview, then the paint it asked for.
  void turn() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
  // A mouse press, move or release with the left button, at a logical pixel of the widget.
  void sendMouse(QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &event);
  }
  // The logical pixel of the widget at a view point (view points run upward from the bottom).
  QPointF widgetPoint(PointF view) const {
    const double k = canvas->interfaceScale();
    return {view.x * k, canvas->height() - view.y * k};
  }
};

}  // namespace lumatel::bench
