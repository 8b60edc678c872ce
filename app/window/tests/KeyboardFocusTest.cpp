// The canvas keeps the keys: after a click on any kind of chrome control, at start, after a
// picture opens, after a tab switch and after every sheet, alert, menu and the help window
// closes, M chooses Rectangle Select and B the Brush; a text field being edited keeps its
// letters until Return or Escape. These tests also run on the xcb platform under Xvfb with a
// window manager (run-focus-xcb.sh), where the window system decides activation and focus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "app/canvas/CanvasHost.h"
#include "app/kit/ChromeFocus.h"
#include "app/kit/MiniRound.h"
#include "app/kit/QaroHelp.h"
#include "app/kit/RoundToolButton.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/ThemeDots.h"
#include "app/kit/ZoomControl.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/HistoryRows.h"
#include "app/panels/LayerRowView.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/SheetTitle.h"
#include "app/window/AlertPresenter.h"
#include "app/window/CanvasStack.h"
#include "app/window/DocTab.h"
#include "app/window/HeaderBar.h"
#include "app/window/LumatelCommands.h"
#include "app/window/SheetPresenter.h"
#include "app/window/ToolPalette.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/core/FilterCatalog.h"
#include "engine/io/ImageExport.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;

// This is a ceiling in milliseconds, not a delay: the waits return as soon as their condition
// holds, so the full time is spent only when a test is about to fail.
constexpr int kFocusWait = 5000;

// Accepts null because QApplication::focusWidget() is null when no widget of the program has the
// focus. The result only goes into the failure message of expectToolKeysWork().
const char* className(const QObject* object) {
  return object ? object->metaObject()->className() : "nothing";
}

// The main window, shown and active, with a picture of a pixel, a text and an adjustment
// layer, the pixel layer active.
class KeyboardFocus : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    open();
    // The window has to be active before any test types, since only an active window can hold the
    // application's focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    picture = showPicture("Picture");
  }

  // Adds a new session with three layers in a fixed order: pixel layer at index 0, text at 1,
  // adjustment at 2. The tests below rely on it when they pick layers()[1] for the text editor and
  // layers().front() for the renamed layer, so a new layer belongs at the end.
  DocSessionPtr showPicture(const std::string& name) {
    const TileGrid grid(64, 48);
    std::vector<LumatelLayer> layers;
    layers.push_back(LumatelLayer::pixelLayer("Photo", grid));
    LumatelLayer title(Uuid::random(), "Title", LumatelLayerKind::text);
    title.text = TextSpec("Hello");
    layers.push_back(std::move(title));
    LumatelLayer levels(Uuid::random(), "Levels", LumatelLayerKind::adjustment);
    levels.adjustment = AdjustmentSpec(AdjustmentType::levels);
    layers.push_back(std::move(levels));
    // The id is copied out here because the vector is moved into the document on the next line.
    const Uuid active = layers.front().id;
    auto document = std::make_shared<LumatelDocument>(64, 48, 72, std::move(layers), active);
    auto session = std::make_shared<DocSession>(document, name, std::nullopt);
    model.add(session);
    settle();
    return session;
  }

  // Looked up afresh at each call. A theme dot or the zoom button makes the canvas again, so a
  // pointer kept from before such a click would dangle.
  QWidget* canvas() { return view().canvasStack()->canvasHost()->canvas(); }

  // The canvas is the window's keyboard focus, and the window is the one the system sends keys
  // to. The offscreen platform has no window manager to give the window its activation back
  // when a window over it closes: there the test does what one would.
  bool canvasHasTheKeys() {
    // First the window's own focus widget, which is remembered even while another window is
    // active. If it is wrong here, activating the window would not help, so the check ends early.
    if (!QTest::qWaitFor([&] { return window->focusWidget() == canvas(); }, kFocusWait)) {
      return false;
    }
    // Only the offscreen platform gets this help. Elsewhere the window manager has to hand the
    // activation back, and the wait below fails if it does not.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen") &&
        !window->isActiveWindow()) {
      window->activateWindow();
    }
    // The second wait covers the whole application: window active, canvas focused, and no modal
    // dialog or popup left that would take the keys first.
    return QTest::qWaitFor(
        [&] {
          return window->isActiveWindow() && QApplication::focusWidget() == canvas() &&
                 QApplication::activeModalWidget() == nullptr &&
                 QApplication::activePopupWidget() == nullptr;
        },
        kFocusWait);
  }

  // Keys typed to the window, as the keyboard sends them to whatever has the focus.
  void type(Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }

  // M chooses Rectangle Select and B the Brush.
  void expectToolKeysWork() {
    // An ASSERT in a helper returns from the helper only. The test is marked failed, but the code
    // after the call still runs, so a loop over cases goes on to its next case.
    ASSERT_TRUE(canvasHasTheKeys())
        << "the window's focus is on " << className(window->focusWidget()) << ", the keys go to "
        << className(QApplication::focusWidget());
    // Starting from Move makes both keys visible in the result. Otherwise a tool left over from an
    // earlier step, such as the Brush, could pass for the effect of a key that never arrived.
    model.setTool(Tool::move);
    type(Qt::Key_M);
    EXPECT_EQ(model.tool(), Tool::marquee);
    type(Qt::Key_B);
    EXPECT_EQ(model.tool(), Tool::brush);
  }

  // Clicks in the widget's own coordinates, at its centre unless a point is given. A lookup that
  // found nothing arrives here as null and ends as a failed assertion instead of a crash. The
  // settle() afterwards lets the work queued by the click finish before the caller looks at the
  // result.
  void click(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
    settle();
  }

  // Returns the first visible descendant of the given type, or null if there is none. Hidden ones
  // are passed over because a click on them would prove nothing; click() turns the null into a
  // failure.
  template <class Widget>
  Widget* first(QWidget* inside) {
    for (Widget* found : inside->findChildren<Widget*>()) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }

  DocSessionPtr picture;
};

