// The scroll area of the panels' lists: no frame, the content as wide as the view (it scrolls
// up and down only) and the panel's own background showing through.
#pragma once

class QScrollArea;
class QString;
class QWidget;

namespace lumatel {

QScrollArea* panelScrollArea(const QString& name, QWidget* content);

}  // namespace lumatel
