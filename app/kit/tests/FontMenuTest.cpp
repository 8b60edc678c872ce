// The pull-down menu button and the font menu built on it.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QMenu>
#include <memory>
#include <vector>

#include "app/kit/FontMenu.h"
#include "app/kit/MenuText.h"
#include "app/kit/PopupMenuButton.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

// Menus made from binding() read and write the fixture's own members. A test can therefore change
// the family behind a menu's back, which leaves no entry in written, and tell that apart from a
// choice made in the menu.
class FontMenuTest : public kittest::KitTest {
 protected:
  // A family name the menu is bound to, and every name written through the binding.
  QString family;
  std::vector<QString> written;
  // The functions capture this, so a menu that uses them must not outlive the fixture. The setter
  // records a name even when it equals the current one, which lets a test see repeated writes.
  Binding<QString> binding() {
    return {[this] { return family; },
            [this](const QString& name) {
              written.push_back(name);
              family = name;
            }};
  }
  static QStringList itemTexts(const PopupMenuButton& menu) {
    QStringList texts;
    for (const QAction* item : menu.popupMenu()->actions()) texts.push_back(item->text());
    return texts;
  }
};

TEST_F(FontMenuTest, TheTitleIsTheBoundNameAsItIs) {
  struct Case {
    const char* name;
    QString family;
  };
  const Case cases[] = {
      {"a family that is not installed", QStringLiteral("Helvetica Neue")},
      {"an empty name", QString()},
      {"an ampersand, shown and not a mnemonic", QStringLiteral("Salt & Pepper")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    family = c.family;
    FontMenu menu(binding());
    EXPECT_EQ(menu.title(), c.family);
    // title() keeps the raw name, whereas text() is what Qt draws on the button, where a lone
    // ampersand would be taken as a mnemonic mark.
    EXPECT_EQ(menu.text(), menuText(c.family));
    // Makes sure that the named families really are missing from the list, so the title cannot
    // have come from there. The empty name is exempt.
    EXPECT_FALSE(FontMenu::families().contains(c.family) && !c.family.isEmpty());
    EXPECT_TRUE(written.empty());
  }
  // A name longer than the menu's width is cut in the face alone.
  family = QStringLiteral("An Imaginary Family With A Name Far Too Long For The Menu");
  FontMenu long_(binding());
  // Keeps the width that the menu gave itself. U+2026, expected at the end of the text below, is
  // the ellipsis.
  long_.resize(long_.width(), long_.sizeHint().height());
  EXPECT_EQ(long_.title(), family);
  EXPECT_TRUE(long_.text().endsWith(QChar(0x2026))) << long_.text().toStdString();
  EXPECT_LE(long_.fontMetrics().horizontalAdvance(long_.text()), long_.width());

  // The title follows the binding when the owner asks.
  family = QStringLiteral("Helvetica Neue");
  FontMenu menu(binding());
  family = QStringLiteral("DejaVu Sans");
  // The menu holds the title it read when it was made; a change of the bound value alone does not
  // reach it.
  EXPECT_EQ(menu.title(), "Helvetica Neue");
  menu.syncFromBinding();
  EXPECT_EQ(menu.title(), "DejaVu Sans");
}

TEST_F(FontMenuTest, TheFamiliesAreTheDatabasesFetchedOncePerProcess) {
  const QStringList& first = FontMenu::families();
  EXPECT_EQ(first, QFontDatabase::families());
  // However many menus are made and opened, the database is asked once.
  for (int round = 0; round < 3; ++round) {
    FontMenu menu(binding());
    menu.buildMenu();
    menu.syncFromBinding();
  }
  // The same address means the same list, not an equal copy fetched again.
  EXPECT_EQ(&FontMenu::families(), &first);
  EXPECT_EQ(FontMenu::familyFetches(), 1);
}

TEST_F(FontMenuTest, TheItemsAreMadeWhenTheMenuFirstOpens) {
  family = QStringLiteral("Helvetica Neue");
  FontMenu menu(binding());
  menu.resize(menu.sizeHint());
  for (int sync = 0; sync < 3; ++sync) menu.syncFromBinding();
  // Syncing updates the title only. The items wait for the first opening, so a menu that stays
  // closed does not pay for one action per installed family.
  EXPECT_FALSE(menu.isMenuBuilt());
  EXPECT_TRUE(menu.popupMenu()->actions().isEmpty());

  // popup() returns at once, unlike exec(), so the test can go on and hide the menu itself.
  menu.popupMenu()->popup(QPoint(0, 0));
  menu.popupMenu()->hide();
  ASSERT_TRUE(menu.isMenuBuilt());
  QStringList expected;
  for (const QString& name : FontMenu::families()) {
    expected.push_back(menuText(name));
  }
  EXPECT_EQ(itemTexts(menu), expected);
  for (const QAction* item : menu.popupMenu()->actions()) {
    EXPECT_FALSE(item->isCheckable());
    EXPECT_FALSE(item->isSeparator());
  }
  // Opening it again makes nothing anew.
  menu.popupMenu()->popup(QPoint(0, 0));
  menu.popupMenu()->hide();
  // If the second opening built the items again, each family would be listed twice.
  EXPECT_EQ(itemTexts(menu), expected);
}

TEST_F(FontMenuTest, AChoiceWritesTheNameAlsoWhenItIsAlreadySet) {
  // back() on an empty list is undefined, so a system without fonts has to stop the test here.
  ASSERT_GE(FontMenu::families().size(), 1);
  const QString listed = FontMenu::families().back();
  family = QStringLiteral("Helvetica Neue");
  FontMenu menu(binding());
  menu.buildMenu();
  // The items follow the order of families(), so the last action stands for the last family, the
  // one kept in listed.
  menu.popupMenu()->actions().back()->trigger();
  menu.syncFromBinding();
  EXPECT_EQ(menu.title(), listed);
  // The name is already set now, and the choice must still be written: written ends up with two
  // equal entries.
  menu.popupMenu()->actions().back()->trigger();
  EXPECT_EQ(written, (std::vector<QString>{listed, listed}));
}

TEST_F(FontMenuTest, AMenuButtonTakesItsExactWidthAndBuildsOnce) {
  int builds = 0;
  PopupMenuButton button({.title = QStringLiteral("Brush"),
                          .build =
                              [&builds](QMenu& menu) {
                                ++builds;
                                menu.addAction(QStringLiteral("One"));
                              },
                          .width = 140});
  EXPECT_EQ(button.minimumWidth(), 140);
  EXPECT_EQ(button.maximumWidth(), 140);
  button.buildMenu();
  button.buildMenu();
  button.popupMenu()->popup(QPoint(0, 0));
  button.popupMenu()->hide();
  // Two direct calls and one opening share a single build. A second run would also add "One"
  // twice, which the item check below would show.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(itemTexts(button), QStringList{QStringLiteral("One")});
}

}  // namespace
}  // namespace lumatel
