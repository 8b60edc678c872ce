// The menu bar's command table: every item of the File, Edit, View, Select, Image, Layer and
// Filter menus with its title, shortcut, enabled rule and action, in one list. Each action ends
// in one model operation, one assignment of the model's sheet, or one call on the model's
// canvas; the Edit items that a text widget can take go to a focused one first. The table
// builds the menus from the list and keeps their titles and enabled states current: once per
// burst of model changes, and again as a menu opens.
#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

#include "app/kit/ModelView.h"

class QAction;
class QMenu;
class QMenuBar;

namespace lumatel {

class LumatelModel;

struct CommandItem {
  // The menus that hold the item from the menu bar down, joined by "/": "Edit",
  // "Layer/Layer Mask".
  QString path;
  // As the user reads it; empty for a divider.
  QString title;
  QKeySequence shortcut;
  // For the titles that follow the model (Undo and Redo); empty for a fixed title.
  std::function<QString()> currentTitle;
  // Empty: always enabled.
  std::function<bool()> enabled;
  // Empty for a divider.
  std::function<void()> action;

  bool isDivider() const { return !action; }
  QString titleNow() const { return currentTitle ? currentTitle() : title; }
  bool enabledNow() const { return !enabled || enabled(); }
};

class LumatelCommands : public ModelObject {
  Q_OBJECT

 public:
  // The menus of the bar in their order; the table's paths start with one of them.
  static const QStringList& menuOrder();

  // `quit` is what File → Quit runs: the window's close, which asks the model first.
  LumatelCommands(LumatelModel& model, std::function<void()> quit, QObject* parent = nullptr);

  const std::vector<CommandItem>& items() const { return items_; }

  // Adds the table's menus to the bar in menuOrder(); the window adds what follows (the kit's
  // zoom items in View, then Theme and Help).
  void addTo(QMenuBar* bar);
  // The menu made for a path, and the action of the item at `index` of items(); null before
  // addTo().
  QMenu* menu(const QString& path) const;
  QAction* action(std::size_t index) const;

 protected:
  void syncValues() override;

 private:
  QMenu* menuFor(QMenuBar* bar, const QString& path);

  LumatelModel& model_;
  std::vector<CommandItem> items_;
  std::vector<QAction*> actions_;
  std::vector<std::pair<QString, QMenu*>> menus_;
};

// Builds the table (LumatelCommandTable.cpp).
std::vector<CommandItem> lumatelCommandItems(LumatelModel& model, std::function<void()> quit);

}  // namespace lumatel
