#include <gtest/gtest.h>

#include "app/kit/QaroAbout.h"
#include "app/kit/QaroKit.h"
#include "app/selftest/MakerChecks.h"

namespace lumatel {
namespace {

using LumatelSelfTest::MakerNaming;

TEST(MakerChecksTest, HelpNeverNamesTheMakerByItsBareWord) {
  const MakerNaming maker{"Talvenor Works", "Talvenor", QUrl("https://qaro.example")};
  struct Case {
    const char* help;
    bool passes;
  };
  const Case cases[] = {
      {"Made by Talvenor Works. Ask Talvenor Works.", true},
      {"Made by Talvenor Works, or just Talvenor.", false},
      {"Nothing about the maker.", true},
      // Case-sensitive: a lower-case word is no mention of the name.
      {"talvenor in a web address", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help);
    EXPECT_EQ(LumatelSelfTest::noBareName(c.help, maker), c.passes);
  }
  EXPECT_FALSE(LumatelSelfTest::noBareName("any help", {"", "", QUrl("https://qaro.example")}));
}

TEST(MakerChecksTest, TheCreditNamesTheFirmWithItsLink) {
  const QUrl site("https://qaro.example");
  const MakerNaming maker{"Talvenor Works", "Talvenor", site};
  struct Case {
    const char* name;
    MakerNaming maker;
    QString line;
    QUrl link;
    bool passes;
  };
  const Case cases[] = {
      {"the firm and its site", maker, "by Talvenor Works (QARO)", site, true},
      {"the bare word only", maker, "by Talvenor (QARO)", site, false},
      {"another link", maker, "by Talvenor Works (QARO)", QUrl("https://qaro.example/x"), false},
      // Every text holds an empty name: an unset firm name must fail, not pass by default.
      {"no firm name set", {"", "", site}, "by  (QARO)", site, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LumatelSelfTest::creditsMaker(c.line, c.link, c.maker), c.passes);
  }
}

// The build's own maker setting names the maker the run's header credits ("by Talvenor (Qaro)"),
// and the credit line and the About link satisfy it.
TEST(MakerChecksTest, TheKitsMakerSettingIsComplete) {
  const MakerNaming maker = LumatelSelfTest::kitMaker();
  EXPECT_EQ(maker.firmName, "Talvenor");
  EXPECT_EQ(maker.nameWord, "Talvenor");
  EXPECT_EQ(QaroAbout::creditLine(), "by Talvenor (Qaro)");
  EXPECT_TRUE(
      LumatelSelfTest::creditsMaker(QaroAbout::creditLine(), QaroKitHost::creditURL(), maker));
}

}  // namespace
}  // namespace lumatel
