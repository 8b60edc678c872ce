/*
 * Narrows the focus policy of standard controls to Tab alone, or to none if they did not take Tab
 * before. Text entries, item views and widgets of no listed kind are left untouched.
 */
#include "app/kit/ChromeFocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace lumatel::Kit {

bool isTextEntry(const QWidget* widget) {
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget);
}

void applyChromeFocus(QWidget* widget) {
  // This must come before the control test, since text editors and item views are scroll areas
  // too, and an editable combo box is still a combo box.
  if (isTextEntry(widget) || qobject_cast<QAbstractItemView*>(widget)) return;
  const bool control = qobject_cast<QAbstractButton*>(widget) ||
                       qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QComboBox*>(widget) ||
                       qobject_cast<QTabBar*>(widget) || qobject_cast<QAbstractScrollArea*>(widget);
  if (!control) return;
  const Qt::FocusPolicy tabOnly = widget->focusPolicy() & Qt::TabFocus ? Qt::TabFocus : Qt::NoFocus;
  if (widget->focusPolicy() != tabOnly) widget->setFocusPolicy(tabOnly);
}

}  // namespace lumatel::Kit
