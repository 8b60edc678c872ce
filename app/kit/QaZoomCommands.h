// The interface-zoom items of the menu the window gives (its View menu): Zoom In, Zoom Out,
// Actual Size and the Zoom Level submenu, then a separator.
#pragma once

class QMenu;

namespace lumatel::QaZoomCommands {

void addTo(QMenu* menu);

}  // namespace lumatel::QaZoomCommands
