// The help registry: the host's topics, the kit's two topics, the search, and the hook that
// opens the help window.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app/kit/QaroHelpTopic.h"

class QWidget;

namespace lumatel::QaroHelp {

// The host's topics in display order; QaroKit::install replaces them.
extern QList<QaroHelpTopic> topics;

// The host's topics, then the kit's "look" topic unless the host has one with that id, then
// its "about" topic likewise; built on every read.
QList<QaroHelpTopic> allTopics();
// Themes and interface zoom.
QaroHelpTopic lookTopic();
// Who makes the application, built from the current application name.
QaroHelpTopic aboutTopic();

// The topics holding every word of the query (case and diacritics ignored, a word may match
// inside a longer one; ids are not searched), those with a word in their title first, each
// group in display order. An empty query (or one of spaces and line breaks) gives allTopics().
QList<QaroHelpTopic> search(const QString& query);

// Opens the help at a topic (none: the first one). Replaceable; the default is showWindow.
extern std::function<void(const std::optional<QString>& topic)> opener;
// Calls the current opener.
void show(const std::optional<QString>& topic = std::nullopt);

// The default opener: the one help window, made at the first opening, with a fresh viewer at
// `topic` each time.
void showWindow(const std::optional<QString>& topic);
// The help window once opened; nullptr before.
QWidget* window();
// The settings key of the window's saved frame.
inline const QString frameKey = QStringLiteral("QaroHelpWindow");

}  // namespace lumatel::QaroHelp
