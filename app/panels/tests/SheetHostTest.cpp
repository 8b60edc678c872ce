/*
 * Checks the window that hosts a sheet: which view it builds for each case, how it frames and
 * paints it, and how its confirm and cancel actions reach that view. A host takes the model and a
 * sheet value, builds the matching view inside a theme root, and builds it again when the theme
 * changes. The actions must therefore look up the present view each time they run. Two tests
 * change the stored theme and remove that setting at the end, or later tests would start in the
 * wrong colours.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/LookText.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/QaroThemes.h"
#include "app/model/tests/LivePictureFixture.h"
#include "app/panels/EffectsSheet.h"
#include "app/panels/ExportSheet.h"
#include "app/panels/FilterSheet.h"
#include "app/panels/LabeledNumber.h"
#include "app/panels/NewDocumentSheet.h"
#include "app/panels/RecoverySheet.h"
#include "app/panels/RefineSheet.h"
#include "app/panels/SheetHost.h"
#include "app/panels/SheetTitle.h"
#include "app/panels/SizeSheet.h"
#include "app/panels/SmoothSkinSheet.h"
#include "app/panels/tests/PanelTestSupport.h"

namespace lumatel {
namespace {

TEST(SheetHostTest, EveryCaseBuildsItsViewWithItsArgument) {
  struct Case {
    Sheet sheet;
    const char* title;
    const char* symbol;
    const char* view;
  };
  // Two rows are not plain lookups. A filter id that isn't known still gets a filter sheet, titled
  // "Filter", and "BORDER" in capitals gives the title "Border". Image size and canvas size share
  // one class and differ in title and symbol.
  const Case cases[] = {
      {Sheet::of(Sheet::Kind::newDocument), "New Picture", "doc.badge.plus",
       "lumatel::NewDocumentSheet"},
      {Sheet::of(Sheet::Kind::exportPicture), "Export", "square.and.arrow.up",
       "lumatel::ExportSheet"},
      {Sheet::of(Sheet::Kind::imageSize), "Image Size", "arrow.up.left.and.arrow.down.right",
       "lumatel::SizeSheet"},
      {Sheet::of(Sheet::Kind::canvasSize), "Canvas Size", "rectangle.expand.vertical",
       "lumatel::SizeSheet"},
      {Sheet::filter("gaussian"), "Gaussian Blur", "camera.filters", "lumatel::FilterSheet"},
      {Sheet::filter("noSuchFilter"), "Filter", "camera.filters", "lumatel::FilterSheet"},
      {Sheet::of(Sheet::Kind::smoothSkin), "Smooth Skin", "face.smiling",
       "lumatel::SmoothSkinSheet"},
      {Sheet::refine("feather"), "Selection: Feather", "selection.pin.in.out",
       "lumatel::RefineSheet"},
      {Sheet::refine("BORDER"), "Selection: Border", "selection.pin.in.out",
       "lumatel::RefineSheet"},
      {Sheet::of(Sheet::Kind::recovery), "Recover Autosaved Work", "lifepreserver",
       "lumatel::RecoverySheet"},
      {Sheet::of(Sheet::Kind::layerEffects), "Layer Effects", "fx", "lumatel::EffectsSheet"},
  };
  ModelFixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet.id());
    SheetHost host(f.model, c.sheet);
    EXPECT_EQ(host.sheet(), c.sheet);
    EXPECT_EQ(host.windowTitle(), c.title);
    ASSERT_NE(host.view(), nullptr);
    EXPECT_NE(host.view()->parentWidget(), nullptr);
    EXPECT_NE(host.findChild<QaroThemeRoot*>(), nullptr);
    const auto titles = host.findChildren<SheetTitle*>();
    // Stops the case unless there is exactly one title, because the lines below index the first
    // entry.
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0]->title(), c.title);
    EXPECT_EQ(titles[0]->symbol(), c.symbol);
    EXPECT_EQ(titles[0]->symbolView()->parentWidget(), titles[0]);
    // The name comes from Qt's meta object, so a view class without its own Q_OBJECT would report
    // its base class here.
    EXPECT_STREQ(host.view()->metaObject()->className(), c.view);
  }
}

TEST(SheetHostTest, TheViewSitsInAnEighteenPointMarginInTheThemesColours) {
  ModelFixture f;
  for (const char* theme : {"", "lavender-pearl"}) {
    SCOPED_TRACE(theme);
    // The empty name leaves the current theme alone, so the default has to come first in the list;
    // after this call the other theme stays set until the test's end.
    if (*theme) QaroThemes::setCurrentID(theme);
    SheetHost host(f.model, Sheet::of(Sheet::Kind::layerEffects));
    const QSize size = host.sizeHint();
    const QImage grab = testing::renderWidget(host, size);
    // The view's corner is mapped into the host's coordinates, since the theme root lies between
    // them and the view's own position is relative to its parent.
    const QRect view(host.view()->mapTo(&host, QPoint(0, 0)), host.view()->size());
    EXPECT_EQ(view.topLeft(), QPoint(18, 18));
    // A margin of 18 on both sides adds 36 to the width and to the height.
    EXPECT_EQ(host.size(), view.size() + QSize(36, 36));
    // The margin shows the theme's window background: the same pixels as an empty theme root
    // of the size, but for the soft shadows the buttons and the badge cast just past the
    // view's edge (a prominent button's reaches a little further). The view inside draws over it.
    QaroThemeRoot empty([] { return new QWidget; });
    const QImage bare = testing::renderWidget(empty, size);
    int marginDiffers = 0, viewDiffers = 0;
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const bool differs = grab.pixel(x, y) != bare.pixel(x, y);
        if (view.contains(x, y)) {
          // Pixels fall into three zones. Those inside the view count as drawing, those within 12
          // of its edge are ignored because of the shadows, and the remaining outer 6 of the 18
          // must equal the bare background exactly.
          viewDiffers += differs ? 1 : 0;
        } else if (!view.adjusted(-12, -12, 12, 12).contains(x, y)) {
          marginDiffers += differs ? 1 : 0;
        }
      }
    }
    EXPECT_EQ(marginDiffers, 0);
    // Shows that the view was really drawn; a blank grab would pass the margin check as well.
    EXPECT_GT(viewDiffers, 500);
  }
  UserDefaults::standard().remove(QaroThemes::key);
}

TEST(SheetHostTest, TheTitleRowShowsTheBadgeTheAccentSymbolAndTheHeavyTitle) {
  SheetTitle title(QStringLiteral("New Picture"), "doc.badge.plus");
  title.resize(470, title.sizeHint().height());
  title.show();
  testing::settle();
  EXPECT_EQ(title.titleText()->textFont().weight(), qaFont(17, FontWeight::heavy).weight());
  EXPECT_EQ(title.titleText()->textFont().pixelSize(), 17);
  // Badge, symbol and title from the leading edge in that order.
  EXPECT_LT(title.symbolView()->x(), title.titleText()->x());
  // The symbol starts more than 30 in, which leaves room for the badge before it.
  EXPECT_GT(title.symbolView()->x(), 30);
  EXPECT_LT(title.titleText()->geometry().right(), 300);
  const QImage symbol = testing::renderWidget(*title.symbolView(), title.symbolView()->size());
  bool accentInk = false;
  const QColor accent = Look::current().accent.color();
  for (int y = 0; y < symbol.height(); ++y) {
    for (int x = 0; x < symbol.width(); ++x) {
      const QColor c = symbol.pixelColor(x, y);
      // One pixel close to the accent is enough. Edges blend with the background, so the test
      // allows a difference of under 8 in each channel and does not ask for a share of the area.
      accentInk |= std::abs(c.red() - accent.red()) < 8 &&
                   std::abs(c.green() - accent.green()) < 8 &&
                   std::abs(c.blue() - accent.blue()) < 8;
    }
  }
  EXPECT_TRUE(accentInk);
}

TEST(SheetHostTest, AReopenedSheetStartsFromItsDefaults) {
  ModelFixture f;
  {
    SheetHost host(f.model, Sheet::of(Sheet::Kind::newDocument));
    auto* sheet = qobject_cast<NewDocumentSheet*>(host.view());
    ASSERT_NE(sheet, nullptr);
    sheet->widthField()->field()->setText("1234");
    // Setting the text alone imitates typing; the commit ends the edit and makes 1234 the sheet's
    // width.
    sheet->widthField()->commit();
    sheet->nameField()->setText("Poster");
    // Makes sure the edit took effect, or finding the defaults later would prove nothing.
    ASSERT_EQ(sheet->width(), 1234);
    paneltest::click(*sheet->cancelButton());
  }
  SheetHost again(f.model, Sheet::of(Sheet::Kind::newDocument));
  auto* sheet = qobject_cast<NewDocumentSheet*>(again.view());
  // The second host builds a new view, and neither the width nor the name from the cancelled sheet
  // comes back.
  EXPECT_EQ(sheet->width(), 3000);
  EXPECT_EQ(sheet->name(), "Untitled");
  EXPECT_EQ(sheet->nameField()->text(), "Untitled");
}

TEST(SheetHostTest, TheHostsActionsReachTheViewShownNow) {
  LivePictureFixture f;
  // A filter sheet dismissed ends its preview, back to the committed picture.
  const RGBABuffer committed = f.photoPixels();
  f.startBlur();
  ASSERT_TRUE(f.model.preview());
  ASSERT_EQ(f.model.sheet(), Sheet::filter("gaussian"));
  {
    SheetHost host(f.model, *f.model.sheet());
    // The first call returns the action and the second runs it, as a shortcut would.
    host.cancelAction()();
    EXPECT_EQ(f.model.preview(), std::nullopt);
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    EXPECT_TRUE(sameBytes(f.photoPixels(), committed));
  }
  // Rebuilt by a theme change, the host's actions go to the new view.
  f.model.setSheet(Sheet::of(Sheet::Kind::newDocument));
  auto host = std::make_unique<SheetHost>(f.model, *f.model.sheet());
  // A guarded pointer, since the theme change may delete this view; it then reads as null and does
  // not dangle. The check that the new view is not null keeps the comparison meaningful in that
  // case.
  const QPointer<SheetView> first = host->view();
  QaroThemes::setCurrentID("lavender-pearl");
  testing::settle();
  ASSERT_NE(host->view(), nullptr);
  EXPECT_NE(host->view(), first.data());
  const std::size_t sessions = f.model.sessions().size();
  // One more session shows that the new view received the confirmation and made its picture.
  host->confirmAction()();
  EXPECT_EQ(f.model.sessions().size(), sessions + 1);
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  // Once the host is gone its actions do nothing.
  const std::function<void()> cancel = host->cancelAction();
  host.reset();
  // Set after the host is gone, so there is a sheet that a stray cancel would close. It stays
  // open, which shows the action did nothing.
  f.model.setSheet(Sheet::of(Sheet::Kind::exportPicture));
  cancel();
  EXPECT_EQ(f.model.sheet(), Sheet::of(Sheet::Kind::exportPicture));
  UserDefaults::standard().remove(QaroThemes::key);
}

}  // namespace
}  // namespace lumatel
