/*
 * Checks how the host's help topics are merged with the kit's own, how a query picks and orders
 * them, and how a topic's body is split into headings, bullets and paragraphs. The fixture fills
 * QaroHelp::topics and the application name, both shared by the whole process, and clears them
 * after each test. Search covers the merged list, so the kit's topics turn up in results next to
 * the host's. The markup test depends on none of this state and does without the fixture.
 */
#include <gtest/gtest.h>

#include "app/kit/QaroHelp.h"
#include "app/kit/QaroHelpMarkup.h"
#include "app/kit/QaroHelpViewer.h"
#include "app/kit/QaroKit.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

// A small host table: titles, bodies and keywords chosen to show each search rule.
QList<QaroHelpTopic> hostTopics() {
  // The fields are id, title, body and keywords. "brush" occurs in one title but in three bodies,
  // and "layer" in one title and two bodies, which is what the ranking cases rely on. Changing a
  // word here can change the expected results of the search test.
  return {
      {"paint", "Painting with brushes", "Pick a brush and paint on a layer.", {"tablet"}},
      {"cafe", "Café colours", "Warm tones for a résumé photo.", {"coffee"}},
      {"heal", "Healing", "Heal blemishes. The brush blends.", {}},
      {"layers", "Layers", "Stack layers; every brush paints on one layer.", {"stack"}},
      {"keys", "Keyboard shortcuts", "One key per tool.", {"hotkey"}},
  };
}

class HelpTopicsTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    kittest::KitTest::SetUp();
    QaroHelp::topics = hostTopics();
    QaroKitHost::setAppName("Darkroom");
  }
  void TearDown() override {
    QaroHelp::topics.clear();
    // nullopt takes the name away altogether, which is not the same as setting an empty one.
    QaroKitHost::setAppName(std::nullopt);
    kittest::KitTest::TearDown();
  }
};

// Keeps the order of the topics, so comparing two id lists checks the ranking and not just the
// selection.
QStringList ids(const QList<QaroHelpTopic>& topics) {
  QStringList list;
  for (const QaroHelpTopic& topic : topics) list << topic.id;
  return list;
}

