// The application's own help topics, handed to the kit at start-up.
#pragma once

#include <QList>

#include "app/kit/QaroHelpTopic.h"

namespace lumatel::LumatelHelp {

// The 17 topics in display order, built once.
const QList<QaroHelpTopic>& topics();

}  // namespace lumatel::LumatelHelp
