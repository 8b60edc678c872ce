// The chrome's focus rule as the kit's style applies it: controls that are no text entry take
// the keyboard by Tab only; text entry, lists and widgets with a rule of their own keep theirs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/kit/KitStyle.h"

namespace lumatel {
namespace {

TEST(ChromeFocusTest, ControlsTakeTheKeyboardByTabOnlyAndTextEntryKeepsItsRule) {
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    Qt::FocusPolicy expected;
  };
  const auto editableCombo = [] {
    auto* combo = new QComboBox;
    combo->setEditable(true);
    return combo;
  };
  const auto withPolicy = [](QWidget* widget, Qt::FocusPolicy policy) {
    widget->setFocusPolicy(policy);
    return widget;
  };
  const Case cases[] = {
      {"a push button", [] { return new QPushButton; }, Qt::TabFocus},
      {"a check box", [] { return new QCheckBox; }, Qt::TabFocus},
      {"a tool button", [] { return new QToolButton; }, Qt::TabFocus},
      {"a slider", [] { return new QSlider; }, Qt::TabFocus},
      {"a pop-up choice", [] { return new QComboBox; }, Qt::TabFocus},
      {"a tab bar", [] { return new QTabBar; }, Qt::TabFocus},
      {"a scroll area", [] { return new QScrollArea; }, Qt::TabFocus},
      {"a button that takes no focus at all",
       [&] { return withPolicy(new QPushButton, Qt::NoFocus); }, Qt::NoFocus},
      {"a line edit", [] { return new QLineEdit; }, Qt::StrongFocus},
      {"a text editor", [] { return new QPlainTextEdit; }, Qt::StrongFocus},
      {"a text browser", [] { return new QTextBrowser; }, Qt::StrongFocus},
      {"a spin box", [] { return new QSpinBox; }, Qt::WheelFocus},
      {"an editable combo box", editableCombo, Qt::WheelFocus},
      {"a list", [] { return new QListView; }, Qt::StrongFocus},
      {"a widget with its own rule, as the canvas",
       [&] { return withPolicy(new QWidget, Qt::StrongFocus); }, Qt::StrongFocus},
  };
  KitStyle style;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QWidget> widget(c.make());
    const Qt::FocusPolicy before = widget->focusPolicy();
    style.polish(widget.get());
    EXPECT_EQ(widget->focusPolicy(), c.expected) << "was " << before;
    // Polished again (a style or theme change), it stays as it is.
    style.polish(widget.get());
    EXPECT_EQ(widget->focusPolicy(), c.expected);
  }
}

}  // namespace
}  // namespace lumatel
