// The application-menu items, placed where Linux desktop programs keep them: "About <app>"
// and the maker's web-site link, added to the menu the window gives (its Help menu).
#pragma once

class QMenu;

namespace lumatel::QaroAppMenuCommands {

void addTo(QMenu* menu);

}  // namespace lumatel::QaroAppMenuCommands

namespace lumatel::QaroAboutCommands {

// The same two items; the application does not install this group.
void addTo(QMenu* menu);

}  // namespace lumatel::QaroAboutCommands
