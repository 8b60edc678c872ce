/*
 * Shows the help as a searchable list of topics beside the page of one topic. A new query or a
 * clicked row changes the stored state and runs refresh, which searches again, settles the current
 * topic and rebuilds the list, but rebuilds the page only when its topic id differs. List and page
 * are columns in scroll areas that work out their height from their width. Replaced widgets are
 * deleted later by the event loop, since a rebuild can start inside a signal from one of them.
 */
#include "app/kit/QaroHelpViewer.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/kit/KitDivider.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/QaLicCredit.h"
#include "app/kit/QaPanel.h"
#include "app/kit/QaSearchField.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroKit.h"

namespace lumatel {
namespace {

constexpr int kSidebarWidth = 260;

// One topic of the sidebar: its title, wrapped to the row's width, on the accent while it is
// the page's topic. The whole row takes clicks.
class HelpTopicRow : public QAbstractButton {
 public:
  HelpTopicRow(const QaroHelpTopic& topic, bool current, const QaKitTheme& theme)
      : id_(topic.id),
        current_(current),
        theme_(theme),
        font_(qaFont(13, current ? FontWeight::bold : FontWeight::medium)) {
    setText(topic.title);
    setAccessibleName(topic.title);
    setObjectName(topic.id);
    setFocusPolicy(Qt::TabFocus);
    // Fixed keeps a row from stretching downwards; its height still follows its width, because
    // layouts ask the hasHeightForWidth override.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  const QString& id() const { return id_; }
  bool isCurrent() const { return current_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // At a width of 236 the text gets 216 pixels, and a wrapped text 32 high makes a row of 46.
    // The lower limit of 1 keeps the rectangle valid for very narrow rows, and the height of
    // 100000 leaves room for any number of lines a title needs.
    const QRect wrapped = QFontMetrics(font_).boundingRect(
        QRect(0, 0, std::max(1, width - 2 * kAcross), 100000), Qt::TextWordWrap, text());
    return wrapped.height() + 2 * kDown;
  }
  QSize sizeHint() const override {
    const int width = kSidebarWidth - 24;  // the sidebar's width inside its padding
    return {width, heightForWidth(width)};
  }
  // The small least width lets a row shrink with its column, for example when the scroll bar takes
  // some of the space.
  QSize minimumSizeHint() const override { return {2 * kAcross + 1, heightForWidth(200)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRectF area(rect());
    if (current_) {
      fillShape(painter, KitShape::roundedRect(area, 10), withOpacity(theme_.accent, 0.8));
    }
    painter.setFont(font_);
    painter.setPen(current_ ? QColor(Qt::white) : theme_.text);
    // Font, insets and wrapping must match heightForWidth, or the title breaks into other lines
    // than the row has room for.
    painter.drawText(rect().adjusted(kAcross, kDown, -kAcross, -kDown),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
  }

 private:
  static constexpr int kAcross = 10;
  static constexpr int kDown = 7;

  QString id_;
  bool current_;
  QaKitTheme theme_;
  QFont font_;
};

// A word-wrapped text of the page that the user can select and copy.
QLabel* pageText(const QString& text, const QFont& font, const QColor& color,
                 const QaKitTheme& theme) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);  // a "<" in a body is a character, never mark-up
  label->setWordWrap(true);
  label->setFont(font);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  label->setCursor(Qt::IBeamCursor);
  QPalette palette = label->palette();
  // Both groups are set so that the text keeps its colours when the window is not the active one.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, color);
    palette.setColor(group, QPalette::Text, color);
    palette.setColor(group, QPalette::Highlight, withOpacity(theme.accent, 0.6));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  label->setPalette(palette);
  // Setting a policy clears the height-for-width flag that word wrapping set: keep it.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  label->setSizePolicy(policy);
  return label;
}

QWidget* bulletRow(const QString& text, const QaKitTheme& theme) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  const QFont textFont = qaFont(13.5);
  auto* body = pageText(text, textFont, theme.text, theme);
  auto* dot = new QLabel(QStringLiteral("•"));
  QPalette palette = dot->palette();
  palette.setColor(QPalette::WindowText, theme.accent);
  dot->setPalette(palette);
  // The two first lines share a baseline.
  const int drop = std::max(0, static_cast<int>(std::lround(QFontMetricsF(textFont).ascent() -
                                                            QFontMetricsF(dot->font()).ascent())));
  // Ascents of 13 and 11.4 differ by 1.6, which rounds to 2 pixels above the dot; when the dot's
  // font has the larger ascent the drop is 0.
  dot->setContentsMargins(0, drop, 0, 0);
  line->addWidget(dot, 0, Qt::AlignTop);
  line->addWidget(body, 1, Qt::AlignTop);
  return row;
}

// A column whose height follows its width: a scroll area resizes its widget to the viewport and
// asks only for the minimum size, never the height for the width, so wrapped text would be cut
// short. The column therefore sets its minimum height from its layout at every new width.
class WrappingColumn : public QWidget {
 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The page column has no layout when there is no topic to show.
    if (layout() == nullptr) return;
    // A layout in which nothing depends on the width answers -1, which becomes 0 here.
    const int needed = std::max(0, layout()->totalHeightForWidth(width()));
    // A new minimum height can resize the column again; at an unchanged width the same height
    // comes out and the chain ends.
    if (needed != minimumHeight()) setMinimumHeight(needed);
  }
};

QScrollArea* transparentScroll(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // This gives the content the viewport's width, from which WrappingColumn works out its height.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setAutoFillBackground(false);
  scroll->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turns it on: the panel shows through
  return scroll;
}

}  // namespace

