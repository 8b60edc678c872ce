/*
 * Checks that help lives in one shared window that is reused, retitled and given a new viewer at
 * each opening, hidden on closing and put back in its saved place, and that the help menu has the
 * right entries and actions. Deleting the window stands in for ending the program, and each test
 * also starts that way. The window, its saved frame, the topics and the application name are
 * process-wide, so the fixture resets them. Tests let pending events settle after showing, moving
 * or closing the window before they read its state.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include "app/kit/QaSearchField.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroHelpCommands.h"
#include "app/kit/QaroHelpViewer.h"
#include "app/kit/QaroKit.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/kit/tests/UrlCatcher.h"

namespace lumatel {
namespace {

class HelpWindowTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    kittest::KitTest::SetUp();
    QaroHelp::topics = {{"start", "Getting started", "Begin here.", {}},
                        {"retouch", "Retouching & repair", "Heal spots.", {}}};
    UserDefaults::standard().remove(QaroHelp::frameKey);
    delete QaroHelp::window();  // each test starts as a fresh run would
  }
  void TearDown() override {
    // Deleting a null pointer does nothing, so this also serves tests that opened no window. The
    // saved frame is removed afterwards, which wipes whatever was stored up to that point.
    delete QaroHelp::window();
    UserDefaults::standard().remove(QaroHelp::frameKey);
    QaroHelp::topics.clear();
    QaroKitHost::setAppName(std::nullopt);
    kittest::KitTest::TearDown();
  }
  // Looks the viewer up on each call, because show() replaces it and a pointer kept from before
  // would be stale.
  static QaroHelpViewer* viewer() { return QaroHelp::window()->findChild<QaroHelpViewer*>(); }
};

TEST_F(HelpWindowTest, OneWindowTitledAndSizedReusedWithAFreshViewer) {
  QaroKitHost::setAppName("Lumatel");
  QaroHelp::show();
  QWidget* window = QaroHelp::window();
  ASSERT_NE(window, nullptr);
  lumatel::testing::settle();
  EXPECT_EQ(window->windowTitle(), "Lumatel Help");
  EXPECT_TRUE(window->isVisible());
  // The offscreen screen is 800 x 800: the 860 x 600 window is as wide as Qt lets it be.
  EXPECT_EQ(window->height(), 600);
  // The viewer's minimum width of 680 has to carry through to the window around it.
  EXPECT_GE(window->minimumSizeHint().width(), 680 + 0);
  EXPECT_EQ(viewer()->pageTopic(), "start");

  viewer()->searchField()->editor()->setText("heal");
  EXPECT_EQ(viewer()->query(), "heal");
  // The name changes while the window exists, so the title must be set again at each opening and
  // not only at creation.
  QaroKitHost::setAppName("Darkroom");
  QaroHelp::show(QString("retouch"));
  lumatel::testing::settle();
  EXPECT_EQ(QaroHelp::window(), window) << "reused";
  EXPECT_EQ(window->windowTitle(), "Darkroom Help");
  EXPECT_EQ(viewer()->query(), "") << "a fresh viewer: the search starts empty";
  EXPECT_TRUE(viewer()->searchField()->editor()->text().isEmpty());
  EXPECT_EQ(viewer()->pageTopic(), "retouch");
  // Counts all viewers in the window, so an old one that was merely hidden behind the new one
  // would fail.
  EXPECT_EQ(window->findChildren<QaroHelpViewer*>().size(), 1);

  window->close();
  lumatel::testing::settle();
  EXPECT_EQ(QaroHelp::window(), window) << "closing only hides it";
  EXPECT_FALSE(window->isVisible());
}

TEST_F(HelpWindowTest, TheFrameComesBackAfterARestart) {
  QaroHelp::show();
  QWidget* first = QaroHelp::window();
  lumatel::testing::settle();
  // The size is above the viewer's minimum of 680 x 440, and the right and bottom edges, 740 and
  // 550, stay on the screen. Otherwise the geometry could be adjusted and the comparison at the
  // end would fail.
  const QRect frame(40, 70, 700, 480);  // fits the offscreen platform's 800 x 800 screen
  first->setGeometry(frame);
  lumatel::testing::settle();
  first->close();
  lumatel::testing::settle();
  // The frame has to be in the store once the window is closed, since the next step destroys the
  // window.
  ASSERT_TRUE(UserDefaults::standard().data(QaroHelp::frameKey).has_value());

  delete first;  // a new run
  QaroHelp::show();
  lumatel::testing::settle();
  EXPECT_EQ(QaroHelp::window()->geometry(), frame);
}

TEST_F(HelpWindowTest, ADamagedSavedFrameIsIgnoredAndTheWindowCentred) {
  UserDefaults::standard().setData(QaroHelp::frameKey, QByteArray("not a frame"));
  QaroHelp::show();
  lumatel::testing::settle();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Centres are whole pixels, so rounding may move each axis by one, which makes two in total.
  EXPECT_LE((QaroHelp::window()->geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(HelpWindowTest, TheHelpMenu) {
  QaroKitHost::setAppName("Ink & Paper");
  std::vector<std::optional<QString>> opened;
  // The opener is a process-wide hook and its replacement refers to a local vector, so the saved
  // one has to be back before this function returns.
  const auto saved = QaroHelp::opener;
  QaroHelp::opener = [&](const std::optional<QString>& topic) { opened.push_back(topic); };
  kittest::UrlCatcher catcher;
  QMenu help;
  QaroHelpCommands::addTo(&help);
  const QList<QAction*> items = help.actions();
  // The help entry, a separator, four topics, a separator and the website. Two of the topics come
  // from SetUp and two are built in.
  ASSERT_EQ(items.size(), 1 + 1 + 4 + 1 + 1);
  // Qt reads a single "&" in a menu text as the mark of a shortcut letter, so names and titles
  // need theirs doubled to show one.
  EXPECT_EQ(items[0]->text(), "Ink && Paper Help");
  EXPECT_EQ(items[0]->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+?"), QKeySequence("F1")}));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "Getting started");
  EXPECT_EQ(items[3]->text(), "Retouching && repair");
  EXPECT_EQ(items[4]->text(), "Themes and interface zoom");
  EXPECT_EQ(items[5]->text(), "About Talvenor");
  EXPECT_TRUE(items[6]->isSeparator());
  EXPECT_EQ(items[7]->text(), "Talvenor Website");
  items[0]->trigger();
  items[3]->trigger();
  items[7]->trigger();
  QaroHelp::opener = saved;
  ASSERT_EQ(opened.size(), 2u);
  // The general entry passes no topic and leaves the choice to the viewer. The website entry
  // bypasses the opener, hence two calls for three triggers.
  EXPECT_FALSE(opened[0].has_value());
  EXPECT_EQ(opened[1], "retouch");
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QaroKitHost::creditURL());
}

}  // namespace
}  // namespace lumatel
