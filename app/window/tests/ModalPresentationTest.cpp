/*
 * Drives the sheets and alerts of a window through the model: a test sets a sheet or shows an
 * alert, calls settle(), and then reads the dialog the presenter made for it. Dismissals go the
 * other way, from a key, a button or a close to the model, whose sheet or alert must end up empty.
 * Dialogs are destroyed during the settling, so tests that look at one afterwards hold it in a
 * QPointer, which turns null with the dialog. One sheet test uses its own presenter to count
 * cancels and confirms.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/kit/ChromeButton.h"
#include "app/kit/QaZoom.h"
#include "app/kit/QaroThemes.h"
#include "app/window/AlertPresenter.h"
#include "app/window/SheetPresenter.h"
#include "app/window/tests/WindowTestSupport.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;
using windowtest::WindowTest;

// Sends the key straight to the widget and returns after it was handled, so the test does not
// depend on focus or on an active window. sendEvent() leaves ownership with the caller, which is
// why the event can live on the stack.
void press(QWidget* widget, Qt::Key key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Expects exactly one button, yet value(0) gives null for an empty list, so a box without buttons
// yields null here instead of an out-of-range access.
QPushButton* okButton(QMessageBox* box) {
  const QList<QAbstractButton*> buttons = box->buttons();
  EXPECT_EQ(buttons.size(), 1);
  return qobject_cast<QPushButton*>(buttons.value(0));
}

class SheetPresentationTest : public WindowTest {};

TEST_F(SheetPresentationTest, AnotherSheetIdReplacesTheShownSheet) {
  MainWindow& window = open();
  model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  settle();
  const QPointer<QDialog> exportSheet = window.sheets().dialog();
  ASSERT_NE(exportSheet, nullptr);
  EXPECT_TRUE(exportSheet->isVisible());
  EXPECT_EQ(exportSheet->windowTitle(), "Export");
  EXPECT_EQ(exportSheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(exportSheet->parentWidget(), &window);

  model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  settle();
  EXPECT_EQ(window.sheets().dialog(), exportSheet) << "the same id keeps its sheet";

  // A filter sheet has another id, here "filter-gaussianBlur", so the export dialog is destroyed
  // and a new one takes its place.
  model.setSheet(Sheet::filter("gaussianBlur"));
  settle();
  EXPECT_TRUE(exportSheet.isNull());
  ASSERT_NE(window.sheets().dialog(), nullptr);
  EXPECT_EQ(window.sheets().shownID(), "filter-gaussianBlur");
  EXPECT_EQ(window.sheets().dialog()->windowTitle(), "Filter");

  model.setSheet(std::nullopt);
  settle();
  EXPECT_EQ(window.sheets().dialog(), nullptr);
}

TEST_F(SheetPresentationTest, AStandInIsDismissedByEscapeItsCloseButtonOrItsCancel) {
  struct Case {
    const char* name;
    std::function<void(QDialog*)> dismiss;
  };
  const Case cases[] = {
      {"Escape", [](QDialog* sheet) { press(sheet, Qt::Key_Escape); }},
      {"the close button", [](QDialog* sheet) { sheet->close(); }},
      {"Cancel",
       [](QDialog* sheet) {
         for (ChromeButton* button : sheet->findChildren<ChromeButton*>()) {
           if (button->text() == "Cancel") button->click();
         }
       }},
  };
  MainWindow& window = open();
  // The three ways share one window, so each pass after the first also shows that a sheet can be
  // opened again after a dismissal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.setSheet(Sheet::of(Sheet::Kind::newDocument));
    settle();
    const QPointer<QDialog> sheet = window.sheets().dialog();
    ASSERT_NE(sheet, nullptr);
    c.dismiss(sheet);
    settle();
    EXPECT_EQ(model.sheet(), std::nullopt);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(window.sheets().dialog(), nullptr);
  }
}

TEST_F(SheetPresentationTest, ADismissalRunsTheSheetsOwnCancelOnceAndReturnItsConfirm) {
  // A sheet host that gives its actions: cancel reverts a preview, confirm applies it.
  QWidget window;
  window.show();
  int cancels = 0, confirms = 0;
  // The presenter is given its own content maker here. The counters are declared before it, so
  // they outlive the actions that refer to them.
  SheetPresenter sheets(model, &window, [&](LumatelModel& shown, const Sheet& sheet) {
    auto* content = new QLabel(QString::fromStdString(sheet.id()));
    return SheetPresenter::Content{content,
                                   [&] {
                                     ++cancels;
                                     // Reverts the preview but leaves the model's sheet set, so
                                     // the presenter has to clear that itself after running this
                                     // action.
                                     shown.setPreview(std::nullopt);
                                   },
                                   [&] { ++confirms; }};
  });
  model.setPreview(LivePreview{"smoothSkin", {{"strength", 45}}});
  model.setSheet(Sheet::of(Sheet::Kind::smoothSkin));
  settle();
  ASSERT_NE(sheets.dialog(), nullptr);

  press(sheets.dialog(), Qt::Key_Return);
  EXPECT_EQ(confirms, 1);
  EXPECT_NE(sheets.dialog(), nullptr) << "Return leaves closing to the sheet";

  press(sheets.dialog(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(model.preview(), std::nullopt) << "the live preview was reverted";
  EXPECT_EQ(model.sheet(), std::nullopt) << "cleared although the cancel left it";
  EXPECT_EQ(sheets.dialog(), nullptr);

  // Closed by the model or replaced, a sheet runs no cancel of its own.
  model.setSheet(Sheet::of(Sheet::Kind::smoothSkin));
  settle();
  // Replaces the smooth-skin sheet while it is open, and the null sheet below closes the refine
  // one; the count must stay at the 1 from Escape.
  model.setSheet(Sheet::refine("feather"));
  settle();
  model.setSheet(std::nullopt);
  settle();
  EXPECT_EQ(cancels, 1);
}

TEST_F(SheetPresentationTest, ASheetOutlivesTheRebuildsOfTheWindowsContent) {
  MainWindow& window = open();
  model.setSheet(Sheet::of(Sheet::Kind::imageSize));
  settle();
  const QPointer<QDialog> sheet = window.sheets().dialog();
  // A theme and a zoom change each remake the window's main view, while the dialog must stay the
  // same object and remain on screen.
  QaroThemes::setCurrentID("lavender-pearl");
  QaZoom::setValue(1.5);
  settle();
  EXPECT_EQ(window.sheets().dialog(), sheet);
  EXPECT_TRUE(sheet && sheet->isVisible());
}

class AlertPresentationTest : public WindowTest {};

TEST_F(AlertPresentationTest, AnAlertShowsItsTitleAndMessageAndOkClearsIt) {
  MainWindow& window = open();
  model.show("Couldn't save", "The disk is full.");
  settle();
  QMessageBox* box = window.alerts().box();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), "Couldn't save");
  EXPECT_EQ(box->text(), "Couldn't save");
  EXPECT_EQ(box->informativeText(), "The disk is full.");
  QPushButton* ok = okButton(box);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "OK");
  ok->click();
  settle();
  EXPECT_EQ(model.alert(), std::nullopt);
  EXPECT_EQ(window.alerts().box(), nullptr);
}

TEST_F(AlertPresentationTest, EveryAlertRaisedInOneTurnIsShownInOrder) {
  MainWindow& window = open();
  // All three are raised before the first settle(), so the second and third have to wait behind
  // the first rather than replace it.
  model.show("Can't open “a.jpg”", "Not a picture.");
  model.show("Can't open “b.psd”", "ZIP-compressed PSD data is not supported.");
  model.show("Can't open “c.tif”", "The file is damaged.");
  settle();
  for (const char* title : {"Can't open “a.jpg”", "Can't open “b.psd”", "Can't open “c.tif”"}) {
    SCOPED_TRACE(title);
    QMessageBox* box = window.alerts().box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8(title));
    ASSERT_TRUE(model.alert().has_value()) << "held until the last one is dismissed";
    okButton(box)->click();
    // Gives the presenter time to put up the next alert before the loop looks for it.
    settle();
  }
  EXPECT_EQ(window.alerts().box(), nullptr);
  EXPECT_EQ(model.alert(), std::nullopt);
}

TEST_F(AlertPresentationTest, AnAlertStandsOnAnOpenSheetAndOutlivesIt) {
  MainWindow& window = open();
  model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  settle();
  QDialog* sheet = window.sheets().dialog();
  ASSERT_NE(sheet, nullptr);
  model.show("Couldn't export", "The folder is read-only.");
  settle();
  const QPointer<QMessageBox> box = window.alerts().box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->parentWidget(), sheet) << "parented to the open sheet, so it shows above it";

  // Qt deletes child widgets with their parent, so the box survives only if it is moved from the
  // sheet to the window before the sheet goes.
  model.setSheet(std::nullopt);
  settle();
  ASSERT_FALSE(box.isNull()) << "the alert stays when its sheet closes";
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->parentWidget(), &window);
  okButton(box)->click();
  settle();
  EXPECT_EQ(model.alert(), std::nullopt);
}

}  // namespace
}  // namespace lumatel
