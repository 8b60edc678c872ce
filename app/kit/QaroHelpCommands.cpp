/*
 * Fills a Help menu from the application's name, the topic registry and the maker's credit, with
 * the help items going through the replaceable opener.
 */
#include "app/kit/QaroHelpCommands.h"

#include <QDesktopServices>
#include <QMenu>

#include "app/kit/Look.h"
#include "app/kit/MenuText.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroKit.h"

namespace lumatel::QaroHelpCommands {
namespace {

void open(const std::optional<QString>& topic) {
  // Calling an empty std::function throws, so with no opener set the items do nothing.
  if (QaroHelp::opener) QaroHelp::opener(topic);
}

}  // namespace

void addTo(QMenu* help) {
  QAction* main =
      help->addAction(menuText(qaPlain(QaroKitHost::appName() + QStringLiteral(" Help"))),
                      [] { open(std::nullopt); });
  main->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1)});
  help->addSeparator();
  for (const QaroHelpTopic& topic : QaroHelp::allTopics()) {
    // The id is copied because the list being looped over is a temporary.
    help->addAction(menuText(topic.title), [id = topic.id] { open(id); });
  }
  help->addSeparator();
  help->addAction(menuText(QaroKitHost::creditName() + QStringLiteral(" Website")),
                  [] { QDesktopServices::openUrl(QaroKitHost::creditURL()); });
}

}  // namespace lumatel::QaroHelpCommands
