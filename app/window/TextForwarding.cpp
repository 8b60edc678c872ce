/*
 * Decides whether an edit command or a delete key belongs to a text widget, and delivers it there.
 * asTextWidget() is the one test behind both paths: forwardToText() applies it to the focus widget
 * when a command runs, and TextKeyClaim applies it to the receiver of a key before shortcuts are
 * matched.
 */
#include "app/window/TextForwarding.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lumatel {
namespace {

QWidget* asTextWidget(QWidget* widget) {
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
      qobject_cast<QPlainTextEdit*>(widget)) {
    return widget;
  }
  // Null for a combo box that is not editable, which then counts as no text widget.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
  // The spin box's own line edit is not public; it is its one direct QLineEdit child.
  if (qobject_cast<QAbstractSpinBox*>(widget)) {
    return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  }
  return nullptr;
}

// A template because the three editor classes offer these slots under the same names but share no
// base that declares them.
template <class Editor>
void run(Editor* editor, TextAction action) {
  switch (action) {
    case TextAction::cut:
      editor->cut();
      break;
    case TextAction::copy:
      editor->copy();
      break;
    case TextAction::paste:
      editor->paste();
      break;
    case TextAction::undo:
      editor->undo();
      break;
    case TextAction::redo:
      editor->redo();
      break;
    case TextAction::selectAll:
      editor->selectAll();
      break;
  }
}

bool isSharedDeleteKey(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Backspace) return false;
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  // An exact comparison: Backspace alone, or with two of these such as Ctrl+Shift, is not claimed.
  return mods == Qt::AltModifier || mods == Qt::ControlModifier || mods == Qt::ShiftModifier;
}

}  // namespace

QWidget* focusedTextWidget() { return asTextWidget(QApplication::focusWidget()); }

bool forwardToText(TextAction action) {
  QWidget* text = focusedTextWidget();
  if (auto* line = qobject_cast<QLineEdit*>(text)) {
    run(line, action);
  } else if (auto* rich = qobject_cast<QTextEdit*>(text)) {
    run(rich, action);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(text)) {
    run(plain, action);
  } else {
    return false;
  }
  return true;
}

bool TextKeyClaim::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested first, as the cast to QKeyEvent is valid only for a key event.
  if (event->type() == QEvent::ShortcutOverride &&
      isSharedDeleteKey(*static_cast<QKeyEvent*>(event)) && watched->isWidgetType() &&
      asTextWidget(static_cast<QWidget*>(watched)) != nullptr) {
    // Accepting the override sends the key to the text widget as a key press instead.
    event->accept();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lumatel
