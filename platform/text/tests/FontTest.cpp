#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QStringList>
#include <cmath>
#include <string>

#include "platform/text/Font.h"
#include "platform/text/QtFont.h"

namespace lumatel {
namespace {

struct Traits {
  bool bold, italic;
};

// The traits of a face as the database records them; oblique faces count as italic.
Traits faceTraits(const QString& family, const QString& style) {
  return {QFontDatabase::bold(family, style),
          QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal};
}

bool familyHasFace(const QString& family, Traits wanted) {
  for (const QString& style : QFontDatabase::styles(family)) {
    const Traits t = faceTraits(family, style);
    if (t.bold == wanted.bold && t.italic == wanted.italic) return true;
  }
  return false;
}

TEST(FontTest, AsksOnlyForFacesTheFamilyHas) {
  // The families the project's scripts install, one with a single face where the machine has
  // it, and one the system lacks; the expectations come from the font database, so they hold
  // whichever faces the machine has.
  const QString families[] = {"DejaVu Sans",        "DejaVu Serif",    "Liberation Sans",
                              "Liberation Serif",   "Liberation Mono", "DejaVu Math TeX Gyre",
                              "No Such Family Qaro"};
  int checked = 0;
  for (const QString& asked : families) {
    const QString family = QFontInfo(QFont(asked)).family();
    if (asked != "No Such Family Qaro" && family != asked) continue;  // not installed here
    ++checked;
    for (const Traits wanted :
         {Traits{false, false}, Traits{true, false}, Traits{false, true}, Traits{true, true}}) {
      const std::string name =
          asked.toStdString() + (wanted.bold ? " bold" : "") + (wanted.italic ? " italic" : "");
      const Font font = Font::named(asked.toStdString(), 40, wanted.bold, wanted.italic);
      EXPECT_EQ(font.family, family.toStdString()) << name;
      const bool exists = familyHasFace(family, wanted);
      EXPECT_EQ(font.isBold(), exists && wanted.bold) << name;
      EXPECT_EQ(font.isItalic(), exists && wanted.italic) << name;
      // The face drawn is the face named, with the traits claimed: none synthesised.
      const QRawFont raw = QRawFont::fromFont(toQFont(font));
      EXPECT_EQ(raw.styleName().toStdString(), font.styleName) << name;
      const Traits drawn = faceTraits(family, raw.styleName());
      EXPECT_EQ(drawn.bold, font.isBold()) << name;
      EXPECT_EQ(drawn.italic, font.isItalic()) << name;
      EXPECT_EQ(font.size, 40) << name;
    }
  }
  if (checked < 2) GTEST_SKIP() << "the fonts of scripts/install-deps.sh are not installed";
}

TEST(FontTest, SizesAreBounded) {
  struct Case {
    double asked, kept;
  };
  const Case cases[] = {{std::nan(""), 0.5}, {-3, 0.5}, {0.1, 0.5}, {12.5, 12.5}, {1e300, 10'000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Font::named("DejaVu Sans", c.asked, false, false).size, c.kept) << c.asked;
  }
}

TEST(FontTest, ListsTheSystemsFamiliesSorted) {
  const std::vector<std::string> families = fontFamilies();
  ASSERT_FALSE(families.empty());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  const std::string installed = QFontInfo(QFont("DejaVu Sans")).family().toStdString();
  EXPECT_NE(std::find(families.begin(), families.end(), installed), families.end());
}

}  // namespace
}  // namespace lumatel
