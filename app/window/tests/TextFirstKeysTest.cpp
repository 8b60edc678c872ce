#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "app/canvas/CanvasHost.h"
#include "app/kit/QaZoom.h"
#include "app/window/AlertPresenter.h"
#include "app/window/CanvasStack.h"
#include "app/window/LumatelCommands.h"
#include "app/window/TextForwarding.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;
using windowtest::WindowTest;

// The main window, active, with a picture whose history stands at "New Layer" and a line edit
// and a plain text editor standing on it (as a panel's or a sheet's fields would).
class TextFirstKeysTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    open();
    picture = openPicture("Picture");
    model.addLayer();
    line = new QLineEdit(window.get());
    plain = new QPlainTextEdit(window.get());
    line->setGeometry(10, 40, 200, 24);
    plain->setGeometry(10, 70, 200, 80);
    line->show();
    plain->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  QAction* item(const QString& title) {
    const LumatelCommands& commands = window->commands();
    for (std::size_t i = 0; i < commands.items().size(); ++i) {
      if (commands.items()[i].title == title) return commands.action(i);
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return nullptr;
  }
  // The history as it stood after "New Layer".
  void expectHistoryKept() {
    EXPECT_EQ(model.doc()->history().size(), steps);
    EXPECT_EQ(model.doc()->undoName(), "New Layer");
  }
  QWidget* canvas() { return view().canvasStack()->canvasHost()->canvas(); }

  DocSessionPtr picture;
  QLineEdit* line = nullptr;
  QPlainTextEdit* plain = nullptr;
  std::size_t steps = 2;
};

