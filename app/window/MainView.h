// The whole content of the main window: the header on top, the status bar at the bottom and,
// between them, the tool palette, the options bar over the canvas well, and the right-hand
// column (colour strip, layers panel and the panel with the Properties, Adjust and History
// tabs); over everything, the busy capsule while the model works. It paints the window
// background behind it all.
//
// The choice of tab is the view's own: it starts at Properties for every new view and is
// never stored. Only the chosen tab's panel exists.
//
// The canvas has the keyboard when the view comes on screen and after another tab is chosen.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/kit/KitShadow.h"

namespace lumatel {

class BusyIndicator;
class CanvasStack;
class LumatelModel;
class LumatelWell;
class SegmentedControl;

class MainView : public QWidget, public KitSurface {
  Q_OBJECT

 public:
  // With `announcesTool`, the status line shows the current tool's hint when the view first
  // comes on screen; the window passes false to the views its kit makes again on theme and
  // zoom changes, so they keep the status line as it stands.
  explicit MainView(LumatelModel& model, bool announcesTool = true, QWidget* parent = nullptr);

  // 0 Properties, 1 Adjust, anything else History.
  int rightTab() const { return rightTab_; }
  void setRightTab(int tab);

  QWidget* header() const { return header_; }
  QWidget* toolPalette() const { return palette_; }
  QWidget* optionsBar() const { return options_; }
  LumatelWell* well() const { return well_; }
  CanvasStack* canvasStack() const { return stack_; }
  QWidget* rightColumn() const { return right_; }
  QWidget* colorStrip() const { return colors_; }
  QWidget* layersPanel() const { return layers_; }
  QWidget* tabPanel() const { return tabs_; }
  SegmentedControl* tabSwitch() const { return switch_; }
  QWidget* chosenPanel() const { return chosen_; }
  QWidget* statusBar() const { return status_; }
  BusyIndicator* busyIndicator() const { return busy_; }

  // The canvas takes the keyboard.
  void focusCanvas();

  // Syncs every model view inside now; offscreen renders call it before they capture.
  void syncNow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildWorkingRow();
  QWidget* buildTabPanel();
  void makeChosenPanel();

  LumatelModel& model_;
  bool announcesTool_;
  double scale_;
  int rightTab_ = 0;
  QWidget* header_ = nullptr;
  QWidget* palette_ = nullptr;
  QWidget* options_ = nullptr;
  LumatelWell* well_ = nullptr;
  CanvasStack* stack_ = nullptr;
  QWidget* right_ = nullptr;
  QWidget* colors_ = nullptr;
  QWidget* layers_ = nullptr;
  QWidget* tabs_ = nullptr;
  SegmentedControl* switch_ = nullptr;
  QWidget* chosenFrame_ = nullptr;
  QPointer<QWidget> chosen_;
  QWidget* status_ = nullptr;
  BusyIndicator* busy_ = nullptr;
};

}  // namespace lumatel