TEST_F(KeyboardFocus, AFreshWindowGivesTheCanvasTheKeys) { expectToolKeysWork(); }

TEST_F(KeyboardFocus, AClickOnAnyKindOfChromeControlLeavesTheKeysOnTheCanvas) {
  // Both steps are functions because the widgets cannot be looked up while the table is built. An
  // options bar control may exist only after its tool is chosen, and the last two cases replace
  // the window's content.
  struct Case {
    const char* name;
    std::function<void()> before;  // may be empty
    std::function<QWidget*()> control;
  };
  // The tool is captured by value, since the inner lambda is called long after withTool has
  // returned; onTab does the same with its tab number.
  const auto withTool = [this](Tool tool) { return [this, tool] { model.setTool(tool); }; };
  const auto onTab = [this](int tab) { return [this, tab] { view().setRightTab(tab); }; };
  const Case cases[] = {
      {"a tool palette button",
       {},
       [&]() -> QWidget* {
         return static_cast<ToolPalette*>(view().toolPalette())->button(Tool::lasso);
       }},
      {"a layer row",
       {},
       [&]() -> QWidget* {
         return static_cast<LayersPanel*>(view().layersPanel())->rows().back();
       }},
      {"the layer list around the rows",
       {},
       [&]() -> QWidget* {
         return static_cast<LayersPanel*>(view().layersPanel())->list()->viewport();
       }},
      {"a layers panel button",
       {},
       [&]() -> QWidget* { return first<MiniRound>(view().layersPanel()); }},
      {"the opacity slider",
       {},
       [&]() -> QWidget* { return first<QSlider>(view().layersPanel()); }},
      {"a document tab",
       {},
       [&]() -> QWidget* { return static_cast<HeaderBar*>(view().header())->tabs().front(); }},
      {"the header", {}, [&]() -> QWidget* { return view().header(); }},
      {"a colour strip button",
       {},
       [&]() -> QWidget* { return first<MiniRound>(view().colorStrip()); }},
      {"an options bar slider", withTool(Tool::brush),
       [&]() -> QWidget* { return first<QSlider>(view().optionsBar()); }},
      {"an options bar check box", withTool(Tool::magicWand),
       [&]() -> QWidget* { return first<QCheckBox>(view().optionsBar()); }},
      {"an options bar segmented control", withTool(Tool::marquee),
       [&]() -> QWidget* { return first<SegmentedControl>(view().optionsBar()); }},
      {"a history row", onTab(2),
       [&]() -> QWidget* {
         return static_cast<HistoryPanel*>(view().chosenPanel())->stepRows().front();
       }},
      {"the status bar", {}, [&]() -> QWidget* { return view().statusBar(); }},
      // These two make the window's content again, the canvas with it.
      {"a theme dot",
       {},
       [&]() -> QWidget* { return first<ThemeDots>(view().header())->dots().back(); }},
      {"the interface zoom's bigger button",
       {},
       [&]() -> QWidget* { return first<ZoomControl>(view().header())->bigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty std::function tests false, so cases without preparation skip the call. The settle()
    // that follows comes before c.control(), so the lookup sees the view as the new tool or tab
    // left it.
    if (c.before) c.before();
    settle();
    click(c.control());
    expectToolKeysWork();
  }
}

TEST_F(KeyboardFocus, APanelTabClickAndADocumentTabSwitchGiveTheCanvasTheKeys) {
  SegmentedControl* tabs = view().tabSwitch();
  // The view starts on tab 0, so with the order 1, 2, 0 each click really changes the tab and the
  // panel below it.
  for (int tab : {1, 2, 0}) {
    SCOPED_TRACE(tab);
    click(tabs, tabs->segmentRect(tab).center());
    ASSERT_EQ(view().rightTab(), tab);
    expectToolKeysWork();
  }
  const DocSessionPtr second = showPicture("Second");
  expectToolKeysWork();
  click(static_cast<HeaderBar*>(view().header())->tab(picture->id()));
  // Without this check the key test could pass although the click had not switched documents.
  ASSERT_EQ(model.current(), picture);
  expectToolKeysWork();
}

TEST_F(KeyboardFocus, NoChromeControlTakesTheKeysByAClickOrTheWheel) {
  // Every panel tab, with each kind of layer active, and every tool's options.
  const auto check = [&](const std::string& state) {
    // Changing the layer, tab or tool may rebuild controls, so the widgets are collected only
    // after that work is done.
    settle();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (!widget->isVisible() || widget == canvas() || Kit::isTextEntry(widget)) continue;
      // The two permitted values are compared whole, not by bit. Qt::StrongFocus is TabFocus plus
      // ClickFocus, and Qt::WheelFocus adds the wheel to that, so a test of the TabFocus bit would
      // let both through. The canvas and text entries are left out above, because they are meant
      // to take the focus by a click.
      const Qt::FocusPolicy policy = widget->focusPolicy();
      EXPECT_TRUE(policy == Qt::NoFocus || policy == Qt::TabFocus)
          << state << ": " << widget->metaObject()->className() << " "
          << widget->objectName().toStdString();
    }
  };
  // Three layers times three tabs gives nine states, because what the panels show can depend on
  // the active layer as well as on the tab.
  for (const LumatelLayer& layer : picture->doc()->layers()) {
    for (int tab : {0, 1, 2}) {
      model.select(layer.id);
      view().setRightTab(tab);
      check(layer.name + " on tab " + std::to_string(tab));
    }
  }
  for (const Tool tool : allCases<Tool>()) {
    model.setTool(tool);
    check(std::string(rawValue(tool)));
  }
}

TEST_F(KeyboardFocus, TabStillReachesTheControls) {
  ASSERT_TRUE(canvasHasTheKeys());
  type(Qt::Key_Tab);
  // Waiting for the canvas to lose the focus keeps the next line from looking at the canvas
  // itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != canvas(); }, kFocusWait));
  // Here the bit alone matters: whatever Tab reached must accept focus from the Tab key, and
  // Qt::NoFocus would fail.
  EXPECT_TRUE(QApplication::focusWidget()->focusPolicy() & Qt::TabFocus);
}

TEST_F(KeyboardFocus, ATextFieldKeepsItsLettersUntilReturnOrEscape) {
  // A one-line field of the window, as a panel's would be.
  auto* field = new QLineEdit(window.get());
  // The window is the field's parent and deletes it, so the test never does.
  field->setGeometry(10, 40, 200, 24);
  field->show();
  for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(end == Qt::Key_Return ? "Return" : "Escape");
    model.setTool(Tool::move);
    click(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, kFocusWait));
    // The same field serves both passes, so the "m" of the Return pass has to go before the Escape
    // pass types its own.
    field->clear();
    type(Qt::Key_M);
    // The letter is lower case because the key is sent without Shift. The tool staying at Move
    // shows that the key was not also taken as a shortcut.
    EXPECT_EQ(field->text(), "m");
    EXPECT_EQ(model.tool(), Tool::move);
    type(end);
    expectToolKeysWork();
  }

  // The text layer's editor: Return is a new line there; Escape ends the editing.
  model.select(picture->doc()->layers()[1].id);
  // The editor is looked for in the panel of tab 0, after the text layer has been selected.
  view().setRightTab(0);
  settle();
  auto* editor = first<QPlainTextEdit>(view().chosenPanel());
  ASSERT_NE(editor, nullptr);
  model.setTool(Tool::move);
  click(editor);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor; }, kFocusWait));
  // The click may put the cursor anywhere in the text. From the end, "Hello" plus M plus Return
  // gives exactly "Hellom" and a line break.
  editor->moveCursor(QTextCursor::End);
  type(Qt::Key_M);
  type(Qt::Key_Return);
  settle();
  EXPECT_EQ(editor->toPlainText(), "Hellom\n");
  EXPECT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(model.tool(), Tool::move);
  type(Qt::Key_Escape);
  expectToolKeysWork();

  // The rename field of a layer row.
  LayerRowView* row = static_cast<LayersPanel*>(view().layersPanel())->rows().back();
  // Rows run opposite to the document's layers: the last row belongs to layers().front(), the
  // layer whose name is checked below.
  QTest::mouseDClick(row, Qt::LeftButton, {}, row->rect().center());
  settle();
  // The rename field lives in a popup of its own. The condition avoids a call through null if the
  // double click opened none, and the assertion then reports it.
  auto* rename = QApplication::activePopupWidget()
                     ? QApplication::activePopupWidget()->findChild<QLineEdit*>()
                     : nullptr;
  ASSERT_NE(rename, nullptr);
  rename->selectAll();
  // These keys go straight to the field, because type() sends to the main window's handle and the
  // popup is a separate window.
  QTest::keyClicks(rename, QStringLiteral("Base"));
  // The Brush is what the last expectToolKeysWork() left chosen.
  EXPECT_EQ(model.tool(), Tool::brush);
  QTest::keyClick(rename, Qt::Key_Return);
  settle();
  EXPECT_EQ(picture->doc()->layers().front().name, "Base");
  expectToolKeysWork();
}

