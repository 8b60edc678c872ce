// The Layers panel of the main window's right-hand column: for now its raised panel and
// caption only.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class LayersPanel : public QWidget {
  Q_OBJECT

 public:
  explicit LayersPanel(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
