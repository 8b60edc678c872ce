/*
 * Passes the page name to the host's help hook and does nothing while no hook is set.
 */
#include "app/kit/QaHelpWindow.h"

#include "app/kit/QaroKit.h"

namespace lumatel::QaHelpWindow {

void show(const QString& page) {
  if (QaroKitHost::showHelp) QaroKitHost::showHelp(page);
}

}  // namespace lumatel::QaHelpWindow
