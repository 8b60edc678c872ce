// The content of every modal sheet: the sheet's view for a `Sheet` value, made afresh (so every
// opening starts from its initial state), padded by 18 points and themed. The window's
// presenter puts it in a dialog titled with the host's window title; Return runs the host's
// confirm action and a dismissal (Escape, the dialog's close button) its cancel action, which
// reach the view shown at that moment.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/model/Sheet.h"
#include "app/panels/SheetView.h"

namespace lumatel {

class LumatelModel;
class QaroThemeRoot;

class SheetHost : public QWidget {
  Q_OBJECT

 public:
  SheetHost(LumatelModel& model, Sheet sheet, QWidget* parent = nullptr);

  // The view of a sheet, unpadded and outside any theme root.
  static SheetView* makeView(LumatelModel& model, const Sheet& sheet);

  const Sheet& sheet() const { return sheet_; }
  // The view shown now (the theme root makes it again when the theme changes).
  SheetView* view() const { return view_; }
  // The view's dismissal and its Return; each does nothing once the host is gone.
  const std::function<void()>& cancelAction() const { return cancel_; }
  const std::function<void()>& confirmAction() const { return confirm_; }

 private:
  Sheet sheet_;
  QaroThemeRoot* root_;
  QPointer<SheetView> view_;
  std::function<void()> cancel_;
  std::function<void()> confirm_;
};

}  // namespace lumatel