TEST_F(KeyboardFocus, OpeningAPictureGivesTheCanvasTheKeys) {
  // The folder and the picture in it are removed when this object goes out of scope, so it has to
  // outlive model.open().
  QTemporaryDir folder;
  const std::filesystem::path file = folder.filePath("red.png").toStdString();
  RGBABuffer red(8, 8);
  const std::vector<std::uint8_t> png = *ImageExport::encode(*red.makeCGImage(), "public.png", {});
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the model reads it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Even away from a text field being edited.
  auto* field = new QLineEdit(window.get());
  field->show();
  click(field);
  model.open(file);
  // The session takes the file's name without its extension: "red.png" becomes "red".
  ASSERT_EQ(model.current()->name(), "red");
  expectToolKeysWork();
}

TEST_F(KeyboardFocus, EverySheetIsTitledAsItsHeaderAndGivesTheCanvasTheKeysWhenItCloses) {
  // Titles are fixed texts for most kinds, but a filter sheet carries the filter's display name,
  // so the id "motion" gives "Motion Blur", and a refine sheet puts "Selection: " before its
  // operation.
  struct Case {
    Sheet sheet;
    QString title;
  };
  const Case cases[] = {
      {Sheet::of(Sheet::Kind::newDocument), "New Picture"},
      {Sheet::of(Sheet::Kind::exportPicture), "Export"},
      {Sheet::of(Sheet::Kind::imageSize), "Image Size"},
      {Sheet::of(Sheet::Kind::canvasSize), "Canvas Size"},
      {Sheet::of(Sheet::Kind::smoothSkin), "Smooth Skin"},
      {Sheet::of(Sheet::Kind::recovery), "Recover Autosaved Work"},
      {Sheet::of(Sheet::Kind::layerEffects), "Layer Effects"},
      {Sheet::filter("motion"), "Motion Blur"},
      {Sheet::refine("feather"), "Selection: Feather"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.id());
    model.setSheet(c.sheet);
    // The model only holds the request; the dialog is made by the window's presenter, so the test
    // waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->sheets().dialog() != nullptr; }, kFocusWait));
    QDialog* dialog = window->sheets().dialog();
    const SheetTitle* header = dialog->findChild<SheetTitle*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), c.title);
    EXPECT_EQ(dialog->windowTitle(), c.title);
    // Escape is sent only once the dialog is on screen, so that closing it is a real hand-over of
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Closing has to clear the model's sheet too, which also leaves the model ready for the next
    // case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.sheet(); }, kFocusWait));
    expectToolKeysWork();
  }
}

