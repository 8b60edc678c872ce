/*
 * Supplies the help topics, searches them and opens the help. allTopics() joins the host's list
 * with the two built-in topics, and search() keeps those that contain every word of the query.
 * Query and topics go through the same folded(), which is why case and accents do not affect a
 * match. show() is independent of the search and only calls the replaceable opener.
 */
#include "app/kit/QaroHelp.h"

#include <QSet>
#include <algorithm>

#include "app/kit/QaroKit.h"
#include "app/kit/QaroMaker.h"

namespace lumatel::QaroHelp {
namespace {

bool hasTopic(const QList<QaroHelpTopic>& list, const QString& id) {
  return std::any_of(list.begin(), list.end(),
                     [&](const QaroHelpTopic& topic) { return topic.id == id; });
}

// Case folding and diacritics removal without a locale: decomposed, combining marks dropped,
// then folded ("Élan" and "elan" meet).
QString folded(const QString& text) {
  // Form D splits é into e and a combining accent, which the loop then drops. A letter without
  // such a decomposition, like ø, stays as it is.
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString kept;
  kept.reserve(decomposed.size());
  for (QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) kept.append(c);
  }
  return kept.toCaseFolded();
}

// The query's distinct words, lower-cased without a locale and folded, in order.
QStringList queryWords(const QString& query) {
  QStringList words;
  QSet<QString> seen;
  QString word;
  const QString lower = query.toLower();
  // Ends the word collected so far. Leading, trailing and repeated spaces leave an empty word,
  // which is skipped.
  auto finish = [&] {
    if (word.isEmpty()) return;
    // Duplicates are compared after folding, so "Élan elan Zoom" gives just "elan" and "zoom".
    const QString key = folded(word);
    if (!seen.contains(key)) {
      seen.insert(key);
      words << key;
    }
    word.clear();
  };
  for (QChar c : lower) {
    if (c.isSpace()) {
      finish();
    } else {
      word.append(c);
    }
  }
  // The last word has no space after it to end it.
  finish();
  return words;
}

}  // namespace

QList<QaroHelpTopic> topics;

QList<QaroHelpTopic> allTopics() {
  // Works on a copy, so the built-in topics never enter the host's list. A host topic with the id
  // "look" or "about" replaces the built-in one and keeps its own position.
  QList<QaroHelpTopic> all = topics;
  if (!hasTopic(all, QStringLiteral("look"))) all.append(lookTopic());
  if (!hasTopic(all, QStringLiteral("about"))) all.append(aboutTopic());
  return all;
}

QaroHelpTopic lookTopic() {
  return {
      QStringLiteral("look"),
      QStringLiteral("Themes and interface zoom"),
      QStringLiteral(
          "## Themes\n"
          "Choose a theme in the Theme menu: Cobalt Gunmetal, Candy Red Titanium, Rose Gold, "
          "Lavender Pearl, Midnight Black or Brushed Gray. The whole window takes the new "
          "colours at once, and the choice is kept for the next start. An application may "
          "add themes of its own; they are listed after these six.\n"
          "\n"
          "## Interface zoom\n"
          "Interface zoom makes the window's panels, buttons and text bigger or smaller, "
          "from 85 % to 200 %, without changing the zoom of the picture.\n"
          "• View ▸ Zoom In (Ctrl++ or Ctrl+=) and View ▸ Zoom Out (Ctrl+-) step by 15 %.\n"
          "• View ▸ Actual Size (100%) (Ctrl+0) goes back to 100 %.\n"
          "• View ▸ Zoom Level picks 85 %, 100 %, 115 %, 130 %, 150 %, 175 % or 200 % "
          "directly."),
      {"color", "colour", "theme", "zoom", "bigger", "smaller", "text size", "font size", "dark"}};
}

// Made anew at each call, so it carries the names the host and maker give at that moment.
QaroHelpTopic aboutTopic() {
  const QString maker = QaroMaker::name(), initialism = QaroMaker::initialism();
  return {QStringLiteral("about"),
          QStringLiteral("About ") + maker,
          QaroKitHost::appName() + QStringLiteral(" is made by ") + maker + u' ' + u'(' +
              initialism + QStringLiteral(").\n\nWebsite, updates and support: ") +
              QaroMaker::supportAddress(),
          {initialism.toLower(), "support", "contact", "website", maker.toLower(), "credits"}};
}

QList<QaroHelpTopic> search(const QString& query) {
  const QStringList words = queryWords(query);
  const QList<QaroHelpTopic> all = allTopics();
  // An empty query, or one of spaces only, lists every topic in its usual order.
  if (words.isEmpty()) return all;
  QList<QaroHelpTopic> inTitle, elsewhere;
  for (const QaroHelpTopic& topic : all) {
    // The line breaks keep the end of one part and the start of the next from forming a false
    // match, since query words contain no white space. Words also match inside longer ones: "zoo"
    // finds "zoom".
    const QString haystack =
        folded(topic.title + u'\n' + topic.body + u'\n' + topic.keywords.join(u' '));
    // A topic drops out at its first missing word.
    const bool matches = std::all_of(words.begin(), words.end(),
                                     [&](const QString& word) { return haystack.contains(word); });
    if (!matches) continue;
    // One word in the title is enough for the first group. For "theme dark" the look topic matches
    // "theme" in its title and "dark" only in its keywords, and is still listed among the title
    // matches.
    const QString title = folded(topic.title);
    const bool titled = std::any_of(words.begin(), words.end(),
                                    [&](const QString& word) { return title.contains(word); });
    (titled ? inTitle : elsewhere).append(topic);
  }
  // Within each group the topics keep the order of allTopics().
  return inTitle + elsewhere;
}

std::function<void(const std::optional<QString>&)> opener = showWindow;

// Without a topic the opener still runs and receives an empty optional; if the opener itself has
// been emptied, nothing happens.
void show(const std::optional<QString>& topic) {
  if (opener) opener(topic);
}

}  // namespace lumatel::QaroHelp
