#include "app/kit/QaroAppMenuCommands.h"

#include <QDesktopServices>
#include <QMenu>

#include "app/kit/Look.h"
#include "app/kit/QaroAbout.h"
#include "app/kit/QaroKit.h"

namespace lumatel {
namespace {

// Qt reads a single & in a menu title as a mnemonic mark.
QString menuTitle(const QString& text) { return QString(text).replace('&', "&&"); }

}  // namespace

void QaroAppMenuCommands::addTo(QMenu* menu) {
  menu->addAction(menuTitle(qaPlain(QStringLiteral("About ") + QaroKitHost::appName())),
                  [] { QaroAbout::show(); });
  menu->addAction(menuTitle(QaroKitHost::creditName() + QStringLiteral(" Website")),
                  [] { QDesktopServices::openUrl(QaroKitHost::creditURL()); });
}

void QaroAboutCommands::addTo(QMenu* menu) { QaroAppMenuCommands::addTo(menu); }

}  // namespace lumatel
