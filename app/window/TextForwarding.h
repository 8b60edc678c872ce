// Edit commands that a focused text widget takes before the picture does. While the user types
// in a field of a panel or a sheet, Undo, Cut, Copy, Paste and Select All edit that field's
// text; only when no text widget has the focus do they reach the model.
#pragma once

#include <QObject>

class QWidget;

namespace lumatel {

enum class TextAction { cut, copy, paste, undo, redo, selectAll };

// The text widget that has the keyboard focus: a QLineEdit, QTextEdit or QPlainTextEdit, or
// the line edit inside a focused spin box or editable combo box; null when there is none.
QWidget* focusedTextWidget();

// Runs the action's own slot on the focused text widget and answers true; false when no text
// widget has the focus.
bool forwardToText(TextAction action);

// Alt, Ctrl and Shift with Backspace are the Fill and Smart Fill shortcuts, and also a text
// field's delete keys. While a text widget has the focus, this filter claims them for it, so
// they edit the text and never reach the menus. Installed once on the application.
class TextKeyClaim : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace lumatel
