/*
 * Tests a segmented choice and a one-line label that cuts its text. The segmented tests bind an
 * int of their own to the control and check both directions: clicks and arrow keys must write the
 * int, and a change to the int must show in selectedIndex(). The label tests measure text with the
 * very font they hand to the label, so they can pick widths just above or well below what it
 * needs. Keys and tooltip requests are sent straight to the control as events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <memory>

#include "app/kit/CutText.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/Look.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using kittest::KitTest;
using lumatel::testing::renderWidget;
using lumatel::testing::settle;

class SegmentedControlTest : public KitTest {};

// Three segments tagged 10, 20, 30, bound to `value`.
std::unique_ptr<SegmentedControl> threeSegments(int& value, std::optional<double> width = 240) {
  // The binding refers to the caller's int and doesn't copy it, so `value` must outlive the
  // control; the tests declare it first. The tags differ from the indexes 0 to 2, so a mix-up of
  // the two would show.
  return std::make_unique<SegmentedControl>(SegmentedControl::Options{
      .segments = {{.text = "Linear", .help = "Linear gradient", .value = 10},
                   {.text = "Radial", .help = "Radial gradient", .value = 20},
                   {.symbol = "magnifyingglass", .help = "Reflected gradient", .value = 30}},
      .value = Binding<int>::to(value),
      .width = width});
}

TEST_F(SegmentedControlTest, AClickWritesTheSegmentsValueThroughTheBinding) {
  int value = 10;
  auto control = threeSegments(value);
  std::vector<int> activated;
  QObject::connect(control.get(), &SegmentedControl::activated,
                   [&](int chosen) { activated.push_back(chosen); });
  // Index 1 comes twice in a row: the second click changes nothing in `value`, yet `activated`
  // must still fire, which is why 20 stands twice in the expected list.
  for (int index : {2, 1, 1, 0}) {
    clickAt(*control, control->segmentRect(index).center());
    const int values[] = {10, 20, 30};
    EXPECT_EQ(value, values[index]);
    EXPECT_EQ(control->selectedIndex(), index);
  }
  EXPECT_EQ(activated, (std::vector<int>{30, 20, 20, 10}));

  // The choice is read through the binding: its owner changes it, the control follows.
  value = 20;
  EXPECT_EQ(control->selectedIndex(), 1);
  // No segment is tagged 99, so nothing is selected; the control must not hold on to segment 1.
  value = 99;
  EXPECT_EQ(control->selectedIndex(), std::nullopt);
}

TEST_F(SegmentedControlTest, TheArrowKeysStepThroughTheSegments) {
  int value = 20;
  auto control = threeSegments(value);
  const auto press = [&](Qt::Key key) {
    // Delivered directly, so the control needs neither to be shown nor to have the focus.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(control.get(), &event);
  };
  press(Qt::Key_Right);
  EXPECT_EQ(value, 30);
  press(Qt::Key_Right);
  EXPECT_EQ(value, 30) << "the last segment stays chosen";
  // From 30 the first two steps reach 20 and then 10; the third must stay at 10 and not wrap round
  // to the end.
  press(Qt::Key_Left);
  press(Qt::Key_Left);
  press(Qt::Key_Left);
  EXPECT_EQ(value, 10);
}

TEST_F(SegmentedControlTest, AnExactWidthIsSharedByTheSegmentsAndFollowsTheScale) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    int value = 10;
    std::unique_ptr<SegmentedControl> control;
    {
      // The scope ends before anything is measured, so the control must have taken up the scale
      // while it was being built.
      const Kit::ScaleScope scope(scale);
      // 241 doesn't divide by three: at scale 1 a share is 80.33, so the segments have to be 80 or
      // 81 wide and still add up to 241.
      control = threeSegments(value, 241);
    }
    EXPECT_EQ(control->width(), static_cast<int>(241 * scale));
    EXPECT_EQ(control->height(), static_cast<int>(24 * scale));
    int covered = 0;
    for (int i = 0; i < 3; ++i) {
      const QRect segment = control->segmentRect(i);
      EXPECT_EQ(segment.left(), covered) << "segments tile the width";
      EXPECT_NEAR(segment.width(), control->width() / 3.0, 1);
      // QRect::right() is the last column inside the rectangle, so one more is where the next
      // segment must begin. After the loop `covered` is the sum of the widths.
      covered = segment.right() + 1;
    }
    EXPECT_EQ(covered, control->width());
  }
}

TEST_F(SegmentedControlTest, WithoutAWidthItFillsItsRowButNeverCutsItsSegments) {
  int value = 10;
  auto control = threeSegments(value, std::nullopt);
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout gives the control to `row`, which then deletes it. `control` is empty from here on,
  // so the test finds the widget again through the row.
  layout->addWidget(control.release());
  auto* placed = row.findChild<SegmentedControl*>();
  row.resize(900, 40);
  row.show();
  settle();
  EXPECT_EQ(placed->width(), 900);
  const int widest = QFontMetrics(qaFont(11.5, FontWeight::semibold)).horizontalAdvance("Radial");
  // The segments share the width equally, so room for "Radial" in one of them means three times
  // its width in all.
  EXPECT_GE(placed->minimumSizeHint().width(), 3 * widest);
}

TEST_F(SegmentedControlTest, EachSegmentHasItsOwnTooltip) {
  int value = 10;
  auto control = threeSegments(value);
  control->show();
  settle();
  for (int index : {0, 1, 2}) {
    const QPoint at = control->segmentRect(index).center();
    // Built by hand, which spares the test the hover delay. The local point tells the control
    // which segment is meant; the global one is where a tip would appear.
    QHelpEvent help(QEvent::ToolTip, at, control->mapToGlobal(at));
    QCoreApplication::sendEvent(control.get(), &help);
    EXPECT_EQ(QToolTip::text(), control->segments()[static_cast<std::size_t>(index)].help);
  }
  // Keeps the last tip from staying up into the next test.
  QToolTip::hideText();
}

TEST_F(SegmentedControlTest, TheChosenSegmentIsLitWithTheAccent) {
  int value = 20;
  auto control = threeSegments(value);
  const QImage image = renderWidget(*control, control->size());
  const QColor accent = Look::current().accent.color();
  // Near the top of the lit segment, where the glow is strongest, clear of its text.
  const QRect lit = control->segmentRect(1);
  const QRgb inLit = image.pixel(lit.center().x(), lit.top() + 4);
  // Taken from the same row as the lit sample, so that the height within the control plays no part
  // in the difference.
  const QRgb inOther = image.pixel(control->segmentRect(0).center().x(), lit.top() + 4);
  // Adds up the gaps in red, green and blue, from 0 for the same colour to 765. The limit of 120
  // below thus allows about 40 a channel.
  const auto distance = [&](QRgb c) {
    return std::abs(qRed(c) - accent.red()) + std::abs(qGreen(c) - accent.green()) +
           std::abs(qBlue(c) - accent.blue());
  };
  EXPECT_LT(distance(inLit), 120) << kittest::describe(inLit);
  EXPECT_GT(distance(inOther), distance(inLit) + 100) << kittest::describe(inOther);
}

class ElidedLabelTest : public KitTest {};

TEST_F(ElidedLabelTest, ShowsOneLineCutAtItsEndWhenItDoesNotFit) {
  const QFont font = qaFont(11.5, FontWeight::medium);
  const QString text = QStringLiteral("Subject selected (on-device vision, on this computer).");
  const int full = QFontMetrics(font).horizontalAdvance(text);
  struct Case {
    QString given;
    int width;
    bool cut;
  };
  // Ten pixels more than the text needs must not cut it, and half of what it needs must. The last
  // two texts are short for their 400 pixels, so only the handling of line and paragraph breaks is
  // tested there.
  const Case cases[] = {
      {text, full + 10, false},
      {text, full / 2, true},
      {QStringLiteral("Layer\nwith a break"), 400, false},
      {QStringLiteral("Para\u2029graph"), 400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    ElidedLabel label(c.given, font);
    label.resize(c.width, label.sizeHint().height());
    const QString shown = label.shownText();
    EXPECT_EQ(label.text(), c.given);
    EXPECT_FALSE(shown.contains(u'\n'));
    EXPECT_FALSE(shown.contains(QChar::ParagraphSeparator));
    // U+2026 is the ellipsis as one character, not three full stops.
    EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut);
    EXPECT_EQ(label.isElided(), c.cut);
    // A cut text is reported whole, on one line, rather than in its shortened form; a text that
    // fits isn't reported.
    EXPECT_EQ(cutTextsOf(label), c.cut ? QStringList{oneLine(c.given)} : QStringList{});
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), c.width);
    if (!c.cut) {
      // Equal lengths show that each break is swapped for one character, neither dropped nor
      // doubled.
      EXPECT_EQ(shown.size(), c.given.size()) << "breaks become spaces";
    }
  }
}

TEST_F(ElidedLabelTest, ALongTextNeverWidensWhatHoldsIt) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  auto* label = new ElidedLabel(QString(500, u'W'), qaFont(11.5, FontWeight::medium));
  layout->addWidget(label);
  // 500 wide letters would need thousands of pixels. A minimum below 40, with the layout's margins
  // included, shows that the label asks for hardly any width of its own.
  EXPECT_LT(row.minimumSizeHint().width(), 40);
  row.resize(300, 30);
  row.show();
  settle();
  EXPECT_LE(label->width(), 300);
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));

  // There is no settle() before the check, so shownText() must answer for the new text at once.
  label->setText(QStringLiteral("Short"));
  EXPECT_EQ(label->shownText(), "Short");
}

}  // namespace
}  // namespace lumatel
