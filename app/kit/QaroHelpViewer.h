// The help viewer: a sidebar with the search field above the matching topics, and the page of
// the current topic. The page's text can be selected and copied.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/kit/QaroHelpMarkup.h"
#include "app/kit/QaroHelpTopic.h"

class QScrollArea;
class QVBoxLayout;

namespace lumatel {

class QaSearchField;

class QaroHelpViewer : public QWidget {
  Q_OBJECT

 public:
  explicit QaroHelpViewer(std::optional<QString> initialTopic = std::nullopt,
                          QWidget* parent = nullptr);

  // The drawn blocks of a body.
  static std::vector<HelpBlock> blocks(const QString& body) { return helpBlocks(body); }

  // The page's topic: the one clicked last, else the one opened at, else the first result;
  // an id naming no topic gives the first result; no results and nothing wanted, none.
  static std::optional<QaroHelpTopic> currentTopic(const std::optional<QString>& selected,
                                                   const std::optional<QString>& initial,
                                                   const QList<QaroHelpTopic>& results,
                                                   const QList<QaroHelpTopic>& all);

  QString query() const { return query_; }
  std::optional<QString> selected() const { return selected_; }
  // The topic on the page now.
  std::optional<QString> pageTopic() const { return pageTopic_; }
  QaSearchField* searchField() const { return search_; }
  QWidget* sidebar() const { return sidebar_; }
  QWidget* page() const { return pageColumn_; }
  // The ids of the listed rows, in order.
  QStringList rowIDs() const;
  // The id of the row drawn as the page's topic.
  std::optional<QString> highlightedRow() const;
  // The row's button, for tests and accessibility; nullptr when not listed.
  QWidget* row(const QString& id) const;
  // The nothing-found text while shown.
  QString nothingFoundText() const;

 private:
  void setQuery(const QString& query);
  void choose(const QString& id);
  void refresh();
  void rebuildRows(const QList<QaroHelpTopic>& results, const std::optional<QString>& current);
  void rebuildPage(const std::optional<QaroHelpTopic>& topic);

  std::optional<QString> initial_;
  QString query_;
  std::optional<QString> selected_;
  std::optional<QString> pageTopic_;
  bool pageBuilt_ = false;
  QaSearchField* search_;
  QWidget* sidebar_;
  QWidget* rows_;
  QVBoxLayout* rowColumn_;
  QScrollArea* pageScroll_;
  QWidget* pageColumn_ = nullptr;
};

}  // namespace lumatel
