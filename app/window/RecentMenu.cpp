/*
 * Rebuilds the whole submenu from the model's list at each refresh instead of patching single
 * items. The constructor connects its two triggers and then refreshes once, so the menu has its
 * items before it is first opened. Choosing an item calls the model, whose change signal leads
 * back into refresh.
 */
#include "app/window/RecentMenu.h"

#include <algorithm>
#include <filesystem>

#include "app/kit/MenuText.h"
#include "app/model/LumatelModel.h"

namespace lumatel {

RecentMenu::RecentMenu(LumatelModel& model, QWidget* parent)
    : QMenu(QStringLiteral("Open Recent"), parent), model_(model) {
  setObjectName("openRecent");
  setToolTipsVisible(true);
  connect(&model_, &LumatelModel::recentDocumentsChanged, this, &RecentMenu::refresh);
  connect(this, &QMenu::aboutToShow, this, &RecentMenu::refresh);
  refresh();
}

RecentMenu* RecentMenu::addAfterOpen(QMenu* file, LumatelModel& model) {
  auto* recent = new RecentMenu(model, file);
  const QList<QAction*> items = file->actions();
  const auto open = std::find_if(items.begin(), items.end(), [](const QAction* item) {
    return item->text() == QStringLiteral("Open\u2026");
  });
  // A null action makes insertMenu append, which covers both a missing "Open…" and one that is the
  // last item.
  QAction* next = open != items.end() && open + 1 != items.end() ? *(open + 1) : nullptr;
  file->insertMenu(next, recent);
  return recent;
}

void RecentMenu::refresh() {
  // Later, not now: the item being chosen is still at work when its open changes the list.
  for (QAction* old : actions()) {
    // Taken out at once so that old and new items never show together, though deletion waits.
    removeAction(old);
    old->deleteLater();
  }
  const std::vector<std::filesystem::path> files = model_.recentDocuments();
  for (const std::filesystem::path& file : files) {
    QAction* item = addAction(menuText(QString::fromStdString(file.filename().string())));
    item->setToolTip(QString::fromStdString(file.parent_path().string()));
    std::error_code error;
    // With the error_code overload a missing or unreachable file yields false instead of throwing,
    // so the item is greyed.
    item->setEnabled(std::filesystem::is_regular_file(file, error));
    // The path is copied, since the list is gone by the time of a click.
    connect(item, &QAction::triggered, this, [this, file] { model_.open(file); });
  }
  addSeparator();
  QAction* clearItem =
      addAction(QStringLiteral("Clear Menu"), this, [this] { model_.clearRecentDocuments(); });
  clearItem->setEnabled(!files.empty());
}

}  // namespace lumatel
