/*
 * Checks the kit's basic controls: chrome buttons, search field, credit link, captions, pills,
 * panel and the hook that opens help. Looks are tested by rendering a widget on a black backdrop
 * and comparing a pixel with a computed colour, behaviour by clicks and by the values behind the
 * controls. The backdrop takes ownership of the widget it is given, which is why widgets made for
 * rendering are created with plain new. Hooks into the rest of the program are replaced for a
 * moment and then put back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QUrl>

#include "app/kit/QaAnodizedPill.h"
#include "app/kit/QaCaption.h"
#include "app/kit/QaChromeButton.h"
#include "app/kit/QaHelpWindow.h"
#include "app/kit/QaLicCredit.h"
#include "app/kit/QaPanel.h"
#include "app/kit/QaSearchField.h"
#include "app/kit/QaroKit.h"
#include "app/kit/SymbolButton.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/kit/tests/UrlCatcher.h"

namespace lumatel {
namespace {

using kittest::KitTest;
using kittest::renderOnBlack;

class KitWidgetsTest : public KitTest {};

// The colour of a vertical two-stop gradient at a row's centre, over black.
QRgb gradientOverBlack(QColor top, QColor bottom, int row, int height) {
  // Half a row is added because colour is sampled at the pixel's centre: row 0 of 20 lies at
  // 0.025, not at 0.
  const double t = (row + 0.5) / height;
  auto channel = [&](double c0, double c1) {
    // Each colour is multiplied by its alpha before mixing, as Qt's gradients do by default. That
    // matters for the accent pair, whose alphas are 0.95 and 0.6. Over black the premultiplied
    // value is already the final colour.
    const double premultiplied = c0 * top.alphaF() + (c1 * bottom.alphaF() - c0 * top.alphaF()) * t;
    return static_cast<int>(std::lround(premultiplied * 255));
  };
  return qRgb(channel(top.redF(), bottom.redF()), channel(top.greenF(), bottom.greenF()),
              channel(top.blueF(), bottom.blueF()));
}

TEST_F(KitWidgetsTest, ChromeButtonsInTheirFourCases) {
  const QColor accent = QaroKitHost::theme().accent;
  struct Case {
    bool prominent, compact;
    int pixelSize;
    QSizeF padding;
    QColor top, bottom;
  };
  const Case cases[] = {
      {false,
       false,
       13,
       {16, 8},
       QColor::fromRgbF(0.42f, 0.42f, 0.42f),
       QColor::fromRgbF(0.16f, 0.16f, 0.16f)},
      {false,
       true,
       11,
       {12, 5},
       QColor::fromRgbF(0.42f, 0.42f, 0.42f),
       QColor::fromRgbF(0.16f, 0.16f, 0.16f)},
      {true, false, 13, {16, 8}, withOpacity(accent, 0.95), withOpacity(accent, 0.6)},
      {true, true, 11, {12, 5}, withOpacity(accent, 0.95), withOpacity(accent, 0.6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prominent ? "prominent" : "plain") +
                 (c.compact ? " compact" : " regular"));
    auto* button = new QaChromeButton("Apply", c.prominent, c.compact);
    EXPECT_EQ(button->labelFont().pixelSize(), c.pixelSize);
    EXPECT_TRUE(button->labelFont().bold());
    const QFontMetricsF metrics(button->labelFont());
    const QSize size = button->sizeHint();
    EXPECT_NEAR(size.width(), metrics.horizontalAdvance("Apply") + 2 * c.padding.width(), 1);
    EXPECT_NEAR(size.height(), metrics.height() + 2 * c.padding.height(), 1);
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(button->accessibleName(), "Apply");

    // A point left of the label, inside the capsule, on the middle row.
    const QPoint probe(static_cast<int>(c.padding.width() / 2) + 3, size.height() / 2);
    // The probe is at x = 11 on regular buttons and x = 9 on compact ones. The label starts at 16
    // or 12, so only the background is measured.
    const QRgb expected = gradientOverBlack(c.top, c.bottom, probe.y(), size.height());
    auto [backdrop, image] = renderOnBlack(button, size);
    EXPECT_LE(kittest::channelDistance(image.pixel(probe), expected), 2)
        << kittest::describe(image.pixel(probe)) << " for " << kittest::describe(expected);

    button->setDown(true);
    // Renders the backdrop and not the button, so that black is still behind it. Three quarters
    // opacity over black is then three quarters of each channel.
    image = lumatel::testing::renderWidget(*backdrop, size);
    const QRgb held =
        qRgb(qRed(expected) * 3 / 4, qGreen(expected) * 3 / 4, qBlue(expected) * 3 / 4);
    EXPECT_LE(kittest::channelDistance(image.pixel(probe), held), 2) << "opacity 0.75 held down";
  }
}

TEST_F(KitWidgetsTest, ACornerPressOutsideTheCapsuleRunsNothing) {
  QaChromeButton button("Export");
  // The button is never shown or laid out, so it needs a size before clicks can be placed on it.
  button.resize(button.sizeHint());
  int clicks = 0;
  QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
  // The first point is within the widget's rectangle but outside its rounded corner, the second is
  // in the middle. Both get a full press and release, so the single click counted must be the
  // second.
  for (QPoint at : {QPoint(1, 1), QPoint(button.width() / 2, button.height() / 2)}) {
    kittest::clickAt(button, at);
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(KitWidgetsTest, TheClearButtonComesAndGoesWithTheText) {
  QString text;
  QaSearchField field("Search help", Binding<QString>::to(text));
  // A child of a hidden widget is never visible, so without this the checks of the clear button
  // would mean nothing.
  field.show();
  EXPECT_EQ(field.editor()->placeholderText(), "Search help");
  EXPECT_FALSE(field.clearButton()->isVisible());
  field.editor()->insert("h");
  EXPECT_EQ(text, "h");
  EXPECT_TRUE(field.clearButton()->isVisible());
  EXPECT_EQ(field.clearButton()->toolTip(), "Clear search");
  EXPECT_EQ(field.clearButton()->accessibleName(), "Clear search");
  field.clearButton()->click();
  EXPECT_EQ(text, "");
  EXPECT_EQ(field.editor()->text(), "");
  EXPECT_FALSE(field.clearButton()->isVisible());

  text = "set elsewhere";
  // The field does not notice a direct write to the bound variable; this call pulls the new value
  // into the editor.
  field.syncFromBinding();
  EXPECT_EQ(field.editor()->text(), "set elsewhere");
  EXPECT_TRUE(field.clearButton()->isVisible());

  // A long paste is taken in one go.
  const QString pasted = QString("retouch layer ").repeated(2000);
  // The text has 28000 characters. The bound value is compared with what the editor holds, so the
  // check also stands if the editor limits the length.
  field.editor()->setText(pasted);
  EXPECT_EQ(text, field.editor()->text());
  EXPECT_FALSE(text.isEmpty());
}

TEST_F(KitWidgetsTest, TheCreditOpensTheMakersSiteInTheBrowser) {
  // Must exist before the click, so that it receives the address instead of the browser.
  kittest::UrlCatcher catcher;
  QaLicCredit credit;
  EXPECT_EQ(credit.text(), "by Talvenor (Qaro) · qaro.example");
  EXPECT_EQ(credit.accessibleName(), credit.text());
  credit.click();
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QaroKitHost::creditURL());
}

TEST_F(KitWidgetsTest, CaptionsPillsAndTheHelpHook) {
  EXPECT_EQ(QaCaption("Help topics").shownText(), "HELP TOPICS");
  EXPECT_EQ(QaCaption("x").textFont().pixelSize(), 10);
  const QaAnodizedPill pill("Pixel Layer", Qt::red);
  EXPECT_EQ(pill.shownText(), "Pixel Layer") << "no change of case";
  const QFontMetricsF metrics(pill.textFont());
  // The pill is 18 pixels wider than its text, both ends together. One pixel is allowed for
  // rounding.
  EXPECT_NEAR(pill.sizeHint().width(), metrics.horizontalAdvance("Pixel Layer") + 18, 1);

  QString opened;
  const auto saved = QaroKitHost::showHelp;
  // The hook is global and this replacement refers to a local, so the saved one is put back right
  // after the call.
  QaroKitHost::showHelp = [&](const QString& page) { opened = page; };
  QaHelpWindow::show("start");
  QaroKitHost::showHelp = saved;
  EXPECT_EQ(opened, "start");
}

TEST_F(KitWidgetsTest, KitColoursFollowTheThemeButAPillKeepsItsColour) {
  auto render = [](QWidget* widget, QSize size) { return renderOnBlack(widget, size).image; };
  auto panelCentre = [&] {
    auto* panel = new QaPanel(nullptr);
    // The helper resizes its child to the size hint, and a fixed size overrides that. The panel
    // then fills the image and its centre is at (40, 40).
    panel->setFixedSize(80, 80);
    return render(panel, {80, 80}).pixel(40, 40);
  };
  auto pillCentre = [&] {
    // The empty text leaves nothing but the fill at the sampled pixel.
    return render(new QaAnodizedPill("", QColor(20, 160, 90)), {30, 20}).pixel(4, 4);
  };
  // Both colours are taken before the theme changes. Each later call builds a new widget, so the
  // comparison is between widgets made under different themes.
  const QRgb cobaltPanel = panelCentre(), cobaltPill = pillCentre();
  QaroThemes::setCurrentID("rose-gold");
  EXPECT_GT(kittest::channelDistance(panelCentre(), cobaltPanel), 8);
  EXPECT_EQ(pillCentre(), cobaltPill);
}

}  // namespace
}  // namespace lumatel
