/*
 * Offers the font families as menu items and ties them to a bound name: `get` supplies the title
 * and a chosen item passes its family to `set`. Items and their handlers use the one list held by
 * families(), which does not change after its first fetch, so an index stored in a handler keeps
 * meaning the same name.
 */
#include "app/kit/FontMenu.h"

#include <QFontDatabase>
#include <QMenu>
#include <atomic>

#include "app/kit/MenuText.h"

namespace lumatel {
namespace {

std::atomic<int> fetches{0};

QStringList fetchFamilies() {
  fetches.fetch_add(1, std::memory_order_relaxed);
  return QFontDatabase::families();
}

}  // namespace

FontMenu::FontMenu(Binding<QString> family, QWidget* parent)
    : PopupMenuButton({.title = {},
                       .build =
                           [this](QMenu& menu) {
                             // One plain item per family, told apart by its place in the list.
                             const QStringList& names = families();
                             for (qsizetype index = 0; index < names.size(); ++index) {
                               QAction* item = menu.addAction(menuText(names[index]));
                               // The name is looked up by index when chosen, so what is written
                               // does not depend on how menuText rendered it.
                               connect(item, &QAction::triggered, this, [this, index] {
                                 if (family_.set) family_.set(families()[index]);
                               });
                             }
                           },
                       .width = 150},
                      parent),
      family_(std::move(family)) {
  setObjectName("fontMenu");
  syncFromBinding();
}

// A binding without a getter gives an empty title.
void FontMenu::syncFromBinding() { setTitle(family_.get ? family_.get() : QString()); }

const QStringList& FontMenu::families() {
  static const QStringList list = fetchFamilies();
  return list;
}

int FontMenu::familyFetches() { return fetches.load(std::memory_order_relaxed); }

}  // namespace lumatel
