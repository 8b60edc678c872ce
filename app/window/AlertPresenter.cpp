/*
 * Queues the model's alerts and shows them one box at a time. Each change of the model's alert
 * leads to take(), which adds a new alert to the queue and shows it if no box is up. Closing a box
 * leads to dismissed(), which drops the front alert and shows the next or clears the model's. The
 * front of the queue is thus the alert on screen for as long as a box is open.
 */
#include "app/window/AlertPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/model/LumatelModel.h"

namespace lumatel {

AlertPresenter::AlertPresenter(LumatelModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
  connect(&model_, &LumatelModel::alertChanged, this, &AlertPresenter::take);
  QMetaObject::invokeMethod(this, &AlertPresenter::take, Qt::QueuedConnection);
}

void AlertPresenter::take() {
  const std::optional<AlertInfo>& alert = model_.alert();
  if (!alert) return;
  // The same alert can arrive twice, from the queued first call and from the signal; its id keeps
  // it from being queued again.
  const bool known = std::any_of(pending_.begin(), pending_.end(),
                                 [&](const AlertInfo& waiting) { return waiting.id == alert->id; });
  if (known) return;
  pending_.push_back(*alert);
  if (!box_) showFirst();
}

// Needs a non-empty queue, as it reads the front without a check.
void AlertPresenter::showFirst() {
  const AlertInfo& alert = pending_.front();
  QWidget* modal = QApplication::activeModalWidget();
  auto* box = new QMessageBox(modal != nullptr ? modal : window_);
  box->setObjectName("alert");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->setWindowTitle(QString::fromStdString(alert.title));
  box->setText(QString::fromStdString(alert.title));
  box->setInformativeText(QString::fromStdString(alert.message));
  box->setStandardButtons(QMessageBox::Ok);
  box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  // The title reads as the heading above the message, and neither wraps into a narrow column.
  if (auto* heading = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setMinimumWidth(320);
  }
  if (auto* message = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    message->setMinimumWidth(320);
  }
  connect(box, &QMessageBox::finished, this, &AlertPresenter::dismissed);
  box_ = box;
  box->open();
}

void AlertPresenter::dismissed() {
  if (pending_.empty()) return;
  // Copied before pop_front() destroys the alert it belongs to.
  const Uuid shown = pending_.front().id;
  pending_.pop_front();
  // A box that deletes itself on close does so later, so the pointer is cleared by hand and not
  // left to QPointer.
  box_ = nullptr;
  if (!pending_.empty()) {
    showFirst();
  } else if (model_.alert() && model_.alert()->id == shown) {
    // Done only if the model still holds the alert just closed, so a different one is not wiped
    // out.
    model_.setAlert(std::nullopt);
  }
}

void AlertPresenter::rehome(QWidget* closing) {
  if (!box_ || (box_->parentWidget() != closing && !closing->isAncestorOf(box_))) return;
  // Changing the parent hides the box, hence the open() after it; passing its flags along keeps it
  // a window of its own.
  box_->setParent(window_, box_->windowFlags());
  box_->open();
}

}  // namespace lumatel
