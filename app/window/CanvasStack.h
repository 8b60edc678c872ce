// The content of the canvas well: the canvas host, always there, and, while no picture is
// open, the start screen, which the host shows centred over the canvas as its own child (so
// files dropped on the start screen reach the canvas).
#pragma once

#include <QPointer>

#include "app/kit/ModelView.h"
#include "app/window/EmptyState.h"

namespace lumatel {

class CanvasHost;
class LumatelModel;

class CanvasStack : public ModelView {
  Q_OBJECT

 public:
  explicit CanvasStack(LumatelModel& model, QWidget* parent = nullptr);

  CanvasHost* canvasHost() const { return host_; }
  // None while a picture is open.
  EmptyState* emptyState() const;

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  LumatelModel& model_;
  CanvasHost* host_;
};

}  // namespace lumatel
