// In every theme an unticked check box or switch stands out from what lies behind it (a panel
// or the window) by at least 3 : 1, measured on the drawn pixels, and a ticked one looks
// plainly different from it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/KitFonts.h"
#include "app/kit/LumatelPanel.h"
#include "app/kit/MiniSwitch.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/kit/tests/KitTestSupport.h"

namespace lumatel {
namespace {

using kittest::KitTest;

class ControlOutlineTest : public KitTest {};

RGB rgbOf(QRgb pixel) { return {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0}; }

// The strongest contrast, against the pixel `gap` to the left of `edge`, among the pixels of the
// outline drawn across the middle of the left edge (the edge pixel and the one inside it).
double outlineContrast(const QImage& image, QPoint edge, int gap = 3) {
  const RGB behind = rgbOf(image.pixel(edge - QPoint(gap, 0)));
  double best = 1;
  for (int dx = 0; dx < 2; ++dx) {
    best = std::max(best, RGB::contrast(rgbOf(image.pixel(edge + QPoint(dx, 0))), behind));
  }
  return best;
}

QRect indicatorOf(const QCheckBox& box, const QWidget& root) {
  QStyleOptionButton option;
  option.initFrom(&box);
  const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
  return indicator.translated(box.mapTo(&root, QPoint(0, 0)));
}

// The mean distance of the channels of two areas, pixel by pixel.
double areaDistance(const QImage& image, const QRect& a, const QRect& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      sum += kittest::channelDistance(image.pixel(a.topLeft() + QPoint(x, y)),
                                      image.pixel(b.topLeft() + QPoint(x, y)));
    }
  }
  return sum / (a.width() * a.height());
}

TEST_F(ControlOutlineTest, UntickedBoxesAndSwitchesStandOutInEveryTheme) {
  for (const QaroTheme& theme : QaroThemes::builtIn()) {
    SCOPED_TRACE(theme.id().toStdString());
    QaroThemes::setCurrentID(theme.id());
    QCheckBox* onWindow = nullptr;
    QCheckBox* onPanel = nullptr;
    QCheckBox* ticked = nullptr;
    MiniSwitch* offSwitch = nullptr;
    QaroThemeRoot root([&]() -> QWidget* {
      auto* content = new QWidget;
      auto* column = new QVBoxLayout(content);
      onWindow = new QCheckBox(QStringLiteral("Preview on the picture"));
      column->addWidget(onWindow);
      auto* inside = new QWidget;
      auto* rows = new QVBoxLayout(inside);
      onPanel = new QCheckBox(QStringLiteral("Clip to layer below"));
      ticked = new QCheckBox(QStringLiteral("Locked"));
      ticked->setChecked(true);
      offSwitch = new MiniSwitch(QStringLiteral("Edit Mask"), qaFont(11, FontWeight::bold), {});
      rows->addWidget(onPanel);
      rows->addWidget(ticked);
      rows->addWidget(offSwitch);
      column->addWidget(new LumatelPanel(inside));
      return content;
    });
    const QImage image = lumatel::testing::renderWidget(root, QSize(300, 220));

    for (QCheckBox* box : {onWindow, onPanel}) {
      SCOPED_TRACE(box->text().toStdString());
      const QRect indicator = indicatorOf(*box, root);
      EXPECT_GE(outlineContrast(image, QPoint(indicator.left(), indicator.center().y())), 3);
    }
    const QRectF track = offSwitch->trackRect().translated(offSwitch->mapTo(&root, QPoint(0, 0)));
    // The capsule's left end is round: its outline crosses the middle row at its left edge.
    EXPECT_GE(outlineContrast(image, QPoint(static_cast<int>(track.left()),
                                            static_cast<int>(track.center().y()))),
              3)
        << "the switch";

    // Ticked and unticked boxes differ at a glance, inside their squares.
    const QRect off = indicatorOf(*onPanel, root).adjusted(2, 2, -2, -2);
    const QRect on = indicatorOf(*ticked, root).adjusted(2, 2, -2, -2);
    EXPECT_GT(areaDistance(image, off, on), 80);
  }
}

}  // namespace
}  // namespace lumatel
