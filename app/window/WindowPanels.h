// The window's side of the model's panels: Qt's own file dialog (not the desktop's, so it looks
// and behaves the same everywhere and in tests) for opening and saving, titled with the
// model's message, and our own question before a changed picture closes.
#pragma once

#include <QDialog>
#include <QPointer>

#include "app/model/Panels.h"

class QPushButton;

namespace lumatel {

// "Save changes to …?" with Save (the default, on Return), Cancel (also Escape and the close
// button) and Don't Save, in that order.
class CloseQuestion : public QDialog {
  Q_OBJECT

 public:
  CloseQuestion(const QString& message, const QString& informativeText, QWidget* parent);

  CloseAnswer answer() const { return answer_; }
  QPushButton* button(CloseAnswer answer) const;

 private:
  CloseAnswer answer_ = CloseAnswer::cancel;
  QPushButton* buttons_[3] = {};
};

class WindowPanels : public Panels {
 public:
  explicit WindowPanels(QWidget* window) : window_(window) {}

  std::vector<std::filesystem::path> openPanel(const OpenPanelRequest& request) override;
  std::optional<std::filesystem::path> savePanel(const SavePanelRequest& request) override;
  CloseAnswer askBeforeClosing(const std::string& message,
                               const std::string& informativeText) override;

  // The name filters a panel offers for the types: all of them together first when there are
  // several, then each type.
  static QStringList nameFilters(const std::vector<FileType>& types);

 private:
  QPointer<QWidget> window_;
};

}  // namespace lumatel
