/*
 * Lays out the fixed parts of the bar once and keeps the tabs in step with the model's open
 * pictures. A model change leads to a sync: structureKey() tells whether the list of pictures
 * differs, rebuild() then sorts out the tabs, and syncValues() sets their selection and text.
 * tabs_ finds a tab by session id, while the layout of row_ holds the order on screen; rebuild()
 * has to keep the same tabs in both.
 */
#include "app/window/HeaderBar.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/kit/BrushedGrain.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/Look.h"
#include "app/kit/MiniRound.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroPill.h"
#include "app/kit/ThemeDots.h"
#include "app/kit/ZoomControl.h"
#include "app/model/LumatelModel.h"
#include "app/window/DocTab.h"
#include "app/window/ProductTitle.h"

namespace lumatel {
namespace {

// The tab strip: no scroll bars, and the wheel scrolls it sideways.
class TabStrip : public QScrollArea {
 public:
  TabStrip() {
    setObjectName("tabStrip");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  // Asks for the full row of tabs, while the minimum width of 0 lets a narrow window squeeze the
  // strip until it scrolls.
  QSize sizeHint() const override {
    return {widget() ? widget()->sizeHint().width() : 0, height()};
  }
  QSize minimumSizeHint() const override { return {0, height()}; }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    // The larger of the two directions wins, so an ordinary upright wheel works too. One notch of
    // 120 moves the bar by 120 / 40 = 3 single steps, and a positive delta moves it back towards
    // the first tab.
    const int along = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - along * bar->singleStep() / 40);
    event->accept();
  }
};

// The header's upright divider: the standard separator line with the metal tint over it.
class Divider : public QWidget {
 public:
  explicit Divider(double scale) {
    // At least one pixel wide, so a small scale cannot make the line vanish.
    setFixedSize(std::max(1, Kit::pixels(1, scale)), Kit::pixels(34, scale));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.1f));
    painter.fillRect(rect(), (Look::current().metalMid * 0.4).color());
  }
};

}  // namespace

HeaderBar::HeaderBar(LumatelModel& model, QWidget* parent)
    : ModelView(parent), model_(model), strip_(new TabStrip), row_(new QWidget) {
  setObjectName("headerBar");
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  const double scale = buildScale();
  const auto pt = [scale](double points) { return Kit::pixels(points, scale); };
  auto* items = new QHBoxLayout(this);
  items->setContentsMargins(pt(14), pt(8), pt(14), pt(8));
  items->setSpacing(pt(12));
  items->addWidget(new LogoBadge(42), 0, Qt::AlignVCenter);

  auto* title = new QWidget;
  auto* lines = new QVBoxLayout(title);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(pt(2));
  lines->addWidget(new ProductTitle(21), 0, Qt::AlignLeft);
  lines->addWidget(new QaroPill, 0, Qt::AlignLeft);
  items->addWidget(title, 0, Qt::AlignVCenter);
  items->addWidget(new Divider(scale), 0, Qt::AlignVCenter);

  auto* tabs = new QHBoxLayout(row_);
  tabs->setContentsMargins(0, 0, 0, 0);
  tabs->setSpacing(pt(6));
  // The row keeps exactly the size its tabs ask for and grows with them, since the scroll area is
  // not told to resize it.
  tabs->setSizeConstraint(QLayout::SetFixedSize);
  row_->setAutoFillBackground(false);
  strip_->setWidget(row_);
  row_->setAutoFillBackground(false);  // setWidget turns it on: the bar shows through
  strip_->setFixedHeight(DocTab::tabHeight());
  items->addWidget(strip_, 1, Qt::AlignVCenter);
  // The flexible space of at least 8 points: a layout adds no spacing beside a spacer, so it
  // carries the row's 12 on one side itself.
  items->addSpacing(pt(8) + pt(12));

  items->addWidget(new ThemeDots, 0, Qt::AlignVCenter);
  items->addWidget(new ZoomControl, 0, Qt::AlignVCenter);
  help_ = new MiniRound({.symbol = "questionmark",
                         .help = QStringLiteral("Help (searchable)"),
                         .action = [] { QaroHelp::show(); }});
  items->addWidget(help_, 0, Qt::AlignVCenter);

  watch(&model_, &LumatelModel::changed);
  // Last, because the first sync fills the row and needs its layout in place.
  syncNow();
}

