#include "app/kit/QaroHelp.h"

namespace lumatel::QaroHelp {

QList<QaroHelpTopic> topics;

std::function<void(const std::optional<QString>&)> opener;

void show(const std::optional<QString>& topic) {
  if (opener) opener(topic);
}

}  // namespace lumatel::QaroHelp
