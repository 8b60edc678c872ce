// The help registry: the host's topics and the hook that opens the help.
#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "app/kit/QaroHelpTopic.h"

namespace lumatel::QaroHelp {

// The host's topics in display order; QaroKit::install replaces them.
extern QList<QaroHelpTopic> topics;

// Opens the help at a topic (none: the first one). Replaceable; the default opens the help
// window.
extern std::function<void(const std::optional<QString>& topic)> opener;

// Calls the current opener.
void show(const std::optional<QString>& topic = std::nullopt);

}  // namespace lumatel::QaroHelp
