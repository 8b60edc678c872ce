/*
 * Works on a copy: "Cut & Fill" becomes "Cut && Fill".
 */
#include "app/kit/MenuText.h"

namespace lumatel {

QString menuText(const QString& name) { return QString(name).replace(u'&', QStringLiteral("&&")); }

}  // namespace lumatel