// Ids in order, each closed by a space, so opening, closing and reordering pictures all give a new
// key, while a new name or unsaved mark does not.
QString HeaderBar::structureKey() const {
  QString key;
  for (const DocSessionPtr& session : model_.sessions()) {
    key += QString::fromStdString(session->id().string()) + QLatin1Char(' ');
  }
  return key;
}

void HeaderBar::rebuild() {
  std::map<Uuid, DocTab*> previous;
  // The old tabs move aside and each one still needed is taken back out, so what is left at the
  // end belongs to closed pictures.
  previous.swap(tabs_);
  // Deleting a layout item leaves its widget alive, so the tabs stay children of row_ while they
  // are put back in order.
  QLayout* tabs = row_->layout();
  while (QLayoutItem* item = tabs->takeAt(0)) delete item;
  for (const DocSessionPtr& session : model_.sessions()) {
    DocTab* tab = nullptr;
    if (const auto reused = previous.find(session->id()); reused != previous.end()) {
      tab = reused->second;
      previous.erase(reused);
    } else {
      tab = new DocTab(model_, session);
    }
    tabs_[session->id()] = tab;
    tabs->addWidget(tab);
  }
  for (const auto& [id, gone] : previous) delete gone;
  // Forgotten so that the next syncValues() scrolls the current tab into view again, as its place
  // may have moved.
  shownCurrent_.reset();
}

void HeaderBar::syncValues() {
  const std::optional<Uuid>& current = model_.currentID();
  for (const auto& [id, tab] : tabs_) {
    tab->setSelected(current == id);
    tab->refresh();
  }
  if (current != shownCurrent_) {
    shownCurrent_ = current;
    // The current tab comes into view, as a new picture's tab at the end of a long row does.
    // Laid out first: a tab made by this sync has no place in the row yet.
    if (DocTab* shown = current ? tab(*current) : nullptr) {
      // The tab may be deleted before the queued call runs; the QPointer is then null and nothing
      // scrolls.
      QMetaObject::invokeMethod(
          strip_,
          [strip = strip_, tab = QPointer<DocTab>(shown)] {
            if (tab) strip->ensureWidgetVisible(tab, 0, 0);
          },
          Qt::QueuedConnection);
    }
  }
}

// Read from the layout, because tabs_ is sorted by id.
std::vector<DocTab*> HeaderBar::tabs() const {
  std::vector<DocTab*> ordered;
  QLayout* row = row_->layout();
  for (int i = 0; i < row->count(); ++i) {
    if (auto* tab = qobject_cast<DocTab*>(row->itemAt(i)->widget())) ordered.push_back(tab);
  }
  return ordered;
}

DocTab* HeaderBar::tab(const Uuid& id) const {
  const auto found = tabs_.find(id);
  return found == tabs_.end() ? nullptr : found->second;
}

void HeaderBar::paintEvent(QPaintEvent* event) {
  const Look look = Look::current();
  const double scale = buildScale();
  QPainter painter(this);
  const QRectF area(rect());
  painter.fillRect(area, topToBottom(area, gradientStops({{0, (look.raised * 0.95).color()},
                                                          {1, look.deep.color()}})));
  // The low opacity is for the grain alone; restore() brings back full strength for the edge line
  // and the shadows.
  painter.save();
  painter.setOpacity(0.04);
  BrushedGrain::paint(painter, area.size(), scale);
  painter.restore();
  const double edge = 1 * scale;
  const QRectF line(0, area.height() - edge, area.width(), edge);
  painter.fillRect(line, look.rim().over(line));
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
