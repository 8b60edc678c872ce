/*
 * Fills a menu with the registered themes and keeps its check mark on the stored id. Choosing an
 * item only writes the id to the settings store and marks the menu again. A change made elsewhere
 * arrives through the store's signal and moves the mark without making the items again.
 */
#include "app/kit/QaroThemeCommands.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "app/kit/MenuText.h"
#include "app/kit/QaroThemes.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel::QaroThemeCommands {
namespace {

void markCurrent(QMenu* menu) {
  const QString current = QaroThemes::currentID();
  for (QAction* action : menu->actions()) action->setChecked(action->data().toString() == current);
}

void fill(QMenu* menu) {
  menu->clear();
  // At most one item is checked, and none while the stored id names no theme.
  auto* group = new QActionGroup(menu);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const QaroTheme& theme : QaroThemes::all()) {
    QAction* action = menu->addAction(menuText(theme.name()));
    action->setCheckable(true);
    action->setData(theme.id());
    group->addAction(action);
    // The id is captured by value, since `theme` belongs to a temporary list that is gone when the
    // loop ends.
    QObject::connect(action, &QAction::triggered, menu, [menu, id = theme.id()] {
      QaroThemes::setCurrentID(id);
      markCurrent(menu);  // choosing the checked item again keeps its mark
    });
  }
  markCurrent(menu);
}

}  // namespace

QMenu* addTo(QMenuBar* bar) {
  QMenu* menu = bar->addMenu(QStringLiteral("Theme"));
  fill(menu);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { fill(menu); });
  // The menu is the context object, so the connection ends with it and the lambda never holds a
  // dead pointer.
  QObject::connect(&UserDefaults::standard(), &UserDefaults::changed, menu,
                   [menu](const QString& key) {
                     if (key == QaroThemes::key) markCurrent(menu);
                   });
  return menu;
}

}  // namespace lumatel::QaroThemeCommands
