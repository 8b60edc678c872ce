/*
 * Hands the keyboard back to the canvas after model changes, window activation and the end of text
 * editing. Model signals and an application-wide event filter both end in give(), which either
 * spares a text field in use or takes the keys regardless. The filter only watches and passes
 * events on.
 */
#include "app/window/CanvasFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/kit/ChromeFocus.h"
#include "app/model/LumatelModel.h"
#include "app/window/MainView.h"
#include "app/window/MainWindow.h"

namespace lumatel {
namespace {

bool isMultiLine(const QObject* editor) {
  return qobject_cast<const QTextEdit*>(editor) || qobject_cast<const QPlainTextEdit*>(editor);
}

// Return, Enter or Escape that ends the editing of the field.
bool endsEditing(const QKeyEvent& key, const QWidget& field) {
  if (key.key() == Qt::Key_Escape) return true;
  const bool isReturn = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  // Enter on the number pad carries KeypadModifier, so that one is ignored; with Shift or another
  // modifier, Return doesn't end the editing.
  return isReturn && !isMultiLine(&field) && (key.modifiers() & ~Qt::KeypadModifier) == 0;
}

}  // namespace

CanvasFocus::CanvasFocus(MainWindow& window, LumatelModel& model)
    : QObject(&window), window_(window), model_(model) {
  QApplication::instance()->installEventFilter(this);
  connect(&model_, &LumatelModel::currentChanged, this, [this] { give(false); });
  connect(&model_, &LumatelModel::sheetChanged, this, [this] {
    if (!model_.sheet()) give(true);
  });
  connect(&model_, &LumatelModel::alertChanged, this, [this] {
    if (!model_.alert()) give(true);
  });
}

void CanvasFocus::give(bool keepText) {
  if (keepText && Kit::isTextEntry(window_.focusWidget())) return;
  // Does nothing while the window has no main view.
  if (MainView* view = window_.mainView()) view->focusCanvas();
}

bool CanvasFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::WindowActivate) {
    give(true);
  } else if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
    // An application filter sees a key at each object it is sent to; matching the focus widget
    // picks one delivery and makes this cast valid.
    const auto* field = static_cast<QWidget*>(watched);
    if (field->window() == &window_ && Kit::isTextEntry(field) &&
        endsEditing(*static_cast<QKeyEvent*>(event), *field)) {
      // After the field has taken the key (and what was typed).
      QMetaObject::invokeMethod(
          this, [this] { give(false); }, Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lumatel
