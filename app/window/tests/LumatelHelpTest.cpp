/*
 * Checks the application's help as data: its table of topics, the blocks their markup parses into,
 * search, and the menu built from them. The fixture installs the table into the kit before each
 * test and clears the kit's shared state afterwards. Tests then read either LumatelHelp::topics(),
 * the application's 17, or QaroHelp::allTopics(), which puts the kit's "look" and "about" after
 * them for 19. Many checks address a topic by its position, so reordering the table means changing
 * indices in several tests.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "app/kit/QaroHelp.h"
#include "app/kit/QaroHelpCommands.h"
#include "app/kit/QaroHelpMarkup.h"
#include "app/kit/QaroKit.h"
#include "app/model/Tool.h"
#include "app/window/LumatelHelp.h"
#include "engine/core/AdjustmentType.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {
namespace {

// The topics and the application name are static in the kit and outlast a test, so TearDown()
// resets both; otherwise a later test in the same program would start with this table installed.
class LumatelHelpTest : public ::testing::Test {
 protected:
  void SetUp() override { QaroKit::install(std::nullopt, LumatelHelp::topics()); }
  void TearDown() override {
    QaroHelp::topics.clear();
    QaroKitHost::setAppName(std::nullopt);
  }
};

// Collects the headings in the order they stand in the body. A body without any gives an empty
// list, which is what the rows with {} expect.
QStringList headingsOf(const QString& body) {
  QStringList headings;
  for (const HelpBlock& block : helpBlocks(body)) {
    if (block.kind == HelpBlock::Kind::heading) headings << block.text;
  }
  return headings;
}

// The rows are matched to the topics by index, so a topic added or moved needs its row at the same
// place, and an added one a new count too.
TEST_F(LumatelHelpTest, TheSeventeenTopicsWithTheirTitlesKeywordsAndHeadings) {
  struct Row {
    const char* id;  // nullptr: an id of our own
    const char* title;
    QStringList keywords;
    QStringList headings;
  };
  const Row rows[] = {
      {"start",
       "Getting started",
       {"begin", "intro", "how to", "overview", "first", "window"},
       {"Your first edit, start to finish", "The window"}},
      {"layers",
       "Layers, groups, opacity and fill",
       {"layer", "group", "folder", "opacity", "fill", "blend", "merge", "flatten", "rasterize",
        "duplicate"},
       {"Kinds of layer", "Working with layers"}},
      {nullptr,
       "Layer masks and clipping",
       {"mask", "hide", "reveal", "clip", "clipping", "black", "white"},
       {"Clipping"}},
      {nullptr,
       "Adjustment layers",
       {"levels", "curves", "hue", "saturation", "color balance", "vibrance", "black and white",
        "photo filter", "gradient map", "posterize", "threshold", "exposure", "brightness",
        "contrast", "invert", "non-destructive"},
       {}},
      {"selecting",
       "Selection tools",
       {"select", "selection", "marquee", "lasso", "polygon", "magic wand", "tolerance",
        "quick select", "subject", "sky", "feather", "grow", "shrink", "vision", "ants"},
       {"Combining", "Refining (Select menu)"}},
      {"move-transform",
       "Move, transform, perspective, warp and crop",
       {"move", "transform", "scale", "rotate", "perspective", "warp", "crop", "image size",
        "canvas size", "flip", "resize"},
       {"Crop"}},
      {"painting",
       "Brush, eraser, smudge, gradient and paint bucket",
       {"brush", "paint", "eraser", "smudge", "gradient", "bucket", "fill", "eyedropper",
        "pressure", "tablet", "color"},
       {}},
      {"retouch",
       "Retouching: healing, clone, spot healing, red eye",
       {"heal", "healing", "clone", "stamp", "spot", "blemish", "red eye", "skin", "smooth",
        "portrait", "retouch", "face"},
       {}},
      {"toning",
       "Dodge, burn, sponge, blur and sharpen brushes",
       {"dodge", "burn", "sponge", "blur", "sharpen", "lighten", "darken", "desaturate",
        "exposure"},
       {}},
      {nullptr,
       "Smart Fill (remove objects)",
       {"content aware", "smart fill", "remove", "object", "inpaint", "erase object", "fill"},
       {}},
      {"filters",
       "Filters (with live preview)",
       {"filter", "blur", "gaussian", "motion", "sharpen", "unsharp", "noise", "grain", "distort",
        "twirl", "pinch", "pixelate", "stylize", "edges", "vignette", "preview"},
       {}},
      {"text-shapes",
       "Text, shapes and fill layers",
       {"text", "type", "font", "shape", "rectangle", "ellipse", "star", "arrow", "fill layer",
        "gradient", "pattern", "effects", "shadow", "stroke", "glow", "overlay", "fx"},
       {"Text (T)", "Shapes (H)", "Fill layers", "Layer effects (fx)"}},
      {"history",
       "Undo, History panel and snapshots",
       {"undo", "redo", "history", "snapshot", "step", "back"},
       {}},
      {"files",
       "Saving, opening, PSD and exporting",
       {"save", "open", "psd", "photoshop", "export", "jpeg", "png", "tiff", "heic", "copy",
        "paste", "place", "file"},
       {"Save (keeps everything)", "Photoshop PSD", "Export", "Copy and paste"}},
      {"autosave",
       "Autosave and crash recovery",
       {"autosave", "recover", "crash", "lost", "backup"},
       {}},
      {"keys",
       "Keyboard shortcuts",
       {"keyboard", "shortcut", "keys", "hotkey"},
       {"Tools (click the canvas first)", "Canvas", "Menus"}},
      {"privacy",
       "Privacy and what runs on your computer",
       {"privacy", "offline", "cloud", "internet", "upload", "vision", "ai"},
       {}},
  };
  const QList<QaroHelpTopic>& topics = LumatelHelp::topics();
  // A hard stop, because the loop below indexes both tables up to 16.
  ASSERT_EQ(topics.size(), 17);
  QStringList ids;
  for (int i = 0; i < 17; ++i) {
    const Row& row = rows[i];
    const QaroHelpTopic& topic = topics[i];
    SCOPED_TRACE(row.title);
    // Rows 2, 3 and 9 have no fixed id; the loop after this one checks theirs by rule.
    if (row.id != nullptr) {
      EXPECT_EQ(topic.id, row.id);
    }
    EXPECT_EQ(topic.title, row.title);
    // List equality covers order and length, so a keyword moved, added or dropped fails here.
    EXPECT_EQ(topic.keywords, row.keywords);
    EXPECT_EQ(headingsOf(topic.body), row.headings);
    ids << topic.id;
  }
  // Our own ids: short lower-case words, unlike every other id and the kit's two.
  for (int own : {2, 3, 9}) {
    const QString id = topics[own].id;
    EXPECT_EQ(id, id.toLower());
    EXPECT_FALSE(id.isEmpty());
    // The list holds this id as well, so a count of 1 means that no other topic shares it.
    EXPECT_EQ(ids.count(id), 1) << id.toStdString();
    EXPECT_NE(id, "look");
    EXPECT_NE(id, "about");
  }
}

TEST_F(LumatelHelpTest, TheTopicsCoverWhatTheyPromise) {
  const QList<QaroHelpTopic>& topics = LumatelHelp::topics();
  int startBullets = 0;
  for (const HelpBlock& block : helpBlocks(topics[0].body)) {
    if (block.kind == HelpBlock::Kind::bullet) ++startBullets;
  }
  // Only the total of 12 is checked, not how the bullets are divided between the topic's two
  // headings.
  EXPECT_EQ(startBullets, 7 + 5);
  EXPECT_EQ(helpBlocks(topics[0].body).front().kind, HelpBlock::Kind::paragraph);
  // One bullet per adjustment kind, and one per filter category.
  int adjustmentBullets = 0, filterBullets = 0;
  // Topic 3 is the one on adjustment layers and topic 10 the one on filters.
  for (const HelpBlock& block : helpBlocks(topics[3].body)) {
    if (block.kind == HelpBlock::Kind::bullet) ++adjustmentBullets;
  }
  for (const HelpBlock& block : helpBlocks(topics[10].body)) {
    if (block.kind == HelpBlock::Kind::bullet) ++filterBullets;
  }
  EXPECT_EQ(adjustmentBullets, 13);
  EXPECT_EQ(filterBullets, 5);
  for (std::string_view mode : {"Multiply", "Add (Linear Dodge)", "Luminosity", "Color Burn"}) {
    EXPECT_TRUE(topics[1].body.contains(QString::fromUtf8(mode.data(), mode.size())));
  }
  // Each list of the shortcut topic is one line, its entries separated by " · ".
  const std::vector<HelpBlock> keys = helpBlocks(topics[15].body);
  // Three headings, each followed by one paragraph, make six blocks: headings at 0, 2 and 4, lists
  // at 1, 3 and 5. The count is asserted first because the indices below depend on it.
  ASSERT_EQ(keys.size(), 6u);
  for (int line : {1, 3, 5}) {
    EXPECT_EQ(keys[line].kind, HelpBlock::Kind::paragraph);
    // More than five separators means at least seven entries in the list.
    EXPECT_GT(keys[line].text.count(QStringLiteral(" · ")), 5);
  }
  for (Tool tool : allCases<Tool>()) {
    // The hand tool is not looked for in this list, so its entry may be missing or worded
    // differently.
    if (tool == Tool::hand) continue;
    const QString key = QString::fromUtf8(toolKey(tool).data()).toUpper();
    const std::string_view name = toolName(tool);
    // An entry is the key in upper case, a space, and the tool's name cut at " (". A key "b" with
    // a name "Brush (soft)" would give "B Brush"; a name without a bracket stays whole.
    const QString entry =
        key + u' ' + QString::fromUtf8(name.data(), name.size()).section(" (", 0, 0);
    EXPECT_TRUE(keys[1].text.contains(entry)) << entry.toStdString();
  }
}

TEST_F(LumatelHelpTest, TheJoinedTextNamesEveryToolAdjustmentAndFilter) {
  QStringList parts;
  // Keywords are left out on purpose of the check: a name found only among them would not be
  // visible to a reader, and fails.
  for (const QaroHelpTopic& topic : QaroHelp::allTopics()) parts << topic.title + u' ' + topic.body;
  const QString text = parts.join(u'\n');
  auto expectNamed = [&](std::string_view full, const QString& named) {
    EXPECT_TRUE(text.contains(named)) << "missing \"" << named.toStdString() << "\" of " << full;
  };
  for (Tool tool : allCases<Tool>()) {
    const std::string_view name = toolName(tool);
    expectNamed(name, QString::fromUtf8(name.data(), name.size()).section(" (", 0, 0));
  }
  for (AdjustmentType type : allCases<AdjustmentType>()) {
    const std::string_view name = displayName(type);
    // A name with a slash counts as covered by its first part, so "Black/White" would need only
    // "Black".
    expectNamed(name, QString::fromUtf8(name.data(), name.size()).section('/', 0, 0));
  }
  for (const FilterDef& filter : FilterCatalog::all()) {
    // Two cuts, bracket first and then slash: "Blur / Soften (fast)" would become "Blur / Soften"
    // and then "Blur".
    QString named = QString::fromStdString(filter.name).section(" (", 0, 0);
    named = named.section(" /", 0, 0);
    expectNamed(filter.name, named);
  }
}

TEST_F(LumatelHelpTest, TextsNameThisBuildsKeysAndPlatform) {
  // Runs over all 19 topics, so the kit's own two have to follow the same rule.
  for (const QaroHelpTopic& topic : QaroHelp::allTopics()) {
    SCOPED_TRACE(topic.id.toStdString());
    const QString text = topic.title + u'\n' + topic.body;
    for (const char* glyph : {"⌘", "⇧", "⌥", "⌫"}) {
      EXPECT_FALSE(text.contains(QString::fromUtf8(glyph))) << glyph;
    }
    // The match is case-sensitive and finds parts of words: "options" passes, while "Options" at
    // the start of a sentence fails.
    for (const char* word : {"Mac", "Apple", "Finder", "macOS", "Option", "Command"}) {
      EXPECT_FALSE(text.contains(QString::fromUtf8(word))) << word;
    }
  }
  const QString privacy = LumatelHelp::topics()[16].body;
  EXPECT_TRUE(privacy.contains("OpenCV"));
  EXPECT_TRUE(privacy.contains("dlib"));
  EXPECT_TRUE(privacy.contains("never uploaded"));
  EXPECT_TRUE(privacy.contains("no account"));
  EXPECT_TRUE(privacy.contains("tracked"));
}

QStringList idsOf(const QList<QaroHelpTopic>& topics) {
  QStringList ids;
  for (const QaroHelpTopic& topic : topics) ids << topic.id;
  return ids;
}

TEST_F(LumatelHelpTest, SearchOverTheApplicationsTable) {
  const QList<QaroHelpTopic> all = QaroHelp::allTopics();
  ASSERT_EQ(all.size(), 19);
  EXPECT_EQ(all[17].id, "look");
  EXPECT_EQ(all[18].id, "about");

  // Results are ranked, so the first place matters: a word in the title comes before one in the
  // body alone.
  const QStringList heal = idsOf(QaroHelp::search("heal"));
  ASSERT_FALSE(heal.isEmpty());
  EXPECT_EQ(heal.front(), "retouch") << "the only title with the word";
  EXPECT_GT(heal.size(), 1) << "bodies that mention healing follow";
  EXPECT_EQ(idsOf(QaroHelp::search("PSD")).front(), "files");
  // "hotkey" is one of the keywords of "keys", so this finds the topic through the keyword list.
  EXPECT_EQ(idsOf(QaroHelp::search("hotkey")), QStringList{"keys"});
  EXPECT_EQ(idsOf(QaroHelp::search("credits")), QStringList{"about"});
  EXPECT_TRUE(QaroHelp::search("xylophone").isEmpty());
  // Two words: only topics with both, title hits first, each group in table order.
  const QList<QaroHelpTopic> both = QaroHelp::search("brush layer");
  // Turns true at the first result without a title hit. From then on a titled one is out of order:
  // titled, plain, titled fails at the third.
  bool seenPlain = false;
  for (const QaroHelpTopic& topic : both) {
    const QString title = topic.title.toLower();
    // One of the two words in the title is enough for a title hit, though the topic as a whole
    // must contain both.
    const bool titled = title.contains("brush") || title.contains("layer");
    EXPECT_FALSE(titled && seenPlain) << "a title hit after a plain one";
    seenPlain = seenPlain || !titled;
    const QString hay = (topic.title + topic.body + topic.keywords.join(' ')).toLower();
    EXPECT_TRUE(hay.contains("brush") && hay.contains("layer"));
  }
  // Keeps the loop from passing on an empty or nearly empty result.
  EXPECT_GE(both.size(), 3);
}

TEST_F(LumatelHelpTest, TheHelpMenuListsNineteenTopics) {
  QMenu help;
  QaroHelpCommands::addTo(&help);
  const QList<QAction*> items = help.actions();
  // Topic i stands at item i + 2, so the topics fill items 2 to 20. That puts "look", topic 17, at
  // 19 and "about", topic 18, at 20, with the website last at 22.
  ASSERT_EQ(items.size(), 1 + 1 + 19 + 1 + 1);
  EXPECT_EQ(items[0]->text(), "Lumatel Help");
  EXPECT_EQ(items[2]->text(), "Getting started");
  EXPECT_EQ(items[19]->text(), "Themes and interface zoom");
  EXPECT_EQ(items[20]->text(), "About Talvenor");
  EXPECT_EQ(items[22]->text(), "Talvenor Website");
}

}  // namespace
}  // namespace lumatel