TEST_F(KeyboardFocus, AnAlertIsTitledAsItsTitleAndGivesTheCanvasTheKeysWhenDismissed) {
  model.show("Can't open \u201Cgone.png\u201D", "The file does not exist.");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->alerts().box() != nullptr; }, kFocusWait));
  QMessageBox* box = window->alerts().box();
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Can't open \u201Cgone.png\u201D"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
  click(box->button(QMessageBox::Ok));
  // As with the sheets, dismissing the box must empty the model's alert as well as close the
  // window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model.alert(); }, kFocusWait));
  expectToolKeysWork();
}

TEST_F(KeyboardFocus, AMenuAndTheHelpWindowGiveTheKeysBackWhenTheyClose) {
  QMenu* file = window->commands().menu(QStringLiteral("File"));
  // Opens the File menu from the bar without the mouse, as keyboard navigation would.
  window->menuBar()->setActiveAction(file->menuAction());
  ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, kFocusWait));
  // Two Escapes: the first closes the menu, the second goes to the menu bar so that it does not
  // stay in keyboard navigation with an item active.
  QTest::keyClick(file, Qt::Key_Escape);
  QTest::keyClick(window->menuBar(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, kFocusWait));
  expectToolKeysWork();

  // A button's own menu.
  QPushButton* blend = static_cast<LayersPanel*>(view().layersPanel())->blendButton();
  // The button's menu runs a loop of its own until it closes.
  QTimer::singleShot(0, blend, [blend] {
    // The timer can fire before the menu is up, so it waits before sending Escape. It has to be
    // set before the click, because click() does not return until the menu has closed.
    if (QTest::qWaitFor([&] { return blend->menu()->isVisible(); }, kFocusWait)) {
      QTest::keyClick(blend->menu(), Qt::Key_Escape);
    }
  });
  click(blend);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !blend->menu()->isVisible(); }, kFocusWait));
  expectToolKeysWork();

  QaroHelp::show();
  QWidget* help = QaroHelp::window();
  ASSERT_NE(help, nullptr);
  // The help window must really have taken the activation first; otherwise closing it would not
  // test the way back.
  ASSERT_TRUE(QTest::qWaitForWindowActive(help));
  help->close();
  expectToolKeysWork();
}

}  // namespace
}  // namespace lumatel