TEST_F(HelpTopicsTest, TheKitAddsItsTwoTopicsUnlessTheHostHasThem) {
  const QaroHelpTopic ownLook{"look", "Our look", "", {}};
  const QaroHelpTopic ownAbout{"about", "Our about", "", {}};
  struct Case {
    const char* name;
    QList<QaroHelpTopic> host;
    QStringList expected;
  };
  // The host's topics come first in their own order, then whichever of look and about is missing,
  // in that order. With a host about alone, the kit's look is therefore added behind it.
  const Case cases[] = {
      {"the host's table",
       hostTopics(),
       {"paint", "cafe", "heal", "layers", "keys", "look", "about"}},
      {"no host topics", {}, {"look", "about"}},
      {"a host look", {ownLook}, {"look", "about"}},
      {"a host about", {ownAbout}, {"about", "look"}},
      {"both", {ownAbout, ownLook}, {"about", "look"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QaroHelp::topics = c.host;
    const QList<QaroHelpTopic> all = QaroHelp::allTopics();
    EXPECT_EQ(ids(all), c.expected);
    for (const QaroHelpTopic& topic : all) {
      // contains() uses the topic's equality, so this branch runs just for the cases whose host
      // table holds ownLook.
      if (topic.id == "look" && c.host.contains(ownLook)) {
        EXPECT_EQ(topic.title, "Our look") << "the host's own topic is kept";
      }
    }
  }
}

TEST_F(HelpTopicsTest, TheKitsOwnTopics) {
  const QaroHelpTopic look = QaroHelp::lookTopic();
  EXPECT_EQ(look.title, "Themes and interface zoom");
  EXPECT_EQ(look.keywords, (QStringList{"color", "colour", "theme", "zoom", "bigger", "smaller",
                                        "text size", "font size", "dark"}));
  QStringList headings;
  int bullets = 0;
  // Counts the blocks by kind after parsing, so the test also shows that the body's markup is
  // understood and not merely present.
  for (const HelpBlock& block : helpBlocks(look.body)) {
    if (block.kind == HelpBlock::Kind::heading) headings << block.text;
    if (block.kind == HelpBlock::Kind::bullet) ++bullets;
  }
  EXPECT_EQ(headings, (QStringList{"Themes", "Interface zoom"}));
  EXPECT_EQ(bullets, 3);
  for (const QaroTheme& theme : QaroThemes::builtIn()) {
    // The body has to name each built-in theme, so adding or renaming one must show up in the help
    // text too.
    EXPECT_TRUE(look.body.contains(theme.name())) << theme.name().toStdString();
  }
  EXPECT_TRUE(look.body.contains("85 % to 200 %"));

  const QaroHelpTopic about = QaroHelp::aboutTopic();
  EXPECT_EQ(about.title, "About Talvenor");
  EXPECT_EQ(about.keywords,
            (QStringList{"qaro", "support", "contact", "website", "talvenor", "credits"}));
  EXPECT_EQ(about.body,
            "Darkroom is made by Talvenor (Qaro).\n\nWebsite, updates and support: "
            "https://qaro.example/support");
  QaroKitHost::setAppName("Other");
  EXPECT_TRUE(QaroHelp::aboutTopic().body.startsWith("Other is made by ")) << "built on each read";

  QaroHelpTopic twin = about;
  twin.keywords << "more";
  EXPECT_FALSE(twin == about) << "keywords count for equality";
}

// A word matches anywhere inside another: "brush" finds "Brushed", but "brushes" does not find
// "brush". Each word may match in a different field. For "brush layer", paint has the first word
// in its title and the second in its body, layers the reverse; they rank equally and keep the
// table's order. Heal drops out because it has no "layer".
TEST_F(HelpTopicsTest, SearchKeepsTopicsWithEveryWordAndRanksTitleHitsFirst) {
  const QStringList everything = ids(QaroHelp::allTopics());
  struct Case {
    const char* query;
    QStringList expected;
  };
  const Case cases[] = {
      {"", everything},
      {"   ", everything},
      {"\t\n \r\n", everything},
      {"heal", {"heal"}},
      {"HEAL", {"heal"}},
      {"brush", {"paint", "heal", "layers", "look"}},  // the title hit first; "Brushed Gray"
      {"layer", {"layers", "paint"}},                  // title first, then in order
      {"brush layer", {"paint", "layers"}},            // both words, either in a title
      {"layer\nbrush", {"paint", "layers"}},
      {"cafe", {"cafe"}},  // no accent in the query
      {"CAFÉ", {"cafe"}},
      {"résumé", {"cafe"}},  // accent in the query only
      {"resume", {"cafe"}},
      {"coffee", {"cafe"}},  // a keyword only
      {"hotkey", {"keys"}},
      {"credits", {"about"}},
      {"paint paint  paint", {"paint", "layers"}},  // repeated words count once
      {"brushes layer", {"paint"}},
      {"nowhere", {}},
      {"brush nowhere", {}},
      {"keys", {}},  // ids are not searched
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ids(QaroHelp::search(c.query)), c.expected) << '"' << c.query << '"';
  }
}

TEST_F(HelpTopicsTest, AVeryLongPastedQueryIsAnsweredLikeItsDistinctWords) {
  // The text has 240,000 characters and 40,001 words, of which three are distinct. The word that
  // matches nothing comes last, so a search that read only the beginning of the query would
  // wrongly return topics.
  const QString pasted = QString("brush layer ").repeated(20000) + "nowhere";
  EXPECT_TRUE(QaroHelp::search(pasted).isEmpty());
  EXPECT_EQ(ids(QaroHelp::search(QString("brush layer ").repeated(20000))),
            (QStringList{"paint", "layers"}));
}

TEST(HelpMarkupTest, LinesBecomeHeadingsBulletsAndParagraphs) {
  using Kind = HelpBlock::Kind;
  struct Case {
    const char* name;
    QString body;
    std::vector<HelpBlock> blocks;
  };
  // Spaces are trimmed from a line before its marker is looked for. "## " thus shrinks to "##", no
  // longer has the space a marker needs, and becomes a paragraph. A marker takes exactly one space
  // with it, so "##  Spaced" keeps the second. The vertical tab must survive, although
  // QString::trimmed() would remove it, so that function cannot simply do the trimming here.
  const Case cases[] = {
      {"the three kinds",
       "## Crop\n• First\nPlain words.",
       {{Kind::heading, "Crop"}, {Kind::bullet, "First"}, {Kind::paragraph, "Plain words."}}},
      {"blank lines only separate",
       "\n\nOne\n\n\nTwo\n",
       {{Kind::paragraph, "One"}, {Kind::paragraph, "Two"}}},
      {"spaces only", "   \n\t\t", {}},
      {"no-break spaces only", QString::fromUtf8("\u00a0\u00a0 \u2009\u3000"), {}},
      {"a tab-indented bullet", "\t• Indented", {{Kind::bullet, "Indented"}}},
      {"trailing spaces and no-break spaces",
       QString::fromUtf8("  Text \u00a0"),
       {{Kind::paragraph, "Text"}}},
      {"## without its space", "##Heading", {{Kind::paragraph, "##Heading"}}},
      {"• without its space", "•Item", {{Kind::paragraph, "•Item"}}},
      {"nothing but ## and a space", "## ", {{Kind::paragraph, "##"}}},
      {"nothing but • and a space", "• ", {{Kind::paragraph, "•"}}},
      {"numbered steps are paragraphs", "1. Select it.", {{Kind::paragraph, "1. Select it."}}},
      {"a heading keeps what follows", "##  Spaced", {{Kind::heading, " Spaced"}}},
      {"a vertical tab is no space", "\vText", {{Kind::paragraph, "\vText"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QaroHelpViewer::blocks(c.body), c.blocks) << c.name;
  }
}

}  // namespace
}  // namespace lumatel
