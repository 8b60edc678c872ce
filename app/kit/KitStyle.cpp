#include "app/kit/KitStyle.h"

#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <cmath>

#include "app/kit/CheckBoxIndicator.h"
#include "app/kit/ChromeFocus.h"
#include "app/kit/KitScale.h"

namespace lumatel {
namespace {

// The metrics that are lengths of the controls the chrome uses. Derived measures (the space a
// slider's handle can travel) are computed by the style from these and are not scaled again.
bool scalesWithZoom(QStyle::PixelMetric metric) {
  switch (metric) {
    case QStyle::PM_ScrollBarExtent:
    case QStyle::PM_ScrollBarSliderMin:
    case QStyle::PM_SliderThickness:
    case QStyle::PM_SliderControlThickness:
    case QStyle::PM_SliderLength:
    case QStyle::PM_SliderTickmarkOffset:
    case QStyle::PM_DefaultFrameWidth:
    case QStyle::PM_SpinBoxFrameWidth:
    case QStyle::PM_ComboBoxFrameWidth:
    case QStyle::PM_ButtonMargin:
    case QStyle::PM_IndicatorWidth:
    case QStyle::PM_IndicatorHeight:
    case QStyle::PM_ExclusiveIndicatorWidth:
    case QStyle::PM_ExclusiveIndicatorHeight:
    case QStyle::PM_SmallIconSize:
    case QStyle::PM_LayoutLeftMargin:
    case QStyle::PM_LayoutTopMargin:
    case QStyle::PM_LayoutRightMargin:
    case QStyle::PM_LayoutBottomMargin:
    case QStyle::PM_LayoutHorizontalSpacing:
    case QStyle::PM_LayoutVerticalSpacing:
      return true;
    default:
      return false;
  }
}

}  // namespace

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
  // Fusion outlines an unticked box in a shade of the window colour, which vanishes on a dark
  // panel.
  if (element == PE_IndicatorCheckBox && option != nullptr && painter != nullptr) {
    paintCheckBoxIndicator(*painter, *option, widget ? Kit::scaleOf(widget) : 1.0);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  Kit::applyChromeFocus(widget);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  // Negative values mean "ask the style hints" and stay as they are.
  if (widget == nullptr || base <= 0 || !scalesWithZoom(metric)) return base;
  const double scale = Kit::scaleOf(widget);
  return scale == 1.0 ? base : static_cast<int>(std::lround(base * scale));
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl subControl, const QWidget* widget) const {
  const QRect base = QProxyStyle::subControlRect(control, option, subControl, widget);
  if (control != CC_Slider || widget == nullptr) return base;
  if (subControl != SC_SliderGroove && subControl != SC_SliderHandle) return base;
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  const double scale = Kit::scaleOf(widget);
  if (slider == nullptr || scale == 1.0) return base;

  const bool horizontal = slider->orientation == Qt::Horizontal;
  const QRect area = slider->rect;
  const int across = horizontal ? area.height() : area.width();
  const int along = horizontal ? area.width() : area.height();
  // The cross size of what Fusion gave, scaled, centred across the slider.
  const int thickness =
      static_cast<int>(std::lround((horizontal ? base.height() : base.width()) * scale));
  const int crossStart = (across - thickness) / 2;
  if (subControl == SC_SliderGroove) {
    return horizontal ? QRect(area.x(), area.y() + crossStart, along, thickness)
                      : QRect(area.x() + crossStart, area.y(), thickness, along);
  }
  const int length = pixelMetric(PM_SliderLength, option, widget);
  const int position = sliderPositionFromValue(
      slider->minimum, slider->maximum, slider->sliderPosition, along - length, slider->upsideDown);
  return horizontal ? QRect(area.x() + position, area.y() + crossStart, length, thickness)
                    : QRect(area.x() + crossStart, area.y() + position, thickness, length);
}

}  // namespace lumatel
