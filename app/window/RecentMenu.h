// File ▸ Open Recent, which the desktop does not draw on Linux: the model's recent documents,
// newest first, each shown by its file name with its folder as the tip and greyed once the
// file is gone, then "Clear Menu". Choosing one opens it through the model. The items are made
// anew whenever the list changes and as the menu opens (a file may have gone since).
#pragma once

#include <QMenu>

namespace lumatel {

class LumatelModel;

class RecentMenu : public QMenu {
  Q_OBJECT

 public:
  explicit RecentMenu(LumatelModel& model, QWidget* parent = nullptr);

  // The menu made in `file`, right after its "Open…" item (at the end without one).
  static RecentMenu* addAfterOpen(QMenu* file, LumatelModel& model);

  // Makes the items from the model's list as it is now.
  void refresh();

 private:
  LumatelModel& model_;
};

}  // namespace lumatel
