/*
 * Lays out the snapshot and history lists of the current picture and fills them from a pool of row
 * widgets. The constructor builds the fixed parts and starts watching the model; structureKey sums
 * up how many rows are needed, rebuild grows the pool and hides the surplus, and syncValues writes
 * names and cursor places into the rows in use. The used counts set by rebuild bound what
 * syncValues, the row getters and the scrolling touch. Clicks go to the model or its document, not
 * to the rows.
 */
#include "app/panels/HistoryPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/Caption.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/LookText.h"
#include "app/model/LumatelModel.h"
#include "app/panels/HistoryRows.h"
#include "app/panels/PanelScrollArea.h"

namespace lumatel {

HistoryPanel::HistoryPanel(LumatelModel& model, QWidget* parent)
    : ModelView(parent), model_(model) {
  setObjectName("historyPanel");
  const double scale = buildScale();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(6, scale));

  empty_ = new LookText(QStringLiteral("Open a picture to see its history."),
                        qaFont(12, FontWeight::regular), &Look::dim);
  column->addWidget(empty_, 0, Qt::AlignLeft | Qt::AlignTop);

  body_ = new QWidget;
  auto* inside = new QVBoxLayout(body_);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(Kit::pixels(6, scale));
  auto* header = new QHBoxLayout;
  header->addWidget(new Caption(QStringLiteral("Snapshots")), 0, Qt::AlignVCenter);
  header->addStretch(1);
  take_ = new ChromeButton(QStringLiteral("Take Snapshot"), false, true);
  connect(take_, &QAbstractButton::clicked, this, [this] { model_.takeSnapshot(); });
  header->addWidget(take_, 0, Qt::AlignVCenter);
  inside->addLayout(header);
  snapshotsLayout_ = new QVBoxLayout;
  snapshotsLayout_->setContentsMargins(0, 0, 0, 0);
  snapshotsLayout_->setSpacing(Kit::pixels(6, scale));
  inside->addLayout(snapshotsLayout_);
  inside->addWidget(new Caption(QStringLiteral("History (click a step to go back to it)")));

  stepsHost_ = new QWidget;
  stepsLayout_ = new QVBoxLayout(stepsHost_);
  stepsLayout_->setContentsMargins(0, 0, 0, 0);
  stepsLayout_->setSpacing(Kit::pixels(2, scale));
  // Keeps a short list packed at the top; rebuild puts its rows in front of it.
  stepsLayout_->addStretch(1);
  list_ = panelScrollArea(QStringLiteral("historyList"), stepsHost_);
  inside->addWidget(list_, 1);
  column->addWidget(body_, 1);
  // Item 2 of the column, after the text and the body. rebuild sets its stretch by that number, so
  // an item added before it shifts the target.
  column->addStretch(0);

  watch(&model_, &LumatelModel::changed);
  // Last, since rebuild and syncValues use the widgets made above without checking them.
  syncNow();
}

// Five steps and two snapshots give "5 2". Cursor moves and new names leave the key as it is and
// are left to syncValues.
QString HistoryPanel::structureKey() const {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document) return QStringLiteral("none");
  return QStringLiteral("%1 %2").arg(document->history().size()).arg(document->snapshots().size());
}

// Never removes a row: with five rows made and three steps left, rows 3 and 4 are hidden, and they
// return without new widgets when steps are added. Without a picture both counts are 0 and every
// row is hidden.
void HistoryPanel::rebuild() {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  empty_->setVisible(!document);
  body_->setVisible(document != nullptr);
  // The layout's own stretch takes the room below the text when there is no picture.
  static_cast<QBoxLayout*>(layout())->setStretch(2, document ? 0 : 1);
  const std::size_t steps = document ? document->history().size() : 0;
  const std::size_t snapshots = document ? document->snapshots().size() : 0;

  while (steps_.size() < steps) {
    auto* row = new HistoryStepRow([this](int index) { model_.jumpHistory(index); }, stepsHost_);
    // The number of rows made so far is the index of the trailing stretch, so the new row lands
    // just before it.
    stepsLayout_->insertWidget(static_cast<int>(steps_.size()), row);
    steps_.push_back(row);
    ++rowsMade_;
  }
  while (snapshots_.size() < snapshots) {
    auto* row = new SnapshotRow([this](const Uuid& id) { model_.restoreSnapshot(id); },
                                [this](const Uuid& id) {
                                  // Not a model operation: the document drops it, and the
                                  // panels redraw through the tick.
                                  if (const auto shown = model_.doc()) shown->deleteSnapshot(id);
                                  // A rebuild only hides rows, so the row whose button is still
                                  // handling the click lives on.
                                  model_.incrementTick();
                                });
    snapshotsLayout_->addWidget(row);
    snapshots_.push_back(row);
    ++rowsMade_;
  }
  for (std::size_t i = 0; i < steps_.size(); ++i) steps_[i]->setVisible(i < steps);
  for (std::size_t i = 0; i < snapshots_.size(); ++i) snapshots_[i]->setVisible(i < snapshots);
  stepsUsed_ = steps;
  snapshotsUsed_ = snapshots;
}

void HistoryPanel::syncValues() {
  const std::shared_ptr<LumatelDocument> document = model_.doc();
  if (!document) return;
  const std::vector<LumatelDocument::HistoryItem>& history = document->history();
  const int cursor = document->cursor();
  // Also bounded by the history itself, in case it is shorter than at the last rebuild.
  for (std::size_t i = 0; i < stepsUsed_ && i < history.size(); ++i) {
    const int index = static_cast<int>(i);
    // With the cursor at 2 of four steps, 0 and 1 are before, 2 is current and 3 is after.
    const auto place = index < cursor    ? HistoryStepRow::Place::before
                       : index == cursor ? HistoryStepRow::Place::current
                                         : HistoryStepRow::Place::after;
    steps_[i]->show(index, QString::fromStdString(history[i].name), place);
  }
  const std::vector<LumatelDocument::HistoryItem>& snapshots = document->snapshots();
  for (std::size_t i = 0; i < snapshotsUsed_ && i < snapshots.size(); ++i) {
    snapshots_[i]->show(snapshots[i].id, QString::fromStdString(snapshots[i].name));
  }
}

std::vector<HistoryStepRow*> HistoryPanel::stepRows() const {
  return {steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(stepsUsed_)};
}

std::vector<SnapshotRow*> HistoryPanel::snapshotRows() const {
  return {snapshots_.begin(), snapshots_.begin() + static_cast<std::ptrdiff_t>(snapshotsUsed_)};
}

void HistoryPanel::showEvent(QShowEvent* event) {
  ModelView::showEvent(event);
  // After the layouts the showing started have run.
  scrollPending_ = true;
  // With the panel as context, the call is dropped if the panel is destroyed first.
  QTimer::singleShot(0, this, [this] { scrollToLastStep(); });
}

void HistoryPanel::scrollToLastStep() {
  if (!scrollPending_ || !isVisible()) return;
  // Cleared before the check for steps, so showing an empty history uses the scroll up and a later
  // step does not trigger it.
  scrollPending_ = false;
  if (stepsUsed_ == 0) return;
  // ensureWidgetVisible works from the row's geometry, which is out of date until the waiting
  // layout requests have been handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  stepsLayout_->activate();
  list_->ensureWidgetVisible(steps_[stepsUsed_ - 1], 0, 0);
}

}  // namespace lumatel
