/*
 * Offers the pending autosaved copies for opening or discarding. The constructor lays out a fixed
 * frame, and reload() fills it with one row for each item Recovery reports. A row's buttons call
 * open() or trash(), which act on one item and then run reload() again, so the list follows what
 * Recovery reports and is not edited in place. items_ and rows_ are filled together and share
 * their indices.
 */
#include "app/panels/RecoverySheet.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/CountText.h"
#include "app/kit/KitScale.h"
#include "app/model/LumatelModel.h"
#include "app/panels/LabeledNumber.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"
#include "platform/graphics/QtInterop.h"

namespace lumatel {

// Width and height go through QString::number, so 1600 stays "1600" with no group separator, while
// the date follows the locale. The time is cut to whole seconds on the way to QDateTime.
QString RecoverySheet::detailsLine(const Recovery::Info& info) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(info.date.time_since_epoch()).count();
  const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds);
  const QLocale locale = numberLocale();
  return QStringLiteral("%1 \u00d7 %2 \u00b7 %3 \u00b7 %4")
      .arg(QString::number(info.width), QString::number(info.height),
           counted(info.layers, QStringLiteral("layer"), QStringLiteral("layers")),
           locale.toString(date, QLocale::ShortFormat));
}

RecoverySheet::RecoverySheet(LumatelModel& model, QWidget* parent)
    : SheetView(parent), model_(model) {
  setObjectName("recoverySheet");
  const double scale = Kit::scale();
  QVBoxLayout* column = sheetColumn(this, 520);
  column->addWidget(new SheetTitle(QStringLiteral("Recover Autosaved Work"), "lifepreserver"));
  column->addWidget(sheetNote(QStringLiteral("Lumatel found work that wasn't saved (for example "
                                             "after a crash or power cut). Open it to keep it, or "
                                             "move it to the Trash."),
                              11.5, FontWeight::regular, &Look::dim));
  empty_ = sheetNote(QStringLiteral("Nothing to recover."), 12, FontWeight::regular, &Look::text);
  column->addWidget(empty_);
  auto* content = new QWidget;
  list_ = new QVBoxLayout(content);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(Kit::pixels(8, scale));
  // The stretch stays behind the rows, which are inserted before it, and holds a short list at the
  // top.
  list_->addStretch(1);
  scroll_ = new QScrollArea;
  scroll_->setObjectName("recoveryList");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setFixedHeight(Kit::pixels(220, scale));
  scroll_->setWidget(content);
  column->addWidget(scroll_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  close_ = addSheetButton(buttons, QStringLiteral("Close"), true, [this] { confirm(); });
  column->addLayout(buttons);
}

void RecoverySheet::showEvent(QShowEvent* event) {
  SheetView::showEvent(event);
  // A spontaneous event comes from the window system, as when a minimized window returns; only a
  // show made by the program reads the list again.
  if (!event->spontaneous()) reload();
}

void RecoverySheet::reload() {
  Recovery::IDs open;
  for (const auto& session : model_.sessions()) open.insert(session->id());
  items_ = Recovery::pending(open);
  // reload() can run inside the click of a button in one of these rows, so they are deleted later,
  // from the event loop; deleting them here would destroy the button while it is still emitting.
  // Hiding takes them out of view at once.
  for (QWidget* row : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  for (const Recovery::Item& item : items_) {
    QWidget* row = makeRow(item);
    // The number of new rows so far is the insertion index. Old rows may still be in the layout:
    // with two of them, new rows go in at 0 and 1 and push the old ones and the stretch down.
    list_->insertWidget(static_cast<int>(rows_.size()), row);
    rows_.push_back(row);
  }
  empty_->setVisible(items_.empty());
}

QWidget* RecoverySheet::makeRow(const Recovery::Item& item) {
  const double scale = Kit::scale();
  auto* row = new QWidget;
  row->setObjectName(QString::fromStdString(item.id.string()));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Kit::pixels(10, scale));
  if (const std::optional<Image> thumbnail = item.thumbnail()) {
    const QSize frame(Kit::pixels(64, scale), Kit::pixels(48, scale));
    auto* picture = new QLabel;
    picture->setObjectName("thumbnail");
    picture->setFixedSize(frame);
    picture->setAlignment(Qt::AlignCenter);
    // The proportions are kept: in a frame of 64 by 48, a 1600 by 1000 thumbnail becomes 64 by 40
    // and is centred, with 4 left above and below.
    picture->setPixmap(QPixmap::fromImage(
        toQImage(*thumbnail).scaled(frame, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    line->addWidget(picture);
  }
  auto* texts = new QVBoxLayout;
  QLabel* name =
      sheetNote(QString::fromStdString(item.info.name), 12.5, FontWeight::bold, &Look::text);
  name->setObjectName("name");
  QLabel* details = sheetNote(detailsLine(item.info), 10.5, FontWeight::regular, &Look::dim);
  details->setObjectName("details");
  texts->addWidget(name);
  texts->addWidget(details);
  line->addLayout(texts, 1);
  // The item is copied: the list it came from is replaced by the action.
  addSheetButton(
      line, QStringLiteral("Open"), true, [this, item] { open(item); }, true)
      ->setObjectName("open");
  addSheetButton(
      line, QStringLiteral("Trash"), false, [this, item] { trash(item); }, true)
      ->setObjectName("trash");
  return row;
}

void RecoverySheet::open(const Recovery::Item& item) {
  try {
    model_.add(Recovery::restore(item));
  } catch (const std::exception&) {
    // A copy that cannot be read stays listed; there is nothing more to say about it here.
  }
  // Runs after success and failure alike, so the rows match the current sessions and copies either
  // way.
  reload();
}

void RecoverySheet::trash(const Recovery::Item& item) {
  Recovery::discard(item.id, true);
  reload();
}

void RecoverySheet::confirm() { model_.setSheet(std::nullopt); }

}  // namespace lumatel
