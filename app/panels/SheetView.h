// The content of one modal sheet. Besides its own buttons, the dialog around it runs two of its
// actions: Return runs confirm() (after the focused field has taken what was typed), and a
// dismissal (Escape, the dialog's close button) runs dismiss(): the sheet's Cancel, or in a
// sheet without one its confirming button. So a dismissed sheet ends what it started, a live
// preview included, exactly as its own button would.
#pragma once

#include <QWidget>

namespace lumatel {

class SheetView : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  virtual void dismiss() = 0;
  // Nothing by default.
  virtual void confirm() {}
};

}  // namespace lumatel
