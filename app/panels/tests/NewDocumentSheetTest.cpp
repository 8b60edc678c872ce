/*
 * Drives the new-document sheet as a user would, by filling its fields and clicking its buttons,
 * and checks the picture that then exists in the model. Text typed into a number field reaches the
 * sheet through LabeledNumber's commit, and Create turns the sheet's state into a document, closes
 * the sheet and leaves a session behind. The later tests call the value helpers directly, with
 * inputs such as NaN and infinity, and then exercise LabeledNumber alone under several locales and
 * a change of focus. Qt's default locale is shared by the whole process, so the tests that compare
 * number texts hold a LocaleScope while they run.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "app/kit/ChromeButton.h"
#include "app/model/tests/ModelTestSupport.h"
#include "app/panels/LabeledNumber.h"
#include "app/panels/NewDocumentSheet.h"
#include "app/panels/NewPictureValues.h"
#include "app/panels/tests/PanelTestSupport.h"

namespace lumatel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Numbers written and read in one locale for the life of the object.
class LocaleScope {
 public:
  // The member saved_ is initialised before this body runs, so it has already captured the
  // previous default when the new one is set.
  explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(saved_); }

 private:
  // A default-constructed QLocale is a copy of the current default, which is why no initialiser is
  // needed. Giving it one, or setting the locale before it is constructed, would lose the locale
  // to restore.
  QLocale saved_;
};

// A model with the sheet open over it, as the host opens it.
struct SheetFixture : ModelFixture {
  // Declared before the sheet, so the C locale is in force when the sheet writes its first
  // numbers, and the old one comes back after the sheet is destroyed. The expected texts, such as
  // "3000" without a group separator, depend on it.
  LocaleScope locale{QLocale::c()};
  std::unique_ptr<NewDocumentSheet> sheet;

  SheetFixture() {
    // Records the sheet as open in the model, so that the tests can see Create and Cancel clear it
    // to nullopt.
    model.setSheet(Sheet::of(Sheet::Kind::newDocument));
    sheet = std::make_unique<NewDocumentSheet>(model);
  }
  // Types into the field and commits, as Return does.
  static void type(LabeledNumber* field, const QString& text) {
    // Setting the text from code does not send the line edit's editingFinished signal, so the
    // commit has to be called explicitly.
    field->field()->setText(text);
    field->commit();
  }
  std::shared_ptr<LumatelDocument> created() const { return model.doc(); }
};

TEST(NewDocumentSheetTest, OpensAtTheDefaultsAndCreatesThemAtOnce) {
  SheetFixture f;
  NewDocumentSheet& sheet = *f.sheet;
  EXPECT_EQ(sheet.nameField()->text(), "Untitled");
  EXPECT_EQ(sheet.nameField()->placeholderText(), "Name");
  EXPECT_EQ(sheet.widthField()->field()->text(), "3000");
  EXPECT_EQ(sheet.heightField()->field()->text(), "2000");
  EXPECT_EQ(sheet.dpiField()->field()->text(), "300");
  EXPECT_EQ(sheet.backgroundPicker()->currentText(), "White");
  // The order matters as well as the texts, because the other tests pick a background by its
  // index: 0 white, 1 black, 2 transparent, 3 the second color.
  std::vector<std::string> choices;
  for (int i = 0; i < sheet.backgroundPicker()->count(); ++i) {
    choices.push_back(sheet.backgroundPicker()->itemText(i).toStdString());
  }
  EXPECT_EQ(choices, (std::vector<std::string>{"White", "Black", "Transparent", "Second color"}));
  EXPECT_TRUE(sheet.createButton()->isProminent());
  EXPECT_FALSE(sheet.cancelButton()->isProminent());
  EXPECT_FALSE(sheet.presetsButton()->autoDefault()) << "Return belongs to Create";

  paneltest::click(*sheet.createButton());
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  // An assertion that stops the test, since the lines below use the current session and its
  // document.
  ASSERT_EQ(f.model.sessions().size(), 1u);
  EXPECT_EQ(f.model.current()->name(), "Untitled");
  EXPECT_EQ(f.model.status(), "Untitled \u2014 3000 \u00d7 2000 px");
  const std::shared_ptr<LumatelDocument> document = f.created();
  EXPECT_EQ(document->width(), 3000);
  EXPECT_EQ(document->height(), 2000);
  EXPECT_EQ(document->dpi(), 300);
  ASSERT_EQ(document->layers().size(), 1u);
  EXPECT_EQ(document->layers()[0].name, "Background");
  // The last pixel of a 3000 by 2000 picture, so the white fill must reach the far corner.
  EXPECT_EQ(document->layers()[0].pixels->pixel(2999, 1999), (RGBA8{255, 255, 255, 255}));
}

TEST(NewDocumentSheetTest, CancelOnlyCloses) {
  SheetFixture f;
  // A committed change comes first, so Cancel has something to throw away.
  SheetFixture::type(f.sheet->widthField(), "1234");
  paneltest::click(*f.sheet->cancelButton());
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_TRUE(f.model.sessions().empty());
}

TEST(NewDocumentSheetTest, PresetsSetTheSizeAndResolutionAlone) {
  struct Expected {
    const char* name;
    const char* width;
    const char* height;
    const char* dpi;
  };
  // The print sizes are inches times resolution: 6 in at 300 dpi gives 1800 and 8.5 in gives 2550.
  // A4 is 210 by 297 mm, so 210 / 25.4 * 300 = 2480.3 becomes 2480, and 297 / 25.4 * 300 = 3507.9
  // becomes 3508.
  const Expected presets[] = {
      {"Photo 6\u00d74 in (300 dpi)", "1800", "1200", "300"},
      {"Photo 3:2 \u2014 3000\u00d72000", "3000", "2000", "300"},
      {"Square post 1080", "1080", "1080", "72"},
      {"Story / Reel 1080\u00d71920", "1080", "1920", "72"},
      {"HD 1920\u00d71080", "1920", "1080", "72"},
      {"4K UHD 3840\u00d72160", "3840", "2160", "72"},
      {"Letter 8.5\u00d711 in (300 dpi)", "2550", "3300", "300"},
      {"A4 (300 dpi)", "2480", "3508", "300"},
  };
  SheetFixture f;
  // Name and background are moved off their defaults first. A preset that reset them would
  // otherwise go unnoticed.
  f.sheet->nameField()->setText("Poster");
  f.sheet->backgroundPicker()->setCurrentIndex(1);
  const QList<QAction*> items = f.sheet->presetsMenu()->actions();
  // Must hold before the loop, which indexes the actions up to 7.
  ASSERT_EQ(items.size(), 8);
  EXPECT_EQ(f.sheet->presetsButton()->text(), "Presets");
  // The presets run one after another on the same open sheet, so each has to replace the values
  // the one before it left. That also makes the second preset a real check, although its numbers
  // equal the opening defaults.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(presets[i].name);
    EXPECT_EQ(items[i]->text(), QString::fromUtf8(presets[i].name));
    items[i]->trigger();
    EXPECT_EQ(f.sheet->widthField()->field()->text(), presets[i].width);
    EXPECT_EQ(f.sheet->heightField()->field()->text(), presets[i].height);
    EXPECT_EQ(f.sheet->dpiField()->field()->text(), presets[i].dpi);
    EXPECT_EQ(f.sheet->name(), "Poster");
    EXPECT_EQ(f.sheet->background(), 1);
    EXPECT_EQ(f.model.sheet(), Sheet::of(Sheet::Kind::newDocument)) << "the sheet stays open";
  }
  // A4 is portrait.
  EXPECT_EQ(f.sheet->width(), 2480);
  EXPECT_EQ(f.sheet->height(), 3508);
}

TEST(NewDocumentSheetTest, CreateTurnsWhatWasTypedIntoAPictureTheModelCanMake) {
  // One row of typed input and the picture it must give. The first five fields go into the
  // controls, and the rest are compared with the document and its session.
  struct Case {
    const char* width;
    const char* height;
    const char* dpi;
    int background;
    const char* name;
    std::int64_t pictureWidth, pictureHeight;
    double pictureDPI;
    const char* layer;
    std::optional<RGBA8> pixel;  // at (0, 0); none: no tiles at all
    std::string pictureName;
  };
  // The second color is the one set on the model below, in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102
  // and 0.6 * 255 = 153.
  const RGBA8 white{255, 255, 255, 255}, black{0, 0, 0, 255}, second{51, 102, 153, 255};
  // Sides are cut, not rounded, and end between 1 and 30000: "1999.9" gives 1999, "-3.5" gives 1
  // and "50000" gives 30000. The words "nan" and "inf" count as numbers here; were they refused as
  // text, the width would stay at 3000 instead of becoming 1. The rows with huge sides use the
  // transparent background, which has no tiles to fill.
  const Case cases[] = {
      {"1999.9", "10.99", "300", 2, "A", 1999, 10, 300, "Layer 1", std::nullopt, "A"},
      {"0", "5", "300", 2, "A", 1, 5, 300, "Layer 1", std::nullopt, "A"},
      {"-3.5", "5", "300", 2, "A", 1, 5, 300, "Layer 1", std::nullopt, "A"},
      {"50000", "2", "300", 2, "A", 30000, 2, 300, "Layer 1", std::nullopt, "A"},
      {"1e300", "-1e300", "300", 2, "A", 30000, 1, 300, "Layer 1", std::nullopt, "A"},
      {"nan", "inf", "300", 2, "A", 1, 30000, 300, "Layer 1", std::nullopt, "A"},
      {"-inf", "7", "300", 2, "A", 1, 7, 300, "Layer 1", std::nullopt, "A"},
      // Names: empty becomes Untitled, blanks stay.
      {"8", "8", "300", 2, "", 8, 8, 300, "Layer 1", std::nullopt, "Untitled"},
      {"8", "8", "300", 2, "  ", 8, 8, 300, "Layer 1", std::nullopt, "  "},
      // The resolution: a finite value above 0 as typed, anything else 72.
      {"8", "8", "150.5", 2, "A", 8, 8, 150.5, "Layer 1", std::nullopt, "A"},
      {"8", "8", "0", 2, "A", 8, 8, 72, "Layer 1", std::nullopt, "A"},
      {"8", "8", "-96", 2, "A", 8, 8, 72, "Layer 1", std::nullopt, "A"},
      {"8", "8", "nan", 2, "A", 8, 8, 72, "Layer 1", std::nullopt, "A"},
      {"8", "8", "inf", 2, "A", 8, 8, 72, "Layer 1", std::nullopt, "A"},
      // Every background.
      {"8", "8", "72", 0, "A", 8, 8, 72, "Background", white, "A"},
      {"8", "8", "72", 1, "A", 8, 8, 72, "Background", black, "A"},
      {"8", "8", "72", 3, "A", 8, 8, 72, "Background", second, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height + " at " + c.dpi + " on " +
                 std::to_string(c.background) + " named '" + c.name + "'");
    // A new fixture for each row, because Create closes the sheet and adds a session to the model.
    SheetFixture f;
    f.model.setSecondary({0.2, 0.4, 0.6, 1});
    SheetFixture::type(f.sheet->widthField(), c.width);
    SheetFixture::type(f.sheet->heightField(), c.height);
    SheetFixture::type(f.sheet->dpiField(), c.dpi);
    f.sheet->backgroundPicker()->setCurrentIndex(c.background);
    f.sheet->nameField()->setText(c.name);
    paneltest::click(*f.sheet->createButton());
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    const std::shared_ptr<LumatelDocument> document = f.created();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width(), c.pictureWidth);
    EXPECT_EQ(document->height(), c.pictureHeight);
    // Compared exactly, so 150.5 must arrive without rounding.
    EXPECT_EQ(document->dpi(), c.pictureDPI);
    EXPECT_EQ(f.model.current()->name(), c.pictureName);
    ASSERT_EQ(document->layers().size(), 1u);
    EXPECT_EQ(document->layers()[0].name, c.layer);
    if (c.pixel) {
      EXPECT_EQ(document->layers()[0].pixels->pixel(0, 0), *c.pixel);
    } else {
      // A layer without tiles can still be read and gives zero in all four channels.
      EXPECT_EQ(document->layers()[0].pixels->pixel(0, 0), (RGBA8{0, 0, 0, 0}));
    }
  }
}

TEST(NewDocumentSheetTest, TheSecondColourIsReadAtCreate) {
  SheetFixture f;
  f.sheet->backgroundPicker()->setCurrentIndex(3);
  // The background is already chosen when the second color turns red, and it turns green just
  // before Create. A sheet that kept the color from an earlier moment would fill with red.
  f.model.setSecondary({1, 0, 0, 1});
  SheetFixture::type(f.sheet->widthField(), "4");
  SheetFixture::type(f.sheet->heightField(), "4");
  f.model.setSecondary({0, 1, 0, 1});
  paneltest::click(*f.sheet->createButton());
  EXPECT_EQ(f.created()->layers()[0].pixels->pixel(3, 3), (RGBA8{0, 255, 0, 255}));
}

TEST(NewPictureValuesTest, SidesAndResolutionsNeverLeaveWhatAPictureCanHave) {
  struct Side {
    double typed;
    std::int64_t whole;
  };
  // Fractions are cut towards zero, so -3.5 gives -3 and 0.99 gives 0 at this stage, while the
  // Create test shows a typed "-3.5" ending as a width of 1. The values 9.3e18 and 1e19 lie beyond
  // the largest 64-bit integer, about 9.22e18, where a plain conversion from double is undefined,
  // so the limit has to be applied before converting. NaN gives 1.
  const Side sides[] = {
      {1234.9, 1234},
      {-3.5, -3},
      {0.99, 0},
      {29999.99, 29999},
      {30000.5, 30000},
      {1e19, 30000},
      {9.3e18, 30000},
      {kInf, 30000},
      {-kInf, 1},
      {kNaN, 1},
      {-1e300, 1},
      {std::numeric_limits<double>::max(), 30000},
      {std::numeric_limits<double>::lowest(), 1},
  };
  for (const Side& side : sides) {
    SCOPED_TRACE(side.typed);
    EXPECT_EQ(wholeSide(side.typed), side.whole);
  }
  // Negative zero compares equal to zero, so it is not above 0 and gives 72 like the others.
  for (const auto& [typed, dpi] :
       {std::pair{300.0, 300.0}, std::pair{0.5, 0.5}, std::pair{0.0, 72.0}, std::pair{-0.0, 72.0},
        std::pair{-72.0, 72.0}, std::pair{kNaN, 72.0}, std::pair{kInf, 72.0},
        std::pair{-kInf, 72.0}}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(pictureResolution(typed), dpi);
  }
  // An alpha of 0.4 shows that the second color comes back whole, not made opaque.
  const OmbrelColor second{0.1, 0.2, 0.3, 0.4};
  EXPECT_EQ(backgroundChoice(0, second), OmbrelColor::white);
  EXPECT_EQ(backgroundChoice(1, second), OmbrelColor::black);
  EXPECT_EQ(backgroundChoice(2, second), std::nullopt);
  EXPECT_EQ(backgroundChoice(3, second), second);
  // A combo box reports -1 when nothing is selected, and that falls to the second color as well.
  EXPECT_EQ(backgroundChoice(-1, second), second);
  EXPECT_EQ(pictureName(""), "Untitled");
  EXPECT_EQ(pictureName(" "), " ");
}

TEST(LabeledNumberTest, ShowsAndReadsNumbersInTheUsersLocale) {
  struct Case {
    QLocale locale;
    const char* shown;       // 3000
    const char* typed;       // what the user types
    double read;             // what it reads as
    const char* shownAfter;  // how it shows then
  };
  // The field shows no decimals but the value keeps them: 1234.5 is stored as typed and shown as
  // 1235. The separators change meaning with the locale, so "1.234" is 1234 in German, where
  // reading it the C way would give 1.234.
  const Case cases[] = {
      {QLocale::c(), "3000", "1234.5", 1234.5, "1235"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "3,000", "1,234", 1234, "1,234"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "3,000", "1234.5", 1234.5, "1,235"},
      {QLocale(QLocale::German, QLocale::Germany), "3.000", "1.234", 1234, "1.234"},
      {QLocale(QLocale::German, QLocale::Germany), "3.000", "12,4", 12.4, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
    // Has to precede the LabeledNumber, whose text is compared right after construction.
    const LocaleScope scope(c.locale);
    double value = 3000;
    LabeledNumber number(QStringLiteral("Width (px)"), Binding<double>::to(value));
    EXPECT_EQ(number.field()->text(), c.shown);
    number.field()->setText(c.typed);
    number.commit();
    EXPECT_DOUBLE_EQ(value, c.read);
    EXPECT_EQ(number.field()->text(), c.shownAfter);
    // Text that is no number keeps the value and shows it again.
    number.field()->setText("abc");
    number.commit();
    EXPECT_DOUBLE_EQ(value, c.read);
    EXPECT_EQ(number.field()->text(), c.shownAfter);
  }
  // Under C no grouping is written, whichever C locale Qt hands out.
  {
    const LocaleScope scope{QLocale(QLocale::C)};
    EXPECT_EQ(numberLocale().toString(3000.0, 'f', 0), "3000");
  }
  // Checked only where the system's own locale is C; on other machines this part does nothing.
  if (QLocale::system().name() == QLatin1String("C")) {
    const LocaleScope scope(QLocale::system());
    EXPECT_EQ(numberLocale().toString(3000.0, 'f', 0), "3000");
  }
}

TEST(LabeledNumberTest, CommitsOnReturnAndWhenTheFocusLeaves) {
  const LocaleScope scope(QLocale::c());
  // Declared before the window, so it outlives the field that is bound to it.
  double value = 3000;
  QWidget window;
  auto* number = new LabeledNumber(QStringLiteral("DPI"), Binding<double>::to(value), &window);
  auto* other = new QLineEdit(&window);
  other->move(0, 60);
  window.show();
  testing::settle();
  window.activateWindow();
  number->field()->setFocus();
  number->field()->setText("600");
  EXPECT_EQ(value, 3000) << "typing alone commits nothing";
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Delivered synchronously, so the value can be read on the next line.
  QCoreApplication::sendEvent(number->field(), &enter);
  EXPECT_EQ(value, 600);
  number->field()->setText("700");
  other->setFocus();
  testing::settle();
  // Without a real focus change the last expectation has nothing to test. The checks for typing
  // and Return have already run by then.
  if (number->field()->hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  EXPECT_EQ(value, 700);
}

}  // namespace
}  // namespace lumatel
