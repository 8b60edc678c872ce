// The content of the canvas well: the canvas host, always there, and over it, centred, the
// start screen while no picture is open.
#pragma once

#include <QPointer>

#include "app/kit/ModelView.h"
#include "app/window/EmptyState.h"

namespace lumatel {

class LumatelModel;

class CanvasStack : public ModelView {
  Q_OBJECT

 public:
  explicit CanvasStack(LumatelModel& model, QWidget* parent = nullptr);

  QWidget* canvasHost() const { return host_; }
  // None while a picture is open.
  EmptyState* emptyState() const { return empty_; }

 protected:
  QString structureKey() const override;
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  LumatelModel& model_;
  QWidget* host_;
  QPointer<EmptyState> empty_;
};

}  // namespace lumatel
