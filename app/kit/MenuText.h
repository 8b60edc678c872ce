// Menu and button texts built from names (themes, fonts, blend modes, adjustments, files...).
#pragma once

#include <QString>

namespace lumatel {

// The name as a menu item's or a button's text that shows it as written: Qt reads one "&" as
// a mnemonic mark, so each is doubled.
QString menuText(const QString& name);

}  // namespace lumatel
