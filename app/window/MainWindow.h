// The one main window: its content is the theme root (which carries the content's minimum
// size), then the interface-zoom host, then the main view; the kit makes the host and the view
// again at every theme and zoom change. The window itself presents the model's sheets and
// alerts, so they outlive those rebuilds. The window manager's frame and title bar stay.
//
// Closing the window is quitting: the close goes on only when the model has closed every
// changed picture, so a cancelled question keeps the window and its pictures. Local files
// dropped anywhere on the window but the canvas open as pictures. The canvas keeps the keys
// (CanvasFocus.h); File ▸ Open Recent follows Open….
#pragma once

#include <QMainWindow>

namespace lumatel {

class AlertPresenter;
class LumatelCommands;
class LumatelModel;
class MainView;
class QaZoomHost;
class QaroThemeRoot;
class SheetPresenter;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(LumatelModel& model, QWidget* parent = nullptr);

  QaroThemeRoot* themeRoot() const { return root_; }
  QaZoomHost* zoomHost() const;
  // The main view shown now.
  MainView* mainView() const;
  SheetPresenter& sheets() const { return *sheets_; }
  AlertPresenter& alerts() const { return *alerts_; }
  LumatelCommands& commands() const { return *commands_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildMenus();

  LumatelModel& model_;
  QaroThemeRoot* root_;
  SheetPresenter* sheets_;
  AlertPresenter* alerts_;
  LumatelCommands* commands_ = nullptr;
  bool viewMade_ = false;
};

}  // namespace lumatel
