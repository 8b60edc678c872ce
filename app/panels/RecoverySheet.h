// The autosaved copies of pictures that are not open, newest first, each with Open and Trash.
// The list is read again when the sheet is shown and after every Open and Trash; Close (and
// Return, and a dismissal) leaves the copies for the next launch.
#pragma once

#include <QShowEvent>
#include <vector>

#include "app/model/Recovery.h"
#include "app/panels/SheetView.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumatel {

class ChromeButton;
class LumatelModel;

class RecoverySheet : public SheetView {
  Q_OBJECT

 public:
  explicit RecoverySheet(LumatelModel& model, QWidget* parent = nullptr);

  // "1600 × 1000 · 3 layers · " and the date and time in the user's short formats.
  static QString detailsLine(const Recovery::Info& info);

  const std::vector<Recovery::Item>& items() const { return items_; }
  // The rows shown, in list order.
  const std::vector<QWidget*>& rows() const { return rows_; }
  QLabel* emptyNote() const { return empty_; }
  QScrollArea* scrollArea() const { return scroll_; }
  ChromeButton* closeButton() const { return close_; }

  // The open pictures' copies left out.
  void reload();
  void open(const Recovery::Item& item);
  void trash(const Recovery::Item& item);

  void dismiss() override { confirm(); }
  void confirm() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeRow(const Recovery::Item& item);

  LumatelModel& model_;
  std::vector<Recovery::Item> items_;
  std::vector<QWidget*> rows_;
  QLabel* empty_;
  QScrollArea* scroll_;
  QVBoxLayout* list_;
  ChromeButton* close_;
};

}  // namespace lumatel
