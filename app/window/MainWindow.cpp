#include "app/window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>

#include "app/kit/QaZoomCommands.h"
#include "app/kit/QaZoomHost.h"
#include "app/kit/QaroAppMenuCommands.h"
#include "app/kit/QaroHelpCommands.h"
#include "app/kit/QaroThemeCommands.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/model/LumatelModel.h"
#include "app/window/AlertPresenter.h"
#include "app/window/CanvasFocus.h"
#include "app/window/LumatelAppDelegate.h"
#include "app/window/LumatelCommands.h"
#include "app/window/MainView.h"
#include "app/window/RecentMenu.h"
#include "app/window/SheetPresenter.h"
#include "app/window/TextForwarding.h"
#include "app/window/WindowScene.h"

namespace lumatel {

MainWindow::MainWindow(LumatelModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
  setObjectName(WindowScene::kIdentifier);
  setWindowTitle(WindowScene::kTitle);
  root_ = new QaroThemeRoot([this] {
    return new QaZoomHost(
        [this] {
          // Only the first view shows the tool's hint; later ones are the kit's rebuilds.
          const bool first = !viewMade_;
          viewMade_ = true;
          return new MainView(model_, first);
        },
        QSizeF(WindowScene::kMinimumLayoutSize));
  });
  root_->setMinimumSize(WindowScene::kMinimumContentSize);
  setCentralWidget(root_);
  setAcceptDrops(true);
  QApplication::instance()->installEventFilter(new TextKeyClaim(this));
  buildMenus();
  // The default size is the content's; the menu bar comes on top of it.
  resize(WindowScene::kDefaultSize + QSize(0, menuBar()->sizeHint().height()));

  sheets_ = new SheetPresenter(model_, this);
  alerts_ = new AlertPresenter(model_, this);
  sheets_->beforeClose = [this](QWidget* closing) { alerts_->rehome(closing); };
  new CanvasFocus(*this, model_);
}

QaZoomHost* MainWindow::zoomHost() const { return qobject_cast<QaZoomHost*>(root_->content()); }

MainView* MainWindow::mainView() const {
  const QaZoomHost* host = zoomHost();
  return host != nullptr ? qobject_cast<MainView*>(host->content()) : nullptr;
}

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  commands_ = new LumatelCommands(
      model_, [this] { close(); }, this);
  commands_->addTo(bar);
  RecentMenu::addAfterOpen(commands_->menu(QStringLiteral("File")), model_);
  // The canvas zoom group and its divider, then the interface zoom.
  QaZoomCommands::addTo(commands_->menu(QStringLiteral("View")));
  QaroThemeCommands::addTo(bar);
  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  // The help items end with a divider and the maker's web site, as the About items do: the
  // About items take the site's place, so it shows once, at the end.
  QaroHelpCommands::addTo(help);
  help->removeAction(help->actions().last());
  QaroAppMenuCommands::addTo(help);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (LumatelAppDelegate::shouldQuit()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!LumatelAppDelegate::localFiles(event->mimeData()->urls()).empty()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!LumatelAppDelegate::localFiles(event->mimeData()->urls()).empty()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::filesystem::path> files =
      LumatelAppDelegate::localFiles(event->mimeData()->urls());
  if (files.empty()) return;
  event->acceptProposedAction();
  LumatelAppDelegate::openFiles(std::move(files));
}

}  // namespace lumatel