QaroHelpViewer::QaroHelpViewer(std::optional<QString> initialTopic, QWidget* parent)
    : QWidget(parent), initial_(std::move(initialTopic)) {
  setMinimumSize(680, 440);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(14);

  auto* sideColumn = new QWidget;
  auto* side = new QVBoxLayout(sideColumn);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(10);
  // The field gets a getter and a setter, so the query lives in the viewer and a write from the
  // field passes through setQuery and its refresh.
  search_ = new QaSearchField(
      QStringLiteral("Search help"),
      {[this] { return query_; }, [this](const QString& query) { setQuery(query); }});
  side->addWidget(search_);
  rows_ = new WrappingColumn;
  rowColumn_ = new QVBoxLayout(rows_);
  rowColumn_->setContentsMargins(0, 0, 0, 0);
  rowColumn_->setSpacing(4);
  side->addWidget(transparentScroll(rows_), 1);
  sidebar_ = new QaPanel(sideColumn, 22, 12);
  // HelpTopicRow::sizeHint takes 24 off this width for the padding, so 260 gives a row a hint of
  // 236; the two numbers must change together.
  sidebar_->setFixedWidth(kSidebarWidth);
  row->addWidget(sidebar_);

  // This empty column is a placeholder that the first rebuildPage swaps out.
  pageScroll_ = transparentScroll(new WrappingColumn);
  row->addWidget(new QaPanel(pageScroll_, 22, 20), 1);
  // Must come last: it fills rowColumn_ and pageScroll_, which have to exist by now.
  refresh();
}

std::optional<QaroHelpTopic> QaroHelpViewer::currentTopic(const std::optional<QString>& selected,
                                                          const std::optional<QString>& initial,
                                                          const QList<QaroHelpTopic>& results,
                                                          const QList<QaroHelpTopic>& all) {
  std::optional<QString> wanted = selected ? selected : initial;
  // With nothing clicked and no opening topic, the page follows the search: each new query brings
  // up its first result.
  if (!wanted && !results.isEmpty()) wanted = results.front().id;
  if (wanted) {
    // The id is looked up among all topics, not the results, so the page stays put while a query
    // filters its row out. With "look" clicked and only "about" found, the page still shows "look"
    // and no row is highlighted.
    for (const QaroHelpTopic& topic : all) {
      if (topic.id == *wanted) return topic;
    }
  }
  if (!results.isEmpty()) return results.front();
  return std::nullopt;
}

void QaroHelpViewer::setQuery(const QString& query) {
  // Writing the same text again must not rebuild the rows.
  if (query == query_) return;
  query_ = query;
  refresh();
}

void QaroHelpViewer::choose(const QString& id) {
  // The choice outlasts later queries, since nothing here clears it, and it takes precedence over
  // the opening topic.
  selected_ = id;
  refresh();
}

void QaroHelpViewer::refresh() {
  const QList<QaroHelpTopic> results = QaroHelp::search(query_);
  const std::optional<QaroHelpTopic> current =
      currentTopic(selected_, initial_, results, QaroHelp::allTopics());
  const std::optional<QString> currentID =
      current ? std::optional<QString>(current->id) : std::nullopt;
  // The rows are rebuilt even if the page stays, because the results or the highlight may have
  // changed.
  rebuildRows(results, currentID);
  // Keeping the page of an unchanged topic preserves its scroll position and selected text while
  // the user types. pageBuilt_ covers the first call: with no topic both ids are empty and equal,
  // and page() would stay null.
  if (!pageBuilt_ || currentID != pageTopic_) rebuildPage(current);
}

