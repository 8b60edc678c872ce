/*
 * Tests the panels and the well that wrap one content widget: the arithmetic of their frames, the
 * painted face, the shadow and the corners. The size tests use content of a known fixed size, so
 * the frame follows from the padding alone. The face and shadow tests set a picture beside a
 * second one that lacks the effect, so that a difference can be put down to it. The corner test
 * uses a red parent and white content instead, which tells from one pixel whose paint is on top.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "app/kit/KitPainters.h"
#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/LumatelWell.h"
#include "app/kit/QaPanel.h"
#include "app/kit/QaWindowBackground.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;
using lumatel::testing::renderWidget;

// Fixed rather than merely resized, so that a layout can neither stretch nor shrink it. It has no
// parent yet; the caller hands it to a container.
QWidget* fixedBox(QSize size) {
  auto* box = new QWidget;
  box->setFixedSize(size);
  return box;
}

class ChromeContainersTest : public KitTest {};

TEST_F(ChromeContainersTest, FramesAreTheContentAndTwiceThePadding) {
  struct Case {
    double scale;
    double radius, padding;  // < 0: the default
    QSize content;
    QSize frame;
    double expectedRadius;
  };
  // The default padding is 10 a side: 100 + 2 * 10 = 120. At scale 2 it doubles, 200 + 2 * 20 =
  // 240, while radius() still reports the unscaled 18.
  const Case cases[] = {{1, -1, -1, {100, 60}, {120, 80}, 18},
                        {1, 8, 4, {50, 20}, {58, 28}, 8},
                        {2, -1, -1, {200, 120}, {240, 160}, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    Kit::ScaleScope scope(c.scale);
    std::unique_ptr<LumatelPanel> panel(
        c.radius < 0 ? new LumatelPanel(fixedBox(c.content))
                     : new LumatelPanel(fixedBox(c.content), c.radius, c.padding));
    panel->show();
    panel->adjustSize();
    lumatel::testing::settle();
    EXPECT_EQ(panel->size(), c.frame);
    EXPECT_EQ(panel->radius(), c.expectedRadius);
    EXPECT_EQ(panel->content()->pos(), QPoint((c.frame.width() - c.content.width()) / 2,
                                              (c.frame.height() - c.content.height()) / 2));
  }
  LumatelWell well(fixedBox({10, 10}));
  EXPECT_EQ(well.radius(), 16);
  QaPanel kitPanel(fixedBox({40, 30}));
  kitPanel.adjustSize();
  EXPECT_EQ(kitPanel.radius(), 20);
  // The padding here is 12 a side: 40 + 24 = 64 and 30 + 24 = 54.
  EXPECT_EQ(kitPanel.size(), QSize(64, 54));
}

TEST_F(ChromeContainersTest, ThePanelFaceHasItsSheenAboveAndItsRimInside) {
  const QSize size(200, 200);
  const Look look = Look::current();
  const QImage face = LumatelPanel::renderFace(size, 1, 18, 1, look);
  // The reference to subtract: the same size, outline and body gradient as the face, with nothing
  // laid over it.
  QImage body(size, QImage::Format_ARGB32_Premultiplied);
  body.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&body);
    fillShape(painter, KitShape::roundedRect(QRectF(0, 0, 200, 200), 18),
              look.anodized().over(QRectF(0, 0, 200, 200)));
  }
  // What the grain, sheen and rim add to the anodized body, averaged over rows.
  auto added = [&](int firstRow, int endRow) {
    double sum = 0;
    int count = 0;
    for (int y = firstRow; y < endRow; ++y) {
      // Columns 30 to 169 keep clear of the rounded corners and the side rims. Differences are
      // added with their sign, so lighter and darker grain largely cancel out: rows 4 to 39 alone
      // give 36 * 140 = 5040 samples.
      for (int x = 30; x < 170; ++x) {
        sum += qGreen(face.pixel(x, y)) - qGreen(body.pixel(x, y));
        ++count;
      }
    }
    return sum / count;
  };
  EXPECT_GT(added(4, 40), 6) << "the sheen lights the top";
  EXPECT_LT(added(104, 194), 2.5) << "below the centre only the faint grain remains";
  EXPECT_GT(added(4, 40), added(60, 96)) << "the sheen fades toward the centre";

  // The rim: drawn on the outermost rows, nothing outside the rounded outline.
  EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(face.pixel(199, 199)), 0);
  EXPECT_GT(kittest::channelDistance(face.pixel(100, 0), body.pixel(100, 0)), 20);
  // A size without height has nothing to paint and must give a null image.
  EXPECT_TRUE(LumatelPanel::renderFace({200, 0}, 1, 18, 1, look).isNull());
}

TEST_F(ChromeContainersTest, ThePanelShadowFallsBelowItsUnchangedFrame) {
  // Two backgrounds of the same kind and size, one of them with a panel, so that any difference
  // between the pictures comes from the panel.
  QaWindowBackground plain;
  const QImage without = renderWidget(plain, {300, 300});
  QaWindowBackground surface;
  auto* panel = new LumatelPanel(fixedBox({100, 100}), 18, 10, &surface);
  panel->move(100, 60);
  const QImage with = renderWidget(surface, {300, 300});
  EXPECT_EQ(panel->size(), QSize(120, 120));
  // The frame is 100 + 2 * 10 = 120 high and starts at 60. It spans x from 100 to 219, so column
  // 160 runs through its middle.
  const int bottom = 60 + 120;
  const int below = qGreen(without.pixel(160, bottom + 3)) - qGreen(with.pixel(160, bottom + 3));
  const int above = qGreen(without.pixel(160, 60 - 3)) - qGreen(with.pixel(160, 60 - 3));
  EXPECT_GT(below, 5);
  // `above` can come out negative, and the floor of 0 keeps that from loosening the comparison.
  EXPECT_GT(below, 2 * std::max(0, above)) << "offset downward";
  // 25 below the frame, and 40 to the left of it in the next check, the shadow must have run out
  // completely, so the pixels have to be equal.
  EXPECT_EQ(with.pixel(160, bottom + 25), without.pixel(160, bottom + 25));
  EXPECT_EQ(with.pixel(60, 120), without.pixel(60, 120));
}

// Content that clips itself to the outline the well hands it.
class Clipped : public QWidget, public WellClient {
 public:
  void setWellClip(const QPainterPath& outline) override { clip = outline; }
  QPainterPath clip;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    clipToShape(painter, KitShape::rectangle(QRectF(rect())));
    // Narrows the clip set just before. Without IntersectClip, setClipPath() would replace that
    // one.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(rect(), Qt::white);
  }
};

TEST_F(ChromeContainersTest, TheParentShowsAtTheWellsCorners) {
  struct Case {
    const char* name;
    QWidget* content;
  };
  // Fills its whole rectangle and is no WellClient, so the well itself has to keep this content
  // out of its corners.
  auto* plain = new QWidget;
  plain->setAutoFillBackground(true);
  QPalette palette = plain->palette();
  palette.setColor(QPalette::Window, Qt::white);
  plain->setPalette(palette);
  auto* clipped = new Clipped;
  const Case cases[] = {{"foreign content (masked)", plain}, {"a well client", clipped}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    auto* well = new LumatelWell(c.content, 16, &parent);
    well->setGeometry(10, 10, 120, 80);
    const QImage image = renderWidget(parent, {140, 100});
    // The well covers x from 10 to 129 and y from 10 to 89, so these are its outermost pixels. Red
    // there means that neither content nor border was painted over the parent.
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0)) << "top-left corner";
    EXPECT_EQ(image.pixel(129, 89), qRgb(255, 0, 0)) << "bottom-right corner";
    EXPECT_EQ(image.pixel(70, 50), qRgb(255, 255, 255)) << "the content";
    // The border lies over the content's edge: dark at the top.
    EXPECT_LT(qGray(image.pixel(70, 10)), 60) << kittest::describe(image.pixel(70, 10));
    // The point is in the well's own coordinates, the middle of 120 by 80. The border lies on top,
    // yet childAt() must find the content.
    EXPECT_EQ(well->childAt(QPoint(60, 40)), c.content) << "clicks pass the border";
    if (c.content == clipped) {
      // The outline arrives at the full size of the well, starting from (0, 0).
      EXPECT_EQ(clipped->clip.boundingRect(), QRectF(0, 0, 120, 80));
    }
  }
}

}  // namespace
}  // namespace lumatel
