// The content of every modal sheet: the sheet's view for a `Sheet` value, padded and themed.
// The window's presenter puts it in a dialog titled with the host's window title and asks it
// what a dismissal and Return run.
//
// For now each sheet is a stand-in: its id as title and a Cancel button that closes it.
#pragma once

#include <QWidget>
#include <functional>

#include "app/model/Sheet.h"

namespace lumatel {

class LumatelModel;

class SheetHost : public QWidget {
  Q_OBJECT

 public:
  SheetHost(LumatelModel& model, Sheet sheet, QWidget* parent = nullptr);

  const Sheet& sheet() const { return sheet_; }
  // Run when the sheet is dismissed otherwise than by its own buttons (Escape, the dialog's
  // close button). Empty: the presenter only clears the model's sheet.
  const std::function<void()>& cancelAction() const { return cancel_; }
  // Run by Return. Empty: Return does nothing.
  const std::function<void()>& confirmAction() const { return confirm_; }

 private:
  Sheet sheet_;
  std::function<void()> cancel_;
  std::function<void()> confirm_;
};

}  // namespace lumatel
