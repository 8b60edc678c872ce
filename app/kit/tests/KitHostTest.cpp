/*
 * Checks what installing the kit sets for the whole application: name, help topics, extra themes,
 * style, font and palette, and how the host and the shared object follow the stored theme.
 * Installing replaces earlier values, while the application name is worked out on first read and
 * then kept until it is reset. Since all of this is global, the fixture clears the topics and the
 * name after each test, and the tests store a theme before the step that has to pick it up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "app/kit/KitAppearance.h"
#include "app/kit/KitStyle.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroKit.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

class KitHostTest : public kittest::KitTest {
 protected:
  void TearDown() override {
    QaroHelp::topics.clear();
    // Setting no name forgets the kept one, so the next read works it out again.
    QaroKitHost::setAppName(std::nullopt);
    kittest::KitTest::TearDown();
  }
};

TEST_F(KitHostTest, InstallSetsTheNameTheTopicsAndTheExtraThemes) {
  const QList<QaroHelpTopic> topics{{"b", "Second", "Body", {"x"}}, {"a", "First", "", {}}};
  // "rose-gold" is already taken by a built-in theme, so of the two extras only "ink" is added:
  // six and one make seven. The built-in keeps its place and its name.
  QaroKit::install(QStringLiteral("Darkroom"), topics,
                   {QaroTheme("rose-gold", "Fake Rose", Family::extra, {}, {}, {}, {}, {}, {}),
                    QaroTheme("ink", "Ink", Family::extra, {}, {}, {}, {}, {}, {})});
  EXPECT_EQ(QaroKitHost::appName(), "Darkroom");
  EXPECT_EQ(QaroHelp::topics, topics);
  ASSERT_EQ(QaroThemes::all().size(), 7) << "the taken id is skipped, the new one added";
  EXPECT_EQ(QaroThemes::all().back().id(), "ink");
  EXPECT_EQ(QaroThemes::all()[2].name(), "Rose Gold");

  // Leaving out the topics empties the list instead of keeping the earlier one. No name here means
  // the product's name, unlike setAppName with no value, which goes back to asking the
  // application.
  QaroKit::install(std::nullopt);
  EXPECT_EQ(QaroKitHost::appName(), "Lumatel") << "no name is the product's name";
  EXPECT_TRUE(QaroHelp::topics.isEmpty());
}

TEST_F(KitHostTest, TheNameBeforeInstallComesFromTheApplication) {
  const QString savedName = QCoreApplication::applicationName();

  // The display name falls back to the application's name while it was never set.
  QCoreApplication::setApplicationName("Plain Name");
  // Needed after each change of the Qt names, because a name that was already read is not looked
  // up again.
  QaroKitHost::setAppName(std::nullopt);
  EXPECT_EQ(QaroKitHost::appName(), "Plain Name");

  QGuiApplication::setApplicationDisplayName("Shown Name");
  QaroKitHost::setAppName(std::nullopt);
  EXPECT_EQ(QaroKitHost::appName(), "Shown Name");
  QGuiApplication::setApplicationDisplayName("Changed Later");
  EXPECT_EQ(QaroKitHost::appName(), "Shown Name") << "computed once, on the first read";

  // An empty display name still counts as set, so Qt returns it instead of falling back to "Plain
  // Name". The host then uses its own default.
  QGuiApplication::setApplicationDisplayName(QString());
  QaroKitHost::setAppName(std::nullopt);
  EXPECT_EQ(QaroKitHost::appName(), "Qaro App");

  QCoreApplication::setApplicationName(savedName);
  QGuiApplication::setApplicationDisplayName(savedName);
}

TEST_F(KitHostTest, TheSharedObjectAndTheHostFollowTheStoredTheme) {
  EXPECT_EQ(QaUI::shared().theme().accent, QaroKitHost::theme().accent);
  EXPECT_EQ(QaroKitHost::theme().accent.rgb(), 0xFF2F7BF2u);
  QaroThemes::setCurrentID("candy-red-titanium");
  // No events are processed between storing the id and reading the colours, so both routes must
  // see the change at once.
  EXPECT_EQ(QaUI::shared().theme().accent.rgb(), 0xFFD3262Eu);
  EXPECT_EQ(QaroKitHost::theme().bg.rgb(), 0xFF1A1616u);
  EXPECT_EQ(&QaUI::shared(), &QaUI::shared());
}

TEST_F(KitHostTest, APlainRootFillsTheKitBackgroundOfItsBuild) {
  QaroThemes::setCurrentID("brushed-gray");
  std::unique_ptr<QWidget> root(qaroRoot(new QWidget));
  QaroThemes::setCurrentID("midnight-black");  // a plain root does not watch the theme
  const QImage image = lumatel::testing::renderWidget(*root, {50, 40});
  // Opposite corners of the 50 x 40 image, so the fill has to reach the whole widget. The colour
  // is that of the theme stored when the root was built.
  EXPECT_EQ(image.pixel(0, 0), 0xFF3A3D42u);
  EXPECT_EQ(image.pixel(49, 39), 0xFF3A3D42u);
}

TEST_F(KitHostTest, TheMakerCredit) {
  EXPECT_EQ(QaroKitHost::creditURL().scheme(), "https");
  EXPECT_TRUE(QaroKitHost::creditURL().host().endsWith(".example"));
  EXPECT_FALSE(QaroKitHost::creditName().isEmpty());
}

TEST_F(KitHostTest, InstallSetsTheKitAppearanceAppWide) {
  // Stored before installing, so that the palette set by install is the one of this theme.
  QaroThemes::setCurrentID("lavender-pearl");
  QaroKit::install(std::nullopt);
  // The cast gives null for another style class. The kit's style wraps a base style, whose name is
  // lowercased so that its spelling does not matter.
  EXPECT_NE(qobject_cast<KitStyle*>(QApplication::style()), nullptr);
  EXPECT_EQ(qobject_cast<KitStyle*>(QApplication::style())->baseStyle()->name().toLower(),
            "fusion");
  const QFont font = QApplication::font();
  EXPECT_EQ(font.family(), "DejaVu Sans");
  EXPECT_EQ(font.pixelSize(), 13);
  const QPalette palette = QApplication::palette();
  EXPECT_EQ(palette.color(QPalette::Window).rgb(), 0xFF1C1726u);
  EXPECT_EQ(palette.color(QPalette::Text).rgb(), 0xFFF6F2FFu);
  EXPECT_EQ(palette.color(QPalette::Highlight).rgb(), 0xFF9B7BE8u);
  EXPECT_EQ(palette.color(QPalette::Link), Kit::kLinkColor);
  // A palette holds separate colours for windows without focus, so that group is checked on its
  // own.
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Window).rgb(), 0xFF1C1726u);
}

}  // namespace
}  // namespace lumatel
