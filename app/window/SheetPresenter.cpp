/*
 * Keeps one dialog in step with the sheet the model holds. present() runs on sheetChanged and
 * opens, replaces or closes the dialog by comparing ids, while dismissed() handles the way back:
 * it runs the sheet's cancel action, empties the model and closes what is left. Emptying the model
 * can signal present() in the middle of dismissed(), so dialog_ and shownID_ are checked again
 * afterwards.
 */
#include "app/window/SheetPresenter.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/model/LumatelModel.h"
#include "app/panels/SheetHost.h"

namespace lumatel {
namespace {

// A dialog whose every rejection (Escape, the close button) is a dismissal the presenter
// handles, and whose Return runs the sheet's confirm action rather than a default button.
class SheetDialog : public QDialog {
 public:
  SheetDialog(QWidget* parent, std::function<void()> dismissed, std::function<void()> confirm)
      : QDialog(parent), dismissed_(std::move(dismissed)), confirm_(std::move(confirm)) {}

  void reject() override { dismissed_(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && event->modifiers() == Qt::NoModifier) {
      if (confirm_) confirm_();
      // Accepted even when confirm_ is empty, so a plain Return does not reach QDialog, which
      // would click a default button.
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  std::function<void()> dismissed_;
  std::function<void()> confirm_;
};

}  // namespace

SheetPresenter::Factory SheetPresenter::hostFactory() {
  return [](LumatelModel& model, const Sheet& sheet) {
    auto* host = new SheetHost(model, sheet);
    return Content{host, host->cancelAction(), host->confirmAction()};
  };
}

SheetPresenter::SheetPresenter(LumatelModel& model, QWidget* window, Factory factory)
    : QObject(window), model_(model), window_(window), factory_(std::move(factory)) {
  connect(&model_, &LumatelModel::sheetChanged, this, &SheetPresenter::present);
  QMetaObject::invokeMethod(this, &SheetPresenter::present, Qt::QueuedConnection);
}

void SheetPresenter::present() {
  const std::optional<Sheet>& sheet = model_.sheet();
  if (!sheet) {
    close();
    return;
  }
  const std::string id = sheet->id();
  if (dialog_ && id == shownID_) return;
  // Must come before the new content is stored, because close() clears shown_ and shownID_.
  close();
  shown_ = factory_(model_, *sheet);
  shownID_ = id;
  auto* dialog = new SheetDialog(
      window_, [this] { dismissed(); }, shown_.confirm);
  dialog->setObjectName("sheet");
  dialog->setWindowTitle(shown_.widget->windowTitle());
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(shown_.widget);
  dialog_ = dialog;
  dialog->open();
}

void SheetPresenter::dismissed() {
  if (!dialog_) return;
  const std::string id = shownID_;
  // Works on a copy: the cancel action may change the model's sheet and so lead to close(), which
  // empties shown_ while the action is still running.
  if (const std::function<void()> cancel = shown_.cancel) cancel();
  // However the sheet went, the model's sheet is none afterwards (unless the cancel action
  // opened another one).
  if (model_.sheet() && model_.sheet()->id() == id) model_.setSheet(std::nullopt);
  if (dialog_ && shownID_ == id) close();
}

void SheetPresenter::close() {
  if (!dialog_) return;
  QDialog* closing = dialog_;
  // Cleared before the callback and done(), so a dismissal or a second close() arriving during
  // them finds no dialog and returns at once.
  dialog_ = nullptr;
  shownID_.clear();
  shown_ = {};
  if (beforeClose) beforeClose(closing);
  closing->done(QDialog::Rejected);
  closing->deleteLater();
}

}  // namespace lumatel
