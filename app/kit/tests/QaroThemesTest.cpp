/*
 * Checks the colour arithmetic of RGB, the data of the built-in themes, and how QaroThemes picks,
 * stores and extends its list. Tests on plain values run without a fixture, while those that touch
 * the stored choice or the registered list run on KitTest, because both are shared by the whole
 * process. Since two themes are equal when their ids match, the registry tests compare names and
 * accents to learn which theme they were given.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/kit/QaroThemes.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

// Only id, name and accent vary between calls, so two themes made with the same id can still be
// told apart by name or accent.
QaroTheme plainTheme(const QString& id, const QString& name, RGB accent = {0.5, 0.5, 0.5}) {
  return QaroTheme(id, name, Family::extra, {0, 0, 0}, {0.2, 0.2, 0.2}, {0.1, 0.1, 0.1}, {1, 1, 1},
                   {0.7, 0.7, 0.7}, accent);
}

TEST(RGBTest, HexChannelsAndContrast) {
  // Each byte is divided by 255, so 0x2F becomes 47 / 255, about 0.184. The comparison is exact,
  // so fromHex must do this same division.
  EXPECT_EQ(RGB::fromHex(0x2F7BF2), (RGB{0x2F / 255.0, 0x7B / 255.0, 0xF2 / 255.0}));
  // A fourth byte on top is ignored, so a colour with alpha in front reads the same as one
  // without.
  EXPECT_EQ(RGB::fromHex(0xFF2F7BF2), RGB::fromHex(0x2F7BF2));
  const RGB white{1, 1, 1}, black{0, 0, 0}, accent = RGB::fromHex(0xD3262E);
  // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The lighter
  // colour goes on top whichever argument it is, hence the same 21 the other way round.
  EXPECT_DOUBLE_EQ(RGB::contrast(white, black), 21);
  EXPECT_DOUBLE_EQ(RGB::contrast(black, white), 21);
  EXPECT_DOUBLE_EQ(RGB::contrast(accent, white), RGB::contrast(white, accent));
  EXPECT_DOUBLE_EQ(RGB::contrast(accent, accent), 1);
  // The threshold 0.03928 itself takes the linear branch.
  EXPECT_DOUBLE_EQ((RGB{0.03928, 0, 0}).luminance(), 0.2126 * (0.03928 / 12.92));
  // 0.5 lies above the threshold and takes the power branch: (0.555 / 1.055) to the power 2.4 is
  // about 0.214, and the green weight brings it to about 0.153.
  EXPECT_DOUBLE_EQ((RGB{0, 0.5, 0}).luminance(), 0.7152 * std::pow((0.5 + 0.055) / 1.055, 2.4));
}

TEST(RGBTest, ChannelsOutsideTheRangeAreClampedOnTheWayIntoAColour) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    RGB rgb;
    QColor expected;
  };
  // NaN becomes 0, and finite or infinite values beyond the range go to the nearer bound: 1.7 to
  // 1, -0.2 to 0.
  const Case cases[] = {
      {{nan, 0.5, 1}, QColor::fromRgbF(0, 0.5f, 1)},
      {{1.7, -0.2, 0.25}, QColor::fromRgbF(1, 0, 0.25f)},
      {{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0},
       QColor::fromRgbF(1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.name().toStdString());
    EXPECT_EQ(c.rgb.color(), c.expected);
    EXPECT_EQ(c.rgb.color().alpha(), 255);
  }
}

TEST(QaroThemeTest, ThemesAreEqualByIdAlone) {
  EXPECT_EQ(plainTheme("a", "One", {1, 0, 0}), plainTheme("a", "Two", {0, 0, 1}));
  EXPECT_FALSE(plainTheme("a", "One") == plainTheme("A", "One"));
}

TEST(QaroThemeTest, TheSixBuiltInThemesCarryTheirColours) {
  struct Row {
    const char* id;
    const char* name;
    Family family;
    // Written as 0xRRGGBB with no alpha byte.
    std::uint32_t bg, panelTop, panelBottom, text, dim, accent;
  };
  const Row rows[] = {
      {"cobalt-gunmetal", "Cobalt Gunmetal", Family::masculine, 0x14181F, 0x353C48, 0x1C2129,
       0xF2F5FA, 0xA3AEC0, 0x2F7BF2},
      {"candy-red-titanium", "Candy Red Titanium", Family::masculine, 0x1A1616, 0x403736, 0x231D1D,
       0xFAF3F2, 0xC2AAA7, 0xD3262E},
      {"rose-gold", "Rose Gold", Family::feminine, 0x24161D, 0x4A3039, 0x2C1B23, 0xFFF2F5, 0xD6AFBC,
       0xE0789A},
      {"lavender-pearl", "Lavender Pearl", Family::feminine, 0x1C1726, 0x40375A, 0x241D33, 0xF6F2FF,
       0xBDB1DA, 0x9B7BE8},
      {"midnight-black", "Midnight Black", Family::black, 0x050506, 0x26272B, 0x0E0E10, 0xFFFFFF,
       0x9C9EA6, 0x5AA9FF},
      {"brushed-gray", "Brushed Gray", Family::gray, 0x3A3D42, 0x6A6E75, 0x45484E, 0xFFFFFF,
       0xD9DCE1, 0x1F6FD1},
  };
  const QList<QaroTheme>& themes = QaroThemes::builtIn();
  // Fatal on purpose: the loop indexes six themes, and a shorter list would be read past its end.
  ASSERT_EQ(themes.size(), 6);
  for (int i = 0; i < 6; ++i) {
    const Row& row = rows[i];
    const QaroTheme& theme = themes[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(theme.id(), row.id);
    EXPECT_EQ(theme.name(), row.name);
    EXPECT_EQ(theme.family(), row.family);
    EXPECT_EQ(theme.bg, RGB::fromHex(row.bg));
    EXPECT_EQ(theme.panelTop, RGB::fromHex(row.panelTop));
    EXPECT_EQ(theme.panelBottom, RGB::fromHex(row.panelBottom));
    EXPECT_EQ(theme.text, RGB::fromHex(row.text));
    EXPECT_EQ(theme.dim, RGB::fromHex(row.dim));
    EXPECT_EQ(theme.accent, RGB::fromHex(row.accent));
    const QaKitTheme kit = theme.kitTheme();
    // QColor::rgb() puts the alpha in the top byte, so an opaque 0x14181F comes back as
    // 0xFF14181F.
    EXPECT_EQ(kit.bg.rgb(), 0xFF000000u | row.bg);
    EXPECT_EQ(kit.accent.rgb(), 0xFF000000u | row.accent);
    EXPECT_EQ(kit.panelBottom.rgb(), 0xFF000000u | row.panelBottom);
    EXPECT_EQ(kit.rim, QColor::fromRgbF(1, 1, 1, 0.25f));
    // Brushed Gray has the lightest background of the six, and its white text still reaches a
    // ratio of about 10.9.
    EXPECT_GT(RGB::contrast(theme.text, theme.bg), 7) << "light text on a dark background";
    // Comparing each accent with those before it covers all 15 pairs.
    for (int j = 0; j < i; ++j) EXPECT_NE(theme.accent, themes[j].accent);
  }
}

class QaroThemesTest : public KitTest {};

TEST_F(QaroThemesTest, TheStoredChoiceAndItsFallbacks) {
  auto& store = UserDefaults::standard();
  // This needs a store without a theme choice when the test begins.
  EXPECT_EQ(QaroThemes::currentID(), "cobalt-gunmetal");
  EXPECT_EQ(QaroThemes::current().id(), "cobalt-gunmetal");
  EXPECT_FALSE(store.contains(QaroThemes::key)) << "reading writes nothing";

  store.setString(QaroThemes::key, "no-such-theme");
  // currentID() returns the stored text unchecked, while current() looks it up and falls back, so
  // the two can name different themes.
  EXPECT_EQ(QaroThemes::currentID(), "no-such-theme");
  EXPECT_EQ(QaroThemes::current().id(), "cobalt-gunmetal");
  EXPECT_EQ(store.string(QaroThemes::key), "no-such-theme") << "the stored value is kept";

  // A stored value that is no text draws the default and stays as it is.
  store.setData(QaroThemes::key, QByteArray("rose-gold"));
  // The bytes spell the id of a real theme, which shows that the stored type decides here and not
  // the content.
  EXPECT_EQ(QaroThemes::current().id(), "cobalt-gunmetal");
  EXPECT_EQ(store.data(QaroThemes::key), QByteArray("rose-gold"));

  QaroThemes::setCurrentID("rose-gold");
  EXPECT_EQ(QaroThemes::current().name(), "Rose Gold");

  // Without the default among the themes, the first built-in one.
  const QString savedDefault = QaroThemes::defaultID;
  // defaultID is shared by the whole process, so it is put back at the end. The checks in between
  // are non-fatal, so a failing one still reaches that line.
  QaroThemes::defaultID = "gone";
  EXPECT_EQ(QaroThemes::named("missing").id(), "cobalt-gunmetal");
  QaroThemes::defaultID = "midnight-black";
  EXPECT_EQ(QaroThemes::named("missing").id(), "midnight-black");
  QaroThemes::defaultID = savedDefault;
}

TEST_F(QaroThemesTest, RegisteringSkipsTakenIdsAndKeepsOrder) {
  // A theme with a taken id is dropped, not swapped in: the list stays at six and index 4 keeps
  // its own name and accent.
  QaroThemes::registerThemes({plainTheme("midnight-black", "Impostor", {1, 0, 0})});
  ASSERT_EQ(QaroThemes::all().size(), 6);
  EXPECT_EQ(QaroThemes::all()[4].name(), "Midnight Black");
  EXPECT_EQ(QaroThemes::all()[4].accent, RGB::fromHex(0x5AA9FF));

  // Duplicates are also dropped within one call, the first one winning. Of these three, "Sea One"
  // and "Capital Sea" stay, which makes 6 + 2 = 8; the later call with "sea" adds nothing.
  QaroThemes::registerThemes({plainTheme("sea", "Sea One"), plainTheme("sea", "Sea Two"),
                              plainTheme("Sea", "Capital Sea")});
  QaroThemes::registerThemes({plainTheme("sea", "Sea Three")});
  const QList<QaroTheme> all = QaroThemes::all();
  ASSERT_EQ(all.size(), 8);
  EXPECT_EQ(all[6].name(), "Sea One");
  EXPECT_EQ(all[7].name(), "Capital Sea") << "ids compare case-sensitively";

  // Registered themes are found by the same lookup as the built-in ones.
  QaroThemes::setCurrentID("sea");
  EXPECT_EQ(QaroThemes::current().name(), "Sea One");
}

}  // namespace
}  // namespace lumatel
