// The help window: made at the first opening and kept for the life of the process, its frame
// remembered in the settings store under the help's frame key.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "app/kit/QaroHelp.h"
#include "app/kit/QaroHelpViewer.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemeRoot.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel::QaroHelp {
namespace {

class HelpWindow : public QWidget {
 public:
  HelpWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);  // closing only hides it
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(860, 600);
    // A saved frame that fits no screen is brought onto one by Qt; a damaged one is ignored.
    const std::optional<QByteArray> saved = UserDefaults::standard().data(frameKey);
    if (!saved || !restoreGeometry(*saved)) {
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(860, 600),
                                        screen->availableGeometry()));
      }
    }
    remembering_ = true;
  }

  void setContent(QWidget* content) {
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
      if (QWidget* old = item->widget()) {
        old->hide();
        old->deleteLater();
      }
      delete item;
    }
    column->addWidget(content);
  }

 protected:
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    remember();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    remember();
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    remember();
  }

 private:
  void remember() {
    if (remembering_) UserDefaults::standard().setData(frameKey, saveGeometry());
  }

  bool remembering_ = false;
};

QPointer<HelpWindow>& theWindow() {
  static QPointer<HelpWindow> window;
  return window;
}

}  // namespace

QWidget* window() { return theWindow(); }

void showWindow(const std::optional<QString>& topic) {
  QPointer<HelpWindow>& window = theWindow();
  if (!window) window = new HelpWindow;
  window->setWindowTitle(QaroKitHost::appName() + QStringLiteral(" Help"));
  window->setContent(new QaroThemeRoot([topic] { return new QaroHelpViewer(topic); }));
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace lumatel::QaroHelp
