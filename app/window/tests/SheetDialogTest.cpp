/*
 * Drives modal sheets through a real SheetPresenter and checks that keyboard and close-button
 * input ends up in the model. A test sets a sheet or starts a filter on the model, lets events
 * settle so the presenter puts up its dialog, sends input to that dialog, settles again and reads
 * the model back. The fixture owns the presenter and its parent window, and swaps the process-wide
 * default locale for the length of a test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "app/panels/LabeledNumber.h"
#include "app/panels/NewDocumentSheet.h"
#include "app/window/SheetPresenter.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {
namespace {

using lumatel::testing::settle;

// Delivers the event synchronously, so its effect on the widget is in place on return, while
// anything the widget queues still needs settle(). A line edit inserts the event's text, not its
// key, so digits must pass both.
void press(QWidget* widget, Qt::Key key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &event);
}

// The window's presenter with the sheet host, over a plain window.
class SheetDialogTest : public windowtest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    QLocale::setDefault(QLocale::c());
    host.show();
    sheets = std::make_unique<SheetPresenter>(model, &host);
  }
  // The presenter goes first, while the model and host it was given still exist.
  void TearDown() override {
    sheets.reset();
    QLocale::setDefault(saved);
    WindowTest::TearDown();
  }
  // Setting the sheet only changes the model; the dialog is looked for after settling. Null means
  // that no dialog came up or that it holds some other sheet.
  NewDocumentSheet* openNewPicture() {
    model.setSheet(Sheet::of(Sheet::Kind::newDocument));
    settle();
    return sheets->dialog() ? sheets->dialog()->findChild<NewDocumentSheet*>() : nullptr;
  }

  // Default construction copies the default locale while the fixture is being built, before
  // SetUp() replaces it.
  QLocale saved;
  QWidget host;
  std::unique_ptr<SheetPresenter> sheets;
};

TEST_F(SheetDialogTest, ReturnRightAfterTypingCreatesWithTheTypedValue) {
  NewDocumentSheet* sheet = openNewPicture();
  ASSERT_NE(sheet, nullptr);
  sheet->backgroundPicker()->setCurrentIndex(2);
  QLineEdit* width = sheet->widthField()->field();
  width->setFocus();
  // With the old text selected, the first digit replaces it, so the field ends as 1234 and not as
  // digits added to 3000.
  width->selectAll();
  for (const char digit : std::string("1234")) {
    press(width, static_cast<Qt::Key>(Qt::Key_0 + (digit - '0')), QString(QChar(digit)));
  }
  ASSERT_EQ(width->text(), "1234");
  ASSERT_EQ(sheet->width(), 3000) << "not committed yet";
  // Return goes to the field first, then on to the dialog.
  press(width, Qt::Key_Return);
  // One Return has to do both jobs in order: had the dialog acted before the field committed, the
  // picture would be 3000 wide.
  settle();
  ASSERT_NE(model.doc(), nullptr);
  EXPECT_EQ(model.doc()->width(), 1234);
  EXPECT_EQ(model.sheet(), std::nullopt);
  EXPECT_EQ(sheets->dialog(), nullptr);
}

TEST_F(SheetDialogTest, EscapeAndTheCloseButtonRunTheSheetsCancel) {
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "the close button");
    // The New Picture sheet makes nothing.
    ASSERT_NE(openNewPicture(), nullptr);
    // The guarded pointer turns null when the dialog is deleted, so the check below tells a
    // destroyed dialog from one that is merely hidden.
    const QPointer<QDialog> dialog = sheets->dialog();
    if (escape) {
      press(dialog, Qt::Key_Escape);
    } else {
      dialog->close();
    }
    settle();
    EXPECT_TRUE(model.sessions().empty());
    EXPECT_EQ(model.sheet(), std::nullopt);
    EXPECT_TRUE(dialog.isNull());
  }
  // A filter sheet ends its preview.
  openPicture("Photo");
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape on the filter" : "the filter's close button");
    model.startFilter(*FilterCatalog::named("gaussian"));
    // Checked before settling: the preview starts with the call itself and doesn't wait for the
    // dialog.
    ASSERT_TRUE(model.preview());
    settle();
    ASSERT_NE(sheets->dialog(), nullptr);
    if (escape) {
      press(sheets->dialog(), Qt::Key_Escape);
    } else {
      sheets->dialog()->close();
    }
    settle();
    EXPECT_EQ(model.preview(), std::nullopt);
    EXPECT_EQ(model.sheet(), std::nullopt);
    EXPECT_EQ(sheets->dialog(), nullptr);
  }
}

}  // namespace
}  // namespace lumatel
