// One topic of the built-in help: an id, a title, a body in the help's line mark-up, and
// search words that are never shown.
#pragma once

#include <QString>
#include <QStringList>

namespace lumatel {

struct QaroHelpTopic {
  QString id;
  QString title;
  QString body;
  QStringList keywords;

  friend bool operator==(const QaroHelpTopic&, const QaroHelpTopic&) = default;
};

}  // namespace lumatel