// The six edit items, by click and by key, in either kind of text widget: its text changes and
// the picture's history stays.
TEST_F(TextFirstKeysTest, TheSixEditItemsGoToAFocusedTextWidget) {
  ASSERT_EQ(model.doc()->history().size(), steps);
  struct Case {
    const char* name;
    bool byKey;
  };
  for (const Case& c : {Case{"click", false}, Case{"key", true}}) {
    for (QWidget* editor : {static_cast<QWidget*>(line), static_cast<QWidget*>(plain)}) {
      SCOPED_TRACE(std::string(c.name) + " in " + editor->metaObject()->className());
      const auto text = [&] { return editor == line ? line->text() : plain->toPlainText(); };
      const auto setText = [&](const QString& value) {
        if (editor == line) {
          line->setText(value);
        } else {
          plain->setPlainText(value);
        }
      };
      setText("hello world");
      editor->setFocus();
      settle();
      ASSERT_EQ(focusedTextWidget(), editor);
      const auto run = [&](const QString& title, Qt::Key key, Qt::KeyboardModifiers mods) {
        if (c.byKey) {
          QTest::keyClick(editor, key, mods);
        } else {
          item(title)->trigger();
        }
        settle();
      };
      run("Select All", Qt::Key_A, Qt::ControlModifier);
      run("Cut", Qt::Key_X, Qt::ControlModifier);
      EXPECT_EQ(text(), "");
      EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
      run("Undo", Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(text(), "hello world");
      run("Redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_EQ(text(), "");
      run("Paste as New Layer", Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(text(), "hello world");
      QGuiApplication::clipboard()->clear();
      run("Select All", Qt::Key_A, Qt::ControlModifier);
      run("Copy", Qt::Key_C, Qt::ControlModifier);
      EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
      expectHistoryKept();
    }
  }
}

// A spin box's and an editable combo box's own line edits count as text widgets; a combo box
// that cannot be edited does not.
TEST_F(TextFirstKeysTest, SpinAndComboBoxesForwardToTheirLineEdits) {
  auto* spin = new QSpinBox(window.get());
  auto* editable = new QComboBox(window.get());
  editable->setEditable(true);
  editable->setEditText("grain");
  auto* fixed = new QComboBox(window.get());
  fixed->addItem("Normal");
  for (QWidget* box : {static_cast<QWidget*>(spin), static_cast<QWidget*>(editable),
                       static_cast<QWidget*>(fixed)}) {
    box->setGeometry(220, 40, 120, 24);
    box->show();
  }
  spin->setValue(42);
  spin->setFocus();
  settle();
  auto* spinText = spin->findChild<QLineEdit*>();
  ASSERT_EQ(focusedTextWidget(), spinText);
  spinText->deselect();
  item("Select All")->trigger();
  EXPECT_EQ(spinText->selectedText(), "42");

  editable->setFocus();
  settle();
  ASSERT_EQ(focusedTextWidget(), editable->lineEdit());
  item("Select All")->trigger();
  EXPECT_EQ(editable->lineEdit()->selectedText(), "grain");

  fixed->setFocus();
  settle();
  EXPECT_EQ(focusedTextWidget(), nullptr);
  expectHistoryKept();
  item("Select All")->trigger();
  EXPECT_EQ(model.doc()->undoName(), "Select All") << "nothing took it: the picture's turn";
}

TEST_F(TextFirstKeysTest, WithoutATextWidgetTheEditItemsReachThePicture) {
  canvas()->setFocus();
  settle();
  EXPECT_EQ(focusedTextWidget(), nullptr);
  QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_EQ(model.doc()->redoName(), "New Layer");
  item("Redo")->trigger();
  EXPECT_EQ(model.doc()->undoName(), "New Layer");
}

// Alt, Ctrl and Shift with Backspace delete text in a focused field and are the fills' and
// Smart Fill's keys elsewhere.
TEST_F(TextFirstKeysTest, TheThreeBackspaceKeysEditFocusedTextAndRunTheirCommandsElsewhere) {
  struct Case {
    Qt::KeyboardModifier modifier;
    const char* command;
  };
  const Case cases[] = {{Qt::AltModifier, "Fill with Paint Color"},
                        {Qt::ControlModifier, "Fill with Second Color"},
                        {Qt::ShiftModifier, "Smart Fill (remove selected object)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    QSignalSpy fired(item(c.command), &QAction::triggered);
    const std::size_t before = model.doc()->history().size();
    line->clear();
    line->setFocus();
    settle();
    // Typed, so that Alt+Backspace (the line edit's undo) has something to take back.
    QTest::keyClicks(line, "hello world");
    QTest::keyClick(line, Qt::Key_Backspace, c.modifier);
    settle();
    EXPECT_LT(line->text().size(), QString("hello world").size()) << "the text was edited";
    EXPECT_EQ(fired.count(), 0);
    EXPECT_EQ(model.doc()->history().size(), before);

    canvas()->setFocus();
    settle();
    QTest::keyClick(canvas(), Qt::Key_Backspace, c.modifier);
    settle();
    EXPECT_EQ(fired.count(), 1) << "the command runs when the canvas has the focus";
  }
  // Smart Fill ran: without a selection it says so.
  ASSERT_TRUE(model.alert().has_value());
  EXPECT_EQ(model.alert()->title, "Smart Fill");
}

// Every shortcut of the table reaches its item from the canvas, none shadowed by another (Qt
// runs no shortcut that two actions share) or taken by the interface zoom.
TEST_F(TextFirstKeysTest, EveryShortcutRunsItsItemFromTheCanvas) {
  const LumatelCommands& commands = window->commands();
  for (std::size_t i = 0; i < commands.items().size(); ++i) {
    const CommandItem& entry = commands.items()[i];
    if (entry.shortcut.isEmpty() || entry.title == "Quit") continue;
    SCOPED_TRACE(entry.title.toStdString());
    QAction* action = commands.action(i);
    QSignalSpy fired(action, &QAction::triggered);
    canvas()->setFocus();
    settle();
    const QKeyCombination keys = entry.shortcut[0];
    QTest::keyClick(canvas(), keys.key(), keys.keyboardModifiers());
    EXPECT_EQ(fired.count(), 1) << entry.shortcut.toString().toStdString();
    // Back to a plain window: no sheet, no alert, no transform.
    model.setSheet(std::nullopt);
    settle();
    while (QMessageBox* box = window->alerts().box()) {
      box->accept();
      settle();
    }
    model.cancelTransform();
    settle();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  EXPECT_DOUBLE_EQ(QaZoom::value(), 1.0) << "the canvas zoom keys leave the interface zoom";
}

TEST_F(TextFirstKeysTest, TheCanvasZoomKeysZoomThePicture) {
  canvas()->setFocus();
  settle();
  auto* widget = static_cast<CanvasWidget*>(canvas());
  QTest::keyClick(canvas(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_DOUBLE_EQ(widget->zoom(), 1.0);
  QTest::keyClick(canvas(), Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_DOUBLE_EQ(widget->zoom(), 1.5);
  QTest::keyClick(canvas(), Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(canvas(), Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_NEAR(widget->zoom(), 0.667, 1e-9);
  EXPECT_DOUBLE_EQ(QaZoom::value(), 1.0);
}

}  // namespace
}  // namespace lumatel
