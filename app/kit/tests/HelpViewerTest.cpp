/*
 * Covers the help viewer from three angles: which topic its page shows, how the search text
 * filters the sidebar rows, and how the result is laid out and painted. The topic choice is first
 * checked as a plain function over a table of cases, then through live viewers driven by their
 * search editor and by row clicks. The fixture puts three topics in the process-wide list before a
 * test builds its viewer, and empties the list again afterwards. Painting and size checks render
 * the viewer first, because row positions and label heights depend on the layout.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "app/kit/QaSearchField.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/QaroHelpViewer.h"
#include "app/kit/QaroKit.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

QaroHelpTopic topic(const char* id, const char* title, const QString& body = "Body.") {
  return {id, title, body, {}};
}

class HelpViewerTest : public kittest::KitTest {
 protected:
  void SetUp() override {
    kittest::KitTest::SetUp();
    // Only the first body has a heading and a bullet, which the page test reads back as separate
    // labels. The letters "sav" occur only in the third topic, so that search leaves one row.
    QaroHelp::topics = {topic("start", "Getting started", "## The window\n• Tools on the left."),
                        topic("retouch", "Retouching", "Heal spots."),
                        topic("files", "Saving files", "Save and export.")};
  }
  void TearDown() override {
    // The list is static and outlives the fixture, so topics left here would show up in the next
    // test's viewer.
    QaroHelp::topics.clear();
    kittest::KitTest::TearDown();
  }
  static void type(QaroHelpViewer& viewer, const QString& text) {
    // setText replaces the whole text at once and emits textChanged but not textEdited, so the
    // filtering has to react to programmatic changes too.
    viewer.searchField()->editor()->setText(text);
  }
};

TEST(HelpCurrentTopicTest, SelectedThenInitialThenFirstResult) {
  const QList<QaroHelpTopic> all{topic("a", "A"), topic("b", "B"), topic("c", "C")};
  // Leaves out "a" and reverses the other two, so "the first result" (c) cannot be mistaken for
  // the first of all topics (a).
  const QList<QaroHelpTopic> some{topic("c", "C"), topic("b", "B")};
  struct Case {
    const char* name;
    std::optional<QString> selected, initial;
    QList<QaroHelpTopic> results;
    std::optional<QString> expected;
  };
  // A wanted id is looked up among all topics, not just the results: "a" with no results still
  // gives "a". An id found nowhere counts as not wanted, so "zz" falls through to the first
  // result, "c", or to nothing when there are no results.
  const Case cases[] = {
      {"nothing wanted: the first result", {}, {}, some, "c"},
      {"the initial topic", {}, QString("a"), some, "a"},
      {"the selection wins", QString("b"), QString("a"), some, "b"},
      {"filtered out, still shown", QString("a"), {}, {}, "a"},
      {"an unknown id: the first result", QString("zz"), {}, some, "c"},
      {"an unknown initial id", {}, QString("zz"), all, "a"},
      {"no results and nothing wanted", {}, {}, {}, std::nullopt},
      {"no results and an unknown id", {}, QString("zz"), {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto current = QaroHelpViewer::currentTopic(c.selected, c.initial, c.results, all);
    EXPECT_EQ(current ? std::optional<QString>(current->id) : std::nullopt, c.expected) << c.name;
  }
}

TEST_F(HelpViewerTest, OpenedWithoutATopicItFollowsTheFirstResultUntilAClick) {
  QaroHelpViewer viewer;
  EXPECT_EQ(viewer.pageTopic(), "start");
  EXPECT_EQ(viewer.highlightedRow(), "start");
  // The last two rows are not from SetUp: the viewer lists built-in topics after the host's own.
  EXPECT_EQ(viewer.rowIDs(), (QStringList{"start", "retouch", "files", "look", "about"}));
  type(viewer, "sav");
  EXPECT_EQ(viewer.rowIDs(), QStringList{"files"});
  EXPECT_EQ(viewer.pageTopic(), "files") << "the page follows the first result";
  type(viewer, "");
  EXPECT_EQ(viewer.pageTopic(), "start");

  // The click pins the topic. Searching "sav" then removes the "retouch" row while the page keeps
  // showing it, which is why no row is highlighted at the end.
  qobject_cast<QAbstractButton*>(viewer.row("retouch"))->click();
  EXPECT_EQ(viewer.selected(), "retouch");
  EXPECT_EQ(viewer.pageTopic(), "retouch");
  type(viewer, "sav");
  EXPECT_EQ(viewer.pageTopic(), "retouch") << "after a click the page stays";
  EXPECT_FALSE(viewer.highlightedRow().has_value());
}

TEST_F(HelpViewerTest, OpenedAtATopicOrAtAnUnknownOne) {
  QaroHelpViewer atRetouch(QString("retouch"));
  EXPECT_EQ(atRetouch.pageTopic(), "retouch");
  EXPECT_EQ(atRetouch.highlightedRow(), "retouch");
  // A topic given at construction holds the page through a search just as a click does, although
  // nothing was selected by hand.
  type(atRetouch, "save");
  EXPECT_EQ(atRetouch.pageTopic(), "retouch");
  EXPECT_FALSE(atRetouch.highlightedRow().has_value());

  QaroHelpViewer unknown(QString("no-such-topic"));
  EXPECT_EQ(unknown.pageTopic(), "start");
}

TEST_F(HelpViewerTest, NothingFoundShowsTheQueryAsTypedAndAnEmptyPage) {
  QaroHelpViewer viewer;
  type(viewer, "  Zebra Stripes ");
  EXPECT_TRUE(viewer.rowIDs().isEmpty());
  // The message quotes the query with its outer spaces and capitals, so it must not be built from
  // a trimmed or lowercased copy.
  EXPECT_EQ(viewer.nothingFoundText(), "Nothing found for \"  Zebra Stripes \".");
  EXPECT_FALSE(viewer.pageTopic().has_value());
  EXPECT_TRUE(viewer.page()->findChildren<QLabel*>().isEmpty());
}

TEST_F(HelpViewerTest, ThePageShowsTitleBlocksDividerAndCreditSelectable) {
  QaroHelpViewer viewer;
  auto* title = viewer.page()->findChild<QLabel*>("pageTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Getting started");
  EXPECT_EQ(title->font().pixelSize(), 22);
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_TRUE(title->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(title->textInteractionFlags() & Qt::TextSelectableByKeyboard);
  QStringList texts;
  for (QLabel* label : viewer.page()->findChildren<QLabel*>()) texts << label->text();
  // The list is exact and ordered: the "## " marker is stripped from the heading, and a bullet
  // line becomes two labels, the sign and its text.
  EXPECT_EQ(texts, (QStringList{"Getting started", "The window", "•", "Tools on the left."}));
}

TEST_F(HelpViewerTest, LayoutKeepsTheSidebarWidthAndTheMinimumSize) {
  QaroHelpViewer viewer;
  EXPECT_EQ(viewer.minimumSize(), QSize(680, 440));
  for (QSize size : {QSize(680, 440), QSize(1400, 900)}) {
    lumatel::testing::renderWidget(viewer, size);
    EXPECT_EQ(viewer.sidebar()->width(), 260);
  }
}

TEST_F(HelpViewerTest, ALongParagraphInANarrowWindowIsNotCutShort) {
  // The sentence has 58 characters, so this makes 1740. It is used once as a paragraph and once as
  // a bullet, which gives the two labels counted below.
  const QString words =
      QString("A long paragraph about the healing brush and its texture. ").repeated(30);
  QaroHelp::topics = {topic("long", "Long", words + "\n• " + words)};
  QaroHelpViewer viewer;
  lumatel::testing::renderWidget(viewer, {680, 440});
  int checked = 0;
  for (QLabel* label : viewer.page()->findChildren<QLabel*>()) {
    // Skips the title and the bullet sign. The count after the loop guards against a page where
    // this filter skips everything and the checks never run.
    if (!label->wordWrap() || label->text().size() < 100) continue;
    ++checked;
    // heightForWidth gives the height the wrapped text needs at the width it really got, so a
    // smaller label would lose its last lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GT(label->height(), 200) << "many lines at this width";
  }
  EXPECT_EQ(checked, 2);
  // The page scrolls to reach the end instead of clipping it.
  auto* scroll = qobject_cast<QScrollArea*>(viewer.page()->parentWidget()->parentWidget());
  // A scroll area's content is a child of its viewport, so the area is two parents up. Another
  // widget in between would turn the cast into null.
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(HelpViewerTest, TheHighlightedRowIsDrawnOnTheAccent) {
  QaroHelpViewer viewer(QString("retouch"));
  const QImage image = lumatel::testing::renderWidget(viewer, {800, 500});
  const QWidget* row = viewer.row("retouch");
  const QWidget* plain = viewer.row("files");
  // The image covers the whole viewer, so a point in a row has to be mapped to the viewer's
  // coordinates first. It lies 4 pixels in from the row's left edge.
  const QRgb lit = image.pixel(row->mapTo(&viewer, QPoint(4, row->height() / 2)));
  const QRgb unlit = image.pixel(plain->mapTo(&viewer, QPoint(4, plain->height() / 2)));
  const QColor accent = QaroKitHost::theme().accent;
  EXPECT_GT(qBlue(lit), qBlue(unlit) + 60) << kittest::describe(lit);
  // With no stored theme the accent's blue is 242, so the lit pixel needs at least 192.
  EXPECT_LE(std::abs(qBlue(lit) - accent.blue()), 50);
}

}  // namespace
}  // namespace lumatel
