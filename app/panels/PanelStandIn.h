// The body the panels show until each is built: its caption at the top, empty room below.
#pragma once

#include <QString>

class QWidget;

namespace lumatel {

// A widget that takes all the room it is given, with `caption` at its top.
QWidget* panelStandIn(const QString& caption);

}  // namespace lumatel
