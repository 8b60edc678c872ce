/*
 * Adds an About item and a web-site item to the menu it is given. Their labels are fixed when
 * addTo() runs, while the address is read at each click. The second group only forwards to the
 * first, so installing both in one menu would list the items twice.
 */
#include "app/kit/QaroAppMenuCommands.h"

#include <QDesktopServices>
#include <QMenu>

#include "app/kit/Look.h"
#include "app/kit/MenuText.h"
#include "app/kit/QaroAbout.h"
#include "app/kit/QaroKit.h"

namespace lumatel {

void QaroAppMenuCommands::addTo(QMenu* menu) {
  menu->addAction(menuText(qaPlain(QStringLiteral("About ") + QaroKitHost::appName())),
                  [] { QaroAbout::show(); });
  menu->addAction(menuText(QaroKitHost::creditName() + QStringLiteral(" Website")),
                  [] { QDesktopServices::openUrl(QaroKitHost::creditURL()); });
}

void QaroAboutCommands::addTo(QMenu* menu) { QaroAppMenuCommands::addTo(menu); }

}  // namespace lumatel
