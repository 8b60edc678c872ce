// The History tab of the main window's right-hand panel (the history steps and snapshots): for now
// its caption only.
#pragma once

#include <QWidget>

namespace lumatel {

class LumatelModel;

class HistoryPanel : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryPanel(LumatelModel& model, QWidget* parent = nullptr);
};

}  // namespace lumatel
