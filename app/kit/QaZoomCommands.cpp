/*
 * Fills a menu with actions that only change the stored zoom factor, leaving it to the zoomed view
 * to notice the change.
 */
#include "app/kit/QaZoomCommands.h"

#include <QMenu>

#include "app/kit/QaZoom.h"

namespace lumatel::QaZoomCommands {

void addTo(QMenu* menu) {
  QAction* in = menu->addAction(QStringLiteral("Zoom In"), [] { QaZoom::stepUp(); });
  // Ctrl and + also answers to Ctrl and =, the same key without Shift.
  in->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  QAction* out = menu->addAction(QStringLiteral("Zoom Out"), [] { QaZoom::stepDown(); });
  out->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  QAction* actual =
      menu->addAction(QStringLiteral("Actual Size (100%)"), [] { QaZoom::setValue(1.0); });
  actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QMenu* levels = menu->addMenu(QStringLiteral("Zoom Level"));
  for (int percent : QaZoom::levels) {
    // Captured by value, since the loop variable is gone by the time the action runs. The entry
    // for 115 stores 1.15.
    levels->addAction(QaZoom::levelTitle(percent),
                      [percent] { QaZoom::setValue(percent / 100.0); });
  }
  menu->addSeparator();
}

}  // namespace lumatel::QaZoomCommands
