// Opens the help at a page through the kit host's help hook.
#pragma once

#include <QString>

namespace lumatel::QaHelpWindow {

void show(const QString& page);

}  // namespace lumatel::QaHelpWindow
