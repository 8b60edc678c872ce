/*
 * Checks what the theme root and window background draw, and how they follow the stored theme.
 * Changing the theme id makes the root build its content again and updates its palette and that of
 * the application. The background is compared with a pixel formula written out here, and a small
 * casting widget shows that a surface paints the shadows of widgets nested inside it. The last
 * test goes through the theme menu, which both writes the stored id and marks the matching entry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/KitAppearance.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitShadow.h"
#include "app/kit/QaWindowBackground.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemeCommands.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;
using lumatel::testing::renderWidget;
using lumatel::testing::settle;

class QaroThemeRootTest : public KitTest {};

// The window background composed by hand from its three layers, at pixel centres.
QRgb expectedBackground(const QaroTheme& theme, QSize size, int x, int y) {
  // Gradients are evaluated at the centre of a pixel, half a pixel in from its corner.
  const double px = x + 0.5, py = y + 0.5;
  kittest::Rgbf colour{theme.bg.r, theme.bg.g, theme.bg.b};
  // The upper half is lightened with white, from 0.07 at the top to nothing in the middle; the
  // lower half is darkened with black, up to 0.25 at the bottom edge.
  const double t = py / size.height();
  if (t < 0.5) {
    colour = kittest::over(colour, {1, 1, 1}, 0.07 * (1 - 2 * t));
  } else {
    colour = kittest::over(colour, {0, 0, 0}, 0.25 * (2 * t - 1));
  }
  // The accent glow is centred on the top left corner, full up to a distance of 10 and gone at
  // 700. At pixel (120, 90) the distance is about 151, so r is about 0.2 and the accent is laid
  // over with an opacity of about 0.14. It goes on last, over the shading.
  const double distance = std::hypot(px, py);
  const double r = std::clamp((distance - 10) / 690, 0.0, 1.0);
  colour = kittest::over(colour, {theme.accent.r, theme.accent.g, theme.accent.b}, 0.18 * (1 - r));
  return kittest::toRgb(colour);
}

TEST_F(QaroThemeRootTest, TheWindowBackgroundComposesItsLayersInEveryTheme) {
  const QSize size(900, 600);
  // The two right-hand corners lie beyond the glow's reach of 700, so they show the vertical
  // shading alone; the other points have some accent mixed in.
  const QPoint points[] = {{0, 0}, {899, 0}, {0, 599}, {899, 599}, {450, 300}, {120, 90}};
  for (const QaroTheme& theme : QaroThemes::builtIn()) {
    SCOPED_TRACE(theme.id().toStdString());
    QaroThemes::setCurrentID(theme.id());
    QaWindowBackground background;
    const QImage image = renderWidget(background, size);
    for (const QPoint& p : points) {
      const QRgb got = image.pixel(p), want = expectedBackground(theme, size, p.x(), p.y());
      EXPECT_LE(kittest::channelDistance(got, want), 2)
          << "at " << p.x() << "," << p.y() << ": " << kittest::describe(got) << " for "
          << kittest::describe(want);
    }
  }
}

TEST_F(QaroThemeRootTest, RebuildsItsContentForEachNewThemeAndDrawsIt) {
  int builds = 0;
  QaroThemeRoot root([&] {
    ++builds;
    return new QLabel(QaroThemes::current().name());
  });
  QImage image = renderWidget(root, {300, 200});
  // Taken at the right edge, clear of the label's short text, so that the background shows. The
  // mask leaves the alpha out of the comparison.
  EXPECT_EQ(image.pixel(299, 100) & 0xFFFFFF,
            expectedBackground(QaroThemes::current(), {300, 200}, 299, 100) & 0xFFFFFF);
  QaroThemes::setCurrentID("rose-gold");
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(qobject_cast<QLabel*>(root.content())->text(), "Rose Gold");
  EXPECT_EQ(root.palette().color(QPalette::Window).rgb(), 0xFF24161Du);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), 0xFF24161Du)
      << "the application's palette follows the theme";
  image = renderWidget(root, {300, 200});
  const QaroTheme rose = QaroThemes::named("rose-gold");
  EXPECT_LE(kittest::channelDistance(image.pixel(299, 199),
                                     expectedBackground(rose, {300, 200}, 299, 199)),
            2);

  QaroThemes::setCurrentID("rose-gold");
  // Neither storing the same id again nor changing an unrelated key counts as a new theme, so the
  // content is kept.
  UserDefaults::standard().setString("qaro.other", "x");
  EXPECT_EQ(builds, 2);
  // An unknown id is a new identity: it rebuilds, and draws the default theme.
  QaroThemes::setCurrentID("unknown");
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(qobject_cast<QLabel*>(root.content())->text(), "Cobalt Gunmetal");
  UserDefaults::standard().remove("qaro.other");
}

// Text, a field and the background, drawn by the kit's root alone.
QWidget* sampleContent() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(new QLabel("Layers and masks"));
  auto* field = new QLineEdit("Search help");
  layout->addWidget(field);
  return content;
}

TEST_F(QaroThemeRootTest, ARenderDoesNotFollowTheApplicationsFontOrPalette) {
  QaroThemeRoot root(sampleContent);
  const QImage before = renderWidget(root, {320, 120});

  const QFont savedFont = QApplication::font();
  const QPalette savedPalette = QApplication::palette();
  // Differs in family, size, slant and underline. Should the family not be installed, the other
  // three would still show up in the render.
  QFont odd("DejaVu Serif");
  odd.setPixelSize(31);
  odd.setItalic(true);
  odd.setUnderline(true);
  // Set while the root already exists, so this also covers a change that reaches widgets after
  // they were built.
  QApplication::setFont(odd);
  QApplication::setPalette(QPalette(Qt::red, Qt::green));
  const QImage after = renderWidget(root, {320, 120});
  // Put back before the comparison, because the application's font and palette are shared with the
  // tests that follow.
  QApplication::setFont(savedFont);
  QApplication::setPalette(savedPalette);
  EXPECT_TRUE(before == after) << "the render changed with the application's font or palette";
}

// A square that casts a shadow below itself, as a kit button does.
class Caster : public QWidget, public ShadowCaster {
 public:
  // A caster has to be registered through watch, here with itself as the widget.
  explicit Caster(QWidget* parent) : QWidget(parent) { watch(this); }
  std::vector<CastShadow> castShadows() const override {
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    // The shape is in the caster's own coordinates, starting at (0, 0), so the surface has to map
    // it through the parents in between. The offset moves the shadow 6 pixels down.
    return {{shape, {QColor(0, 0, 0, 200), 4, {0, 6}}}};
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

TEST_F(QaroThemeRootTest, ASurfacePaintsShadowsOutsideTheirCastersFrame) {
  // The same background without children. It varies from pixel to pixel, so shadows are judged
  // against the same position in this image.
  QaWindowBackground plain;
  const QImage without = renderWidget(plain, {200, 200});

  QaWindowBackground surface;
  auto* holder = new QWidget(&surface);  // shadows spill past intermediate widgets too
  holder->setGeometry(40, 40, 100, 100);
  auto* caster = new Caster(holder);
  // Inside the holder at (40, 40), this puts the caster at 60 to 100 in both directions of the
  // surface, and its shadow 6 pixels lower, at 66 to 106.
  caster->setGeometry(20, 20, 40, 40);
  QImage with = renderWidget(surface, {200, 200});
  EXPECT_EQ(caster->size(), QSize(40, 40));
  EXPECT_EQ(with.pixel(80, 80), qRgb(255, 255, 255)) << "the caster paints over its shadow";
  // Below the caster's frame (which ends at y 100 in the surface) the shadow darkens.
  const QRgb below = with.pixel(80, 104), reference = without.pixel(80, 104);
  EXPECT_LT(qGreen(below) + 20, qGreen(reference));
  // Above it, offset away, nothing.
  EXPECT_EQ(with.pixel(80, 57), without.pixel(80, 57));
  // Past the holder's own frame, at x 40 + 100 + 2, the blur still reaches.
  caster->move(58, 20);
  // The caster now spans x 98 to 138, so x 141 is three pixels past its edge, and row 86 is the
  // middle of the shadow.
  with = renderWidget(surface, {200, 200});
  EXPECT_LT(qGreen(with.pixel(141, 86)), qGreen(without.pixel(141, 86)));
  EXPECT_EQ(with.pixel(80, 104), without.pixel(80, 104)) << "the old shadow was repainted away";
}

TEST_F(QaroThemeRootTest, TheThemeMenuMarksTheStoredThemeAndStoresAChoice) {
  QMenuBar bar;
  QMenu* menu = QaroThemeCommands::addTo(&bar);
  EXPECT_EQ(menu->title(), "Theme");
  // Collects the ids of all checked entries and not just the first, so a second mark left behind
  // would show up.
  auto checkedIds = [&] {
    QStringList ids;
    for (QAction* action : menu->actions()) {
      if (action->isChecked()) ids << action->data().toString();
    }
    return ids;
  };
  ASSERT_EQ(menu->actions().size(), 6);
  EXPECT_EQ(menu->actions()[3]->text(), "Lavender Pearl");
  EXPECT_EQ(checkedIds(), QStringList{"cobalt-gunmetal"});

  menu->actions()[2]->trigger();
  EXPECT_EQ(UserDefaults::standard().string(QaroThemes::key), "rose-gold");
  EXPECT_EQ(checkedIds(), QStringList{"rose-gold"});
  // Triggering a checkable action that is already checked normally unchecks it, which would leave
  // the menu without a mark for the stored theme.
  menu->actions()[2]->trigger();
  EXPECT_EQ(checkedIds(), QStringList{"rose-gold"}) << "choosing it again keeps the mark";

  QaroThemes::setCurrentID("gone");
  // The default theme is drawn for an unknown id, but the menu marks by stored id, so no entry is
  // checked.
  EXPECT_TRUE(checkedIds().isEmpty());

  QaroThemes::registerThemes(
      {QaroTheme("sea", "Sea & Sky", Family::extra, {}, {}, {}, {}, {}, {0, 0.5, 1})});
  // Sent by hand in place of opening the menu, which is when newly registered themes are added to
  // the list.
  Q_EMIT menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 7);
  // A single & in an action's text marks a keyboard mnemonic, so the one in the name is doubled to
  // be shown as a character.
  EXPECT_EQ(menu->actions().back()->text(), "Sea && Sky");
  EXPECT_TRUE(menu->actions().back()->shortcut().isEmpty());
}

}  // namespace
}  // namespace lumatel
