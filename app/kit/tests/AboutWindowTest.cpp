/*
 * Checks the About window, the texts it shows and the menu entries that lead to it. The window is
 * reached through QaroAbout::window() and outlives being closed, and the extra lines and the app
 * name are shared state too, so the fixture puts them back after each of its tests. The window
 * tests call show(), or trigger the menu entry, before they look at the window. The test of the
 * version and credit texts opens no window and needs no fixture.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "app/kit/PaintedText.h"
#include "app/kit/QaroAbout.h"
#include "app/kit/QaroAppMenuCommands.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/kit/tests/UrlCatcher.h"

namespace lumatel {
namespace {

class AboutWindowTest : public kittest::KitTest {
 protected:
  // Keeps one test's app name and extra lines from reaching the next. The window is only hidden,
  // and is null if no test has opened it yet. The base teardown runs last, after this class has
  // put its own state back.
  void TearDown() override {
    if (QWidget* window = QaroAbout::window()) window->hide();
    QaroAbout::extraLines.clear();
    QaroKitHost::setAppName(std::nullopt);
    kittest::KitTest::TearDown();
  }
};

// The texts of the open About window, top to bottom.
QStringList aboutTexts() {
  // The window must exist by now. findChildren() walks the object tree, not the screen, so the
  // order of the list rests on the view creating its texts from the top down.
  QStringList texts;
  QWidget* window = QaroAbout::window();
  auto* view = window->findChild<QaroAboutView*>();
  if (view == nullptr) return texts;
  for (auto* text : view->findChildren<PaintedText*>()) texts << text->shownText();
  return texts;
}

TEST(AboutTextTest, VersionCreditAndCopyright) {
  struct Case {
    const char* shortVersion;
    const char* build;
    const char* text;
  };
  // The two parts are independent: an empty short version falls back to 1.0, and an empty build
  // drops the parentheses along with the number.
  const Case cases[] = {{"2.1", "57", "Version 2.1 (57)"},
                        {"2.1", "", "Version 2.1"},
                        {"", "", "Version 1.0"},
                        {"", "12", "Version 1.0 (12)"}};
  for (const Case& c : cases) {
    EXPECT_EQ(QaroAbout::versionText(c.shortVersion, c.build), c.text);
  }
  EXPECT_EQ(QaroAbout::creditLine(), "by Talvenor (Qaro)");
  EXPECT_EQ(QaroAbout::copyrightLine(),
            QStringLiteral("© %1 Talvenor").arg(QDate::currentDate().year()));
}

TEST_F(AboutWindowTest, OneWindowReusedCentredOnceAndHiddenOnClose) {
  QaroKit::install(std::nullopt);
  QaroAbout::show();
  QWidget* window = QaroAbout::window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "About Lumatel");
  EXPECT_EQ(window->size(), QSize(440, 380));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  // The two centres may differ by 2 in all, x and y added together, which leaves room for the
  // rounding of halved sizes.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2)
      << window->geometry().x() << "," << window->geometry().y() << " on " << screen.width() << "x"
      << screen.height() << "+" << screen.x() << "+" << screen.y();
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(window->findChild<QaroThemeRoot*>(), nullptr);
  const QStringList texts = aboutTexts();
  ASSERT_EQ(texts.size(), 4);
  EXPECT_EQ(texts[0], "Lumatel");
  EXPECT_TRUE(texts[1].startsWith("Version ")) << texts[1].toStdString();
  EXPECT_EQ(texts[2], "by Talvenor (Qaro)");

  // Moved off the centre first, so that a second centring by the next show() would be seen in
  // pos().
  window->move(window->pos() + QPoint(37, 21));
  const QPoint moved = window->pos();
  window->close();
  lumatel::testing::settle();
  EXPECT_EQ(QaroAbout::window(), window) << "closing only hides it";
  EXPECT_FALSE(window->isVisible());

  // Both are changed while the window is hidden, so the second show() has to refill the window it
  // already has.
  QaroAbout::extraLines = {"Built for testing", "Second line"};
  QaroKitHost::setAppName("Darkroom");
  QaroAbout::show();
  lumatel::testing::settle();
  EXPECT_EQ(QaroAbout::window(), window);
  EXPECT_EQ(window->pos(), moved) << "not centred again";
  EXPECT_EQ(window->windowTitle(), "About Darkroom");
  const QStringList again = aboutTexts();
  // The two extra lines make six of the four texts and push the credit from index 2 to index 4.
  ASSERT_EQ(again.size(), 6);
  EXPECT_EQ(again[0], "Darkroom");
  EXPECT_EQ(again[2], "Built for testing");
  EXPECT_EQ(again[3], "Second line");
  EXPECT_EQ(again[4], "by Talvenor (Qaro)") << "the extra lines come before the divider";
}

TEST_F(AboutWindowTest, AThemeChangeRecoloursTheOpenWindow) {
  QaroAbout::show();
  QWidget* window = QaroAbout::window();
  lumatel::testing::settle();
  // (439, 379) is the bottom right pixel of the 440 by 380 window. Only the order of red and blue
  // is compared, not exact shades, and the test counts on the starting theme being more blue than
  // red there.
  const QRgb cobalt = window->grab().toImage().pixel(439, 379);
  QaroThemes::setCurrentID("candy-red-titanium");
  lumatel::testing::settle();
  const QRgb red = window->grab().toImage().pixel(439, 379);
  EXPECT_GT(qRed(red), qBlue(red)) << kittest::describe(red);
  EXPECT_GT(qBlue(cobalt), qRed(cobalt)) << kittest::describe(cobalt);
}

TEST_F(AboutWindowTest, TheApplicationMenuItems) {
  // Has to be in place before the website entry is triggered, so that the address it opens lands
  // in `opened`.
  kittest::UrlCatcher catcher;
  QaroKitHost::setAppName("Ink & Paper");
  QMenu help;
  QaroAppMenuCommands::addTo(&help);
  ASSERT_EQ(help.actions().size(), 2);
  // A single & in a menu text marks the mnemonic letter, so the name's own & must be doubled here.
  // A window title has no mnemonics and takes the name as it is.
  EXPECT_EQ(help.actions()[0]->text(), "About Ink && Paper");
  EXPECT_EQ(help.actions()[1]->text(), "Talvenor Website");
  EXPECT_TRUE(help.actions()[0]->shortcut().isEmpty());
  help.actions()[1]->trigger();
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QaroKitHost::creditURL());
  help.actions()[0]->trigger();
  ASSERT_NE(QaroAbout::window(), nullptr);
  EXPECT_TRUE(QaroAbout::window()->isVisible());
  EXPECT_EQ(QaroAbout::window()->windowTitle(), "About Ink & Paper");

  QMenu other;
  QaroAboutCommands::addTo(&other);
  EXPECT_EQ(other.actions().size(), 2);
}

}  // namespace
}  // namespace lumatel
