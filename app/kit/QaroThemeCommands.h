// The Theme menu of a window's menu bar: one checkable item per theme, the stored one checked.
#pragma once

class QMenu;
class QMenuBar;

namespace lumatel::QaroThemeCommands {

// Adds the "Theme" menu to `bar` and returns it. Its items are made again each time it opens
// (themes registered later show), and choosing one stores its id.
QMenu* addTo(QMenuBar* bar);

}  // namespace lumatel::QaroThemeCommands
