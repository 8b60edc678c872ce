// The Help menu's items: the help itself (Ctrl+? and F1), one item per topic, and the maker's
// web site.
#pragma once

class QMenu;

namespace lumatel::QaroHelpCommands {

void addTo(QMenu* help);

}  // namespace lumatel::QaroHelpCommands