void QaroHelpViewer::rebuildRows(const QList<QaroHelpTopic>& results,
                                 const std::optional<QString>& current) {
  // The clicked row may still be finishing its signal: rows go later.
  while (QLayoutItem* item = rowColumn_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Deletion waits for the event loop, so the old widget is hidden now to keep it from showing
      // among the new rows.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt hands over the layout item, which does not own its widget, so the two are released
    // separately; the stretch is an item without a widget.
    delete item;
  }
  const QaKitTheme theme = QaroKitHost::theme();
  for (const QaroHelpTopic& topic : results) {
    auto* button = new HelpTopicRow(topic, current && topic.id == *current, theme);
    // The id is captured by value because the results end with refresh.
    connect(button, &QAbstractButton::clicked, this, [this, id = topic.id] { choose(id); });
    rowColumn_->addWidget(button);
  }
  if (results.isEmpty()) {
    auto* nothing =
        pageText(QStringLiteral("Nothing found for \"") + query_ + QStringLiteral("\"."),
                 qaFont(12), theme.dim, theme);
    // nothingFoundText finds the label by this name.
    nothing->setObjectName(QStringLiteral("nothingFound"));
    nothing->setContentsMargins(8, 8, 8, 8);
    rowColumn_->addWidget(nothing);
  }
  // The stretch takes the spare height, which keeps the rows together at the top.
  rowColumn_->addStretch(1);
}

void QaroHelpViewer::rebuildPage(const std::optional<QaroHelpTopic>& topic) {
  pageBuilt_ = true;
  // Recorded for the comparison in refresh, so it must match what is built below.
  pageTopic_ = topic ? std::optional<QString>(topic->id) : std::nullopt;
  auto* column = new WrappingColumn;
  if (topic) {
    const QaKitTheme theme = QaroKitHost::theme();
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* title = pageText(topic->title, qaFont(22, FontWeight::heavy), theme.text, theme);
    title->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(title);
    for (const HelpBlock& block : blocks(topic->body)) {
      switch (block.kind) {
        case HelpBlock::Kind::heading: {
          auto* heading = pageText(block.text, qaFont(15, FontWeight::bold), theme.accent, theme);
          // These 6 pixels add to the layout's spacing of 10: a heading stands 16 below the
          // previous block and 10 above the next.
          heading->setContentsMargins(0, 6, 0, 0);
          layout->addWidget(heading);
          break;
        }
        case HelpBlock::Kind::bullet:
          layout->addWidget(bulletRow(block.text, theme));
          break;
        case HelpBlock::Kind::paragraph:
          layout->addWidget(pageText(block.text, qaFont(13.5), theme.text, theme));
          break;
      }
    }
    auto* divider = new QWidget;
    auto* around = new QVBoxLayout(divider);
    around->setContentsMargins(0, 6, 0, 6);
    around->addWidget(new KitDivider);
    layout->addWidget(divider);
    layout->addWidget(new QaLicCredit, 0, Qt::AlignLeft);
    layout->addStretch(1);
  }
  // setWidget deletes the widget it replaces at once, so the old page is taken out first and can
  // go later.
  QWidget* old = pageScroll_->takeWidget();
  pageScroll_->setWidget(column);
  // This setWidget call bypasses transparentScroll, so the fill has to be turned off again here.
  column->setAutoFillBackground(false);
  pageColumn_ = column;
  if (old != nullptr) old->deleteLater();
}

// Walks the layout rather than the child widgets, so replaced rows still awaiting deletion are
// left out. The cast also skips the nothing-found label and the stretch, whose null widget casts
// to null.
QStringList QaroHelpViewer::rowIDs() const {
  QStringList ids;
  for (int i = 0; i < rowColumn_->count(); ++i) {
    if (auto* row = dynamic_cast<HelpTopicRow*>(rowColumn_->itemAt(i)->widget())) ids << row->id();
  }
  return ids;
}

// Gives nothing when the page's topic is not among the results.
std::optional<QString> QaroHelpViewer::highlightedRow() const {
  for (int i = 0; i < rowColumn_->count(); ++i) {
    auto* row = dynamic_cast<HelpTopicRow*>(rowColumn_->itemAt(i)->widget());
    if (row != nullptr && row->isCurrent()) return row->id();
  }
  return std::nullopt;
}

// The pointer serves only until the next refresh, which replaces the rows.
QWidget* QaroHelpViewer::row(const QString& id) const {
  for (int i = 0; i < rowColumn_->count(); ++i) {
    auto* row = dynamic_cast<HelpTopicRow*>(rowColumn_->itemAt(i)->widget());
    if (row != nullptr && row->id() == id) return row;
  }
  return nullptr;
}

QString QaroHelpViewer::nothingFoundText() const {
  // isHidden looks at the label's own flag, so the text is also reported before the window is
  // shown.
  auto* label = rows_->findChild<QLabel*>(QStringLiteral("nothingFound"));
  return label != nullptr && !label->isHidden() ? label->text() : QString();
}

}  // namespace lumatel
