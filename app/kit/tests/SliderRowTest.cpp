/*
 * Checks the way from a bound double to the number on screen: printfNumber makes the text,
 * DoubleSlider maps doubles onto whole ticks, and SliderRow joins the two to a binding. A drag
 * writes through the binding on its way and calls onEnd at its end. In the other direction, a
 * value changed outside reaches the row through syncFromBinding, which must not write back. Bad
 * formats, bounds and values have defined fallbacks, and the tables list them.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <clocale>
#include <limits>

#include "app/kit/DoubleSlider.h"
#include "app/kit/Look.h"
#include "app/kit/PrintfNumber.h"
#include "app/kit/SliderRow.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class SliderRowTest : public KitTest {};

TEST(PrintfNumberTest, ValueTextFollowsPrintfRulesInTheCLocale) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  // 12.25, 0.5 and 2.5 are exact in binary and so are true ties, which go to the even digit: 12.2,
  // 0 and 2. -0.4 rounds to zero but keeps its sign. The width 8 in "%08.3e" adds no zeros, since
  // the text already has nine characters.
  const Case cases[] = {{"%.0f", 42.4, "42"},     {"%.0f", 7, "7"},
                        {"%.1f", 3.5, "3.5"},     {"%.1f", 12.25, "12.2"},
                        {"%.0f", 0.5, "0"},       {"%.0f", 2.5, "2"},
                        {"%+.2f%%", 5, "+5.00%"}, {"%08.3e", 1234.5, "1.234e+03"},
                        {"%g", 0.0001, "0.0001"}, {"%.0f", -0.4, "-0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(printfNumber(c.format, c.value), c.text) << c.format << " " << c.value;
  }
  // One digit, the point and 300 decimals make 302 characters.
  EXPECT_EQ(printfNumber("%.300f", 1).size(), 302) << "longer than the small buffer";
}

TEST(PrintfNumberTest, ADecimalCommaLocaleDoesNotReachTheText) {
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (german == static_cast<locale_t>(0)) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
  // uselocale changes the locale of this thread alone and returns the one to put back.
  const locale_t previous = uselocale(german);
  char plain[32];
  // Proves that the comma locale is really in force; without it, a locale that had no effect would
  // let the test pass for nothing.
  std::snprintf(plain, sizeof plain, "%.1f", 3.5);
  const QString ours = printfNumber("%.1f", 3.5);
  // The old locale must be back before the German one is freed, because a locale still in use must
  // not be freed.
  uselocale(previous);
  freelocale(german);
  EXPECT_STREQ(plain, "3,5") << "the locale writes a comma";
  EXPECT_EQ(ours, "3.5");
}

TEST(PrintfNumberTest, OnlySingleDoubleFormatsPass) {
  struct Case {
    const char* format;
    bool valid;
  };
  // A valid format has exactly one conversion that takes a double; "%%" is literal text and does
  // not count, so "%%%.1f%%" passes and "%%" alone does not. A star would need an extra int
  // argument and "%Lf" a long double. "%lf" is refused although printf itself would take it.
  const Case cases[] = {{"%.0f", true},     {"%5.2e", true},  {"%-+ #0g", true},    {"%A", true},
                        {"%%%.1f%%", true}, {"x %F y", true}, {"", false},          {"%", false},
                        {"%d", false},      {"%s", false},    {"%.1f %.1f", false}, {"%n", false},
                        {"%*f", false},     {"%.*f", false},  {"%lf", false},       {"%Lf", false},
                        {"100%", false},    {"%%", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isSingleDoubleFormat(c.format), c.valid) << '"' << c.format << '"';
  }
  // A refused format is replaced as a whole by "%.0f"; a valid one comes back unchanged.
  EXPECT_EQ(SliderRow::checkedFormat("%s"), "%.0f");
  EXPECT_EQ(SliderRow::checkedFormat("%.2f"), "%.2f");
}

TEST_F(SliderRowTest, PrintsTheBoundValueWithItsSuffix) {
  double value = 3.5;
  SliderRow row({.label = "Feather",
                 .value = Binding<double>::to(value),
                 .range = {0, 10},
                 .format = "%.1f",
                 .suffix = " px"});
  EXPECT_EQ(row.valueText(), "3.5 px");
  // Writing the variable directly tells the row nothing, so the new text appears after the sync.
  value = 7;
  row.syncFromBinding();
  EXPECT_EQ(row.valueText(), "7.0 px");
  double other = 42.4;
  SliderRow plain({.label = "Opacity", .value = Binding<double>::to(other), .range = {0, 100}});
  EXPECT_EQ(plain.valueText(), "42");
  SliderRow wrong({.label = "Bad",
                   .value = Binding<double>::to(other),
                   .range = {0, 100},
                   .format = "%s items"});
  // The whole format is dropped, its " items" included, and 42.4 prints as 42.
  EXPECT_EQ(wrong.valueText(), "42") << "a bad format prints %.0f";
  EXPECT_EQ(plain.slider()->palette().color(QPalette::Highlight), Look::current().accent.color())
      << "tinted with the accent";
}

// Presses the slider's handle, drags it over `steps` positions to the right, lets go.
void dragHandle(DoubleSlider& slider, int steps) {
  // The slider's own initStyleOption is protected, so the option is filled by hand. The style
  // needs range, position and orientation to tell where the handle lies.
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  const QRect handle =
      slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
  QPoint at = handle.center();
  // The lambda holds `at` by reference, so each event is sent at the current position. sendEvent
  // delivers at once, without an event loop.
  auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, slider.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &event);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  for (int i = 0; i < steps; ++i) {
    at += QPoint(5, 0);
    // No button changes during a move, but the left one must be reported as held for the move to
    // count as a drag.
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

TEST_F(SliderRowTest, ADragWritesManyValuesAndEndsOnce) {
  double value = 10;
  int writes = 0, ends = 0;
  SliderRow row({.label = "Size",
                 .value = {[&] { return value; },
                           [&](const double& v) {
                             value = v;
                             ++writes;
                           }},
                 .range = {0, 100},
                 .onEnd = [&] { ++ends; }});
  // The row needs a size and a finished layout before the drag, since the handle's position is
  // computed from the slider's geometry.
  row.resize(300, row.sizeHint().height());
  row.show();
  lumatel::testing::settle();
  dragHandle(*row.slider(), 6);
  // Six moves of 5 pixels must give at least five writes, while onEnd runs once for the whole
  // drag.
  EXPECT_GE(writes, 5);
  EXPECT_EQ(ends, 1);
  EXPECT_GT(value, 10);
  EXPECT_EQ(row.valueText(), printfNumber("%.0f", value));

  // A value set elsewhere goes in quietly.
  value = 80;
  // Only `writes` starts again from 0; `ends` keeps the 1 from the drag, so the check below
  // expects 1 and not 0.
  writes = 0;
  row.syncFromBinding();
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(row.slider()->doubleValue(), 80, 0.01);

  SliderRow quiet({.label = "No end", .value = Binding<double>::to(value), .range = {0, 1}});
  quiet.resize(300, quiet.sizeHint().height());
  quiet.show();
  lumatel::testing::settle();
  dragHandle(*quiet.slider(), 3);  // no onEnd: nothing runs, nothing breaks
}

TEST(DoubleSliderTest, StepsTicksAndBadValues) {
  struct Case {
    const char* name;
    double lower, upper;
    std::optional<double> step;
    int maximum;
    bool enabled;
  };
  // The maximum is the number of whole steps in the range: 10 / 0.5 = 20, and 10 / 3 gives 3. A
  // step that is missing, not positive, NaN or wider than the range falls back to the continuous
  // ticks. Bounds that are equal, reversed or not finite leave a single position and a disabled
  // slider.
  const Case cases[] = {
      {"a step", 0, 10, 0.5, 20, true},
      {"no step", 0, 10, std::nullopt, DoubleSlider::kContinuousTicks, true},
      {"a step of 0", 0, 10, 0.0, DoubleSlider::kContinuousTicks, true},
      {"a negative step", 0, 10, -1.0, DoubleSlider::kContinuousTicks, true},
      {"a NaN step", 0, 10, kNaN, DoubleSlider::kContinuousTicks, true},
      {"a step wider than the range", 0, 1, 5.0, DoubleSlider::kContinuousTicks, true},
      {"a step that does not divide", 0, 10, 3.0, 3, true},
      {"equal bounds", 5, 5, 1.0, 0, false},
      {"reversed bounds", 9, 2, 1.0, 0, false},
      {"a NaN bound", kNaN, 2, std::nullopt, 0, false},
      {"an infinite bound", 0, kInf, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoubleSlider slider(c.lower, c.upper, c.step);
    EXPECT_EQ(slider.maximum(), c.maximum);
    EXPECT_EQ(slider.isEnabled(), c.enabled);
  }

  DoubleSlider stepped(0, 10, 0.5);
  struct Value {
    double in;
    double shown;
  };
  // Values snap to the nearest tick: 3.3 / 0.5 = 6.6 goes to tick 7, shown as 3.5, and 3.2 / 0.5 =
  // 6.4 goes to tick 6, shown as 3.0. Values outside the range stop at its ends, and NaN goes to
  // the lower bound.
  const Value values[] = {{3.3, 3.5}, {3.2, 3.0}, {-4, 0},   {12, 10},
                          {kNaN, 0},  {kInf, 10}, {-kInf, 0}};
  for (const Value& v : values) {
    stepped.setDoubleValue(v.in);
    EXPECT_DOUBLE_EQ(stepped.doubleValue(), v.shown) << v.in;
  }
  // Every position the stepped slider can take lies on the step.
  for (int tick = 0; tick <= stepped.maximum(); ++tick) {
    stepped.setValue(tick);
    // 0.5 and its multiples are exact in binary, so the remainder can be compared with plain 0.
    EXPECT_DOUBLE_EQ(std::fmod(stepped.doubleValue(), 0.5), 0);
  }
  DoubleSlider continuous(-1, 1, std::nullopt);
  continuous.setDoubleValue(0.12345);
  EXPECT_NEAR(continuous.doubleValue(), 0.12345, 1e-4);
  DoubleSlider pinned(5, 5, std::nullopt);
  // A range without width has one value to show, so 7 reads back as 5.
  pinned.setDoubleValue(7);
  EXPECT_EQ(pinned.doubleValue(), 5);
}

TEST(DoubleSliderTest, TheWheelGoesToTheParent) {
  QWidget parent;
  DoubleSlider slider(0, 100, 1.0, &parent);
  slider.setDoubleValue(50);
  int announced = 0;
  // Connected after the starting value is set, so that setting is not counted.
  QObject::connect(&slider, &DoubleSlider::doubleValueChanged, [&] { ++announced; });
  // An angle delta of 120 is one notch of an ordinary wheel.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&slider, &wheel);
  // Qt offers a wheel event to the parent when the widget leaves it unaccepted, so a surrounding
  // scroll area can scroll while the value stays put.
  EXPECT_FALSE(wheel.isAccepted());
  EXPECT_EQ(slider.doubleValue(), 50);
  EXPECT_EQ(announced, 0);
}

}  // namespace
}  // namespace lumatel
