/*
 * Turns the flat list of command items into the menus of a menu bar and keeps their titles and
 * enabled states in step with the model. addTo() makes the top menus first, then walks the list in
 * order, making submenus on demand and storing one action per item. syncValues() later walks
 * actions and items by the same index, so the two lists must stay parallel.
 */
#include "app/window/LumatelCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/kit/MenuText.h"
#include "app/model/LumatelModel.h"

namespace lumatel {

const QStringList& LumatelCommands::menuOrder() {
  static const QStringList order{"File", "Edit", "View", "Select", "Image", "Layer", "Filter"};
  return order;
}

LumatelCommands::LumatelCommands(LumatelModel& model, std::function<void()> quit, QObject* parent)
    : ModelObject(parent), model_(model), items_(lumatelCommandItems(model, std::move(quit))) {
  watch(&model_, &LumatelModel::changed);
  syncNow();
}

// Works up the path by recursion: for "Layer/Layer Mask" the cut is at 5, so "Layer" is found or
// made first and "Layer Mask" is added to it. Without a slash the cut is -1, and mid(0) keeps the
// whole path as the title.
QMenu* LumatelCommands::menuFor(QMenuBar* bar, const QString& path) {
  if (QMenu* made = menu(path)) return made;
  const qsizetype cut = path.lastIndexOf(u'/');
  const QString title = menuText(path.mid(cut + 1));
  QMenu* made = cut < 0 ? bar->addMenu(title) : menuFor(bar, path.left(cut))->addMenu(title);
  // A menu about to open shows the model as it is now, whatever sync is still pending.
  connect(made, &QMenu::aboutToShow, this, [this] { syncNow(); });
  menus_.emplace_back(path, made);
  return made;
}

void LumatelCommands::addTo(QMenuBar* bar) {
  for (const QString& top : menuOrder()) menuFor(bar, top);
  actions_.clear();
  for (const CommandItem& item : items_) {
    QMenu* holder = menuFor(bar, item.path);
    if (item.isDivider()) {
      // A divider takes a slot too; skipping it would shift every later action away from its item.
      actions_.push_back(holder->addSeparator());
      continue;
    }
    QAction* action = holder->addAction(menuText(item.title));
    action->setShortcut(item.shortcut);
    connect(action, &QAction::triggered, this, [run = item.action] { run(); });
    actions_.push_back(action);
  }
  syncNow();
}

QMenu* LumatelCommands::menu(const QString& path) const {
  for (const auto& [made, menu] : menus_) {
    if (made == path) return menu;
  }
  return nullptr;
}

QAction* LumatelCommands::action(std::size_t index) const {
  return index < actions_.size() ? actions_[index] : nullptr;
}

void LumatelCommands::syncValues() {
  // Only constant-time reads: the step names at the history's cursor and whether a transform
  // runs.
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    const CommandItem& item = items_[i];
    if (item.isDivider()) continue;
    if (item.currentTitle) actions_[i]->setText(menuText(item.currentTitle()));
    if (item.enabled) actions_[i]->setEnabled(item.enabled());
  }
}

}  // namespace lumatel
