// Menus built from names: File ▸ Open Recent from the model's recent list, and names with an
// ampersand shown as written in every menu rather than read as a mnemonic mark.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app/kit/PopupMenuButton.h"
#include "app/model/RecentDocuments.h"
#include "app/panels/LayersPanel.h"
#include "app/window/LumatelCommands.h"
#include "app/window/RecentMenu.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/io/ImageExport.h"

namespace lumatel {
namespace {

namespace fs = std::filesystem;
using lumatel::testing::settle;

// The text as a menu draws it: "&&" is one ampersand, a single "&" marks the next letter.
QString drawnText(const QString& text) {
  QString drawn;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    drawn += text[i];
  }
  return drawn;
}

// Every item of the menu and of its submenus, the submenus' own items included.
void collect(const QMenu* menu, QList<QAction*>& into) {
  for (QAction* action : menu->actions()) {
    into.append(action);
    if (action->menu()) collect(action->menu(), into);
  }
}

// The items of a recent menu, as drawn, without dividers.
QStringList itemTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator()) texts.append(drawnText(action->text()));
  }
  return texts;
}

fs::path writePicture(const fs::path& file) {
  fs::create_directories(file.parent_path());
  RGBABuffer picture(8, 8);
  const std::vector<std::uint8_t> png =
      *ImageExport::encode(*picture.makeCGImage(), "public.png", {});
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return file;
}

class MenuNamesTest : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RecentDocuments::clear();
    open();
  }
  RecentMenu* recent() { return window->findChild<RecentMenu*>(); }

  QTemporaryDir folder;
  fs::path root{folder.path().toStdString()};
};

TEST_F(MenuNamesTest, OpenRecentListsTheOpenedFilesNewestFirstAndOpensTheChosenOne) {
  RecentMenu* menu = recent();
  ASSERT_NE(menu, nullptr);
  // Right after Open….
  const QList<QAction*> fileItems = window->commands().menu(QStringLiteral("File"))->actions();
  const qsizetype place = fileItems.indexOf(menu->menuAction());
  ASSERT_GT(place, 0);
  EXPECT_EQ(fileItems[place - 1]->text(), QString::fromUtf8("Open\u2026"));
  EXPECT_EQ(menu->title(), "Open Recent");
  EXPECT_EQ(itemTexts(*menu), QStringList{"Clear Menu"});
  EXPECT_FALSE(menu->actions().last()->isEnabled()) << "nothing to clear";

  const fs::path a = writePicture(root / "trip" / "a.png");
  const fs::path b = writePicture(root / "trip" / "b.png");
  const fs::path c = writePicture(root / "home" / "c.png");
  for (const fs::path& file : {a, b, c}) model.open(file);
  settle();
  EXPECT_EQ(itemTexts(*menu), (QStringList{"c.png", "b.png", "a.png", "Clear Menu"}));
  EXPECT_EQ(menu->actions()[0]->toolTip(), QString::fromStdString((root / "home").string()));
  EXPECT_EQ(menu->actions()[1]->toolTip(), QString::fromStdString((root / "trip").string()));
  EXPECT_TRUE(menu->toolTipsVisible());
  for (const QAction* action : menu->actions()) EXPECT_TRUE(action->isEnabled());

  // A file deleted since is greyed when the menu opens.
  fs::remove(b);
  Q_EMIT menu->aboutToShow();
  EXPECT_FALSE(menu->actions()[1]->isEnabled());
  EXPECT_TRUE(menu->actions()[0]->isEnabled());

  // Choosing one opens it through the model, and it moves to the top.
  menu->actions()[2]->trigger();
  settle();
  ASSERT_EQ(model.sessions().size(), 4u);
  EXPECT_EQ(model.current()->name(), "a");
  EXPECT_EQ(itemTexts(*menu), (QStringList{"a.png", "c.png", "b.png", "Clear Menu"}));

  // The menu is as long as the list: the newest ten.
  for (int i = 0; i < 12; ++i) RecentDocuments::note(root / ("more" + std::to_string(i) + ".png"));
  settle();
  EXPECT_EQ(itemTexts(*menu).size(), static_cast<qsizetype>(RecentDocuments::kLimit) + 1);
  EXPECT_EQ(itemTexts(*menu).front(), "more11.png");

  menu->actions().last()->trigger();
  settle();
  EXPECT_TRUE(model.recentDocuments().empty());
  EXPECT_EQ(itemTexts(*menu), QStringList{"Clear Menu"});
}

TEST_F(MenuNamesTest, NamesWithAnAmpersandShowItAsWrittenInEveryMenu) {
  // A picture whose last step and recent file carry an ampersand.
  const fs::path file = writePicture(root / "Salt & Pepper.png");
  model.open(file);
  model.placeBuffer(RGBABuffer(4, 4), "Salt & Pepper");
  model.setTool(Tool::brush);
  settle();
  LayersPanel* layers = static_cast<LayersPanel*>(view().layersPanel());
  PopupMenuButton* presets = view().optionsBar()->findChild<PopupMenuButton*>();
  ASSERT_NE(presets, nullptr);
  presets->buildMenu();
  Q_EMIT window->commands().menu(QStringLiteral("Edit"))->aboutToShow();
  Q_EMIT recent()->aboutToShow();

  struct Case {
    const char* menu;
    std::function<const QMenu*()> find;
    QString name;
  };
  const Case cases[] = {
      {"the layers panel's adjustment menu", [&] { return layers->adjustmentMenu()->menu(); },
       QStringLiteral("Black & White")},
      {"Image ▸ New Adjustment Layer",
       [&] { return window->commands().menu(QStringLiteral("Image/New Adjustment Layer")); },
       QStringLiteral("Black & White")},
      {"the brush presets", [&] { return presets->popupMenu(); }, QStringLiteral("Smudge & Blur")},
      {"Edit ▸ Undo", [&] { return window->commands().menu(QStringLiteral("Edit")); },
       QStringLiteral("Undo Place Salt & Pepper")},
      {"File ▸ Open Recent", [&] { return static_cast<const QMenu*>(recent()); },
       QStringLiteral("Salt & Pepper.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const QMenu* menu = c.find();
    ASSERT_NE(menu, nullptr);
    QList<QAction*> items;
    collect(menu, items);
    const auto shown = std::find_if(items.begin(), items.end(), [&](const QAction* item) {
      return drawnText(item->text()) == c.name;
    });
    if (shown == items.end()) {
      ADD_FAILURE() << c.name.toStdString() << " is not shown as written";
      continue;
    }
    EXPECT_TRUE(QKeySequence::mnemonic((*shown)->text()).isEmpty());
  }
}

}  // namespace
}  // namespace lumatel
