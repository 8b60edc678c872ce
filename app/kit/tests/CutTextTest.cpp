/*
 * Gives kit and Qt widgets chosen sizes and checks which of their texts are reported as cut.
 * cutTextsOf answers for a single widget with the bare texts, while cutTextsIn looks through a
 * widget's children and puts the widget's class and object name before the text. The usual course
 * is to size a widget from its own sizeHint or heightForWidth, expect an empty list, then take
 * room away and expect the text. This holds the reports and the size hints to each other: a hint
 * too small for its text fails the first half.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "app/kit/Caption.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/CutText.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/LookText.h"
#include "app/kit/MiniSwitch.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

class CutTextTest : public KitTest {};

// Each widget at its own size hint shows its text whole; squeezed to half its width it does
// not, and says which text it cut.
TEST_F(CutTextTest, WidgetsAtTheirSizeReadWholeAndSqueezedReportTheirText) {
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    QString text;
  };
  const QString words = QStringLiteral("Preview on the picture");
  const Case cases[] = {
      {"a Qt label", [&] { return new QLabel(words); }, words},
      {"a Qt check box", [&] { return new QCheckBox(words); }, words},
      {"a painted text", [&] { return new LookText(words, qaFont(11), &Look::dim); }, words},
      {"a chrome button", [&] { return new ChromeButton(words, false, true); }, words},
      {"a switch", [&] { return new MiniSwitch(words, qaFont(11, FontWeight::bold), {}); }, words},
  };
  for (const double scale : {1.0, 1.3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      // Declared before the widget and so destroyed after it: the widget is made, measured and
      // checked under one and the same scale.
      const Kit::ScaleScope scope(scale);
      std::unique_ptr<QWidget> widget(c.make());
      widget->resize(widget->sizeHint());
      EXPECT_EQ(cutTextsOf(*widget), QStringList{});
      // The height stays at the hint, so width is all that is lacking. The report must give the
      // whole text, not the shortened form that is drawn.
      widget->resize(widget->sizeHint().width() / 2, widget->sizeHint().height());
      EXPECT_EQ(cutTextsOf(*widget), QStringList{c.text});
    }
  }
}

TEST_F(CutTextTest, TextsLetWrapGoOnTheNextLineAndOnlyAWordTooWideIsCut) {
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
  };
  const Case cases[] = {
      {"a caption", [] { return new Caption(QStringLiteral("Filters on the current layer")); }},
      {"a wrapping button",
       [] {
         auto* button = new ChromeButton(QStringLiteral("Add Noise / Film Grain"), false, true);
         button->setWrapping(true);
         return button;
       }},
      {"a wrapped Qt label",
       [] {
         auto* label = new QLabel(QStringLiteral("Only the selection changes at all"));
         label->setWordWrap(true);
         return label;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> widget(c.make());
    const QSize line = widget->sizeHint();
    // A widget without height-for-width returns -1 from heightForWidth(), and the sizes computed
    // from it below would mean nothing.
    ASSERT_TRUE(widget->hasHeightForWidth());
    // Two thirds is too narrow for the text on one line but leaves room for its single words: a
    // line of 150 pixels gets 100 and has to go on in a second one.
    const int narrow = line.width() * 2 / 3;
    const int tall = widget->heightForWidth(narrow);
    EXPECT_GT(tall, line.height()) << "two lines";
    widget->resize(narrow, tall);
    EXPECT_EQ(cutTextsOf(*widget), QStringList{});
    widget->resize(narrow, line.height());
    EXPECT_EQ(cutTextsOf(*widget).size(), 1) << "its second line has no room";
  }

  // In a column, a caption narrower than its line takes the height of its lines.
  QWidget column;
  // The margins are zero so that the caption gets the full width of the column, half of its
  // one-line hint.
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* caption = new Caption(QStringLiteral("Filters (on the current pixel layer, live preview)"));
  layout->addWidget(caption);
  // The stretch takes up what is left of the 200 pixels. Without it the caption could be tall
  // merely because the column is, and the height check would prove nothing.
  layout->addStretch(1);
  column.resize(caption->sizeHint().width() / 2, 200);
  // The layout does its work once the column is shown and pending events have run; before that the
  // caption's height says nothing.
  column.show();
  lumatel::testing::settle();
  EXPECT_GT(caption->height(), caption->sizeHint().height());
  EXPECT_EQ(cutTextsIn(column), QStringList{});

  // A single word wider than its room cannot wrap.
  Caption word(QStringLiteral("Supercalifragilistic"));
  // The height is the one the word asks for at this width, so a cut can come from the width alone.
  word.resize(word.sizeHint().width() / 2, word.heightForWidth(word.sizeHint().width() / 2));
  // The caption draws capitals, and the report gives the text as drawn, not as it was passed in.
  EXPECT_EQ(cutTextsOf(word), QStringList{QStringLiteral("SUPERCALIFRAGILISTIC")});
}

// The width option acts as a lower bound for segments that show text: 230 is kept for two short
// words, while 120 grows until "Perspective" fits. Segments with a symbol do not count their text,
// so 40 stays 40 even with "Replace" among them.
TEST_F(CutTextTest, AFixedWidthSegmentedControlWidensOnlyAsFarAsItsTextsNeed) {
  const auto picker = [](std::vector<SegmentedControl::Segment> segments, double width) {
    return std::make_unique<SegmentedControl>(
        SegmentedControl::Options{.segments = std::move(segments), .width = width});
  };
  const auto roomy = picker({{.text = "Free"}, {.text = "Warp"}}, 230);
  EXPECT_EQ(roomy->width(), 230) << "wide enough as it is";
  const auto tight = picker({{.text = "Free"}, {.text = "Perspective"}, {.text = "Warp"}}, 120);
  EXPECT_GT(tight->width(), 120);
  EXPECT_EQ(tight->cutTexts(), QStringList{});
  EXPECT_EQ(tight->shownText(1), "Perspective");
  const auto symbols = picker(
      {{.text = "Replace", .symbol = "square"}, {.text = "Add", .symbol = "plus.square"}}, 40);
  EXPECT_EQ(symbols->width(), 40) << "a symbol segment shows no text";
}

TEST_F(CutTextTest, ATreeReportsOnlyWhatIsShownWithTheWidgetThatCutIt) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* shown = new QLabel(QStringLiteral("A label far too long for its room"));
  shown->setObjectName("tooLong");
  // Both labels get the same narrow width, so the hidden one would be reported as well if it were
  // counted.
  shown->setFixedWidth(40);
  auto* hidden = new QLabel(QStringLiteral("Hidden and far too long for its room"));
  hidden->setFixedWidth(40);
  hidden->hide();
  layout->addWidget(shown);
  layout->addWidget(hidden);
  root.resize(200, 100);
  // The root itself is not shown, so isVisible() is false for both labels. What sets them apart is
  // the explicit hide() on the second.
  EXPECT_EQ(
      cutTextsIn(root),
      QStringList{QStringLiteral("QLabel \"tooLong\": \"A label far too long for its room\"")});
}

}  // namespace
}  // namespace lumatel
