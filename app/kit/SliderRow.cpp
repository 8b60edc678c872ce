/*
 * Joins a label, a printed value and a slider to one binding. Moving the slider writes the value
 * through the binding, and the label is then printed from what the binding reads back, not from
 * the slider. syncFromBinding() goes the other way, from the binding to slider and label.
 */
#include "app/kit/SliderRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/DoubleSlider.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/kit/PrintfNumber.h"

namespace lumatel {

std::string SliderRow::checkedFormat(const std::string& format) {
  // Checked because printing a double through a mismatched conversion is undefined behaviour.
  const bool valid = isSingleDoubleFormat(format);
  Q_ASSERT_X(valid, "SliderRow", "the format must hold exactly one conversion of a double");
  return valid ? format : std::string("%.0f");
}

SliderRow::SliderRow(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  // Done before anything is printed, as valueText() uses the stored format unchecked.
  options_.format = checkedFormat(options_.format);
  const double scale = Kit::scale();
  const auto points = [scale](double value) {
    return static_cast<int>(std::lround(value * scale));
  };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(points(1));
  auto* header = new QHBoxLayout;
  header->setSpacing(points(8));
  auto* label = new LookText(options_.label, qaFont(11, FontWeight::semibold), &Look::dim);
  label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->addWidget(label);
  header->addStretch(1);
  valueLabel_ =
      new LookText(QString(), kitFont(FontDesign::monospaced, 11, FontWeight::bold), &Look::text);
  valueLabel_->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(valueLabel_);
  column->addLayout(header);

  slider_ = new DoubleSlider(options_.range.lower, options_.range.upper, options_.step);
  slider_->setFocusPolicy(Qt::TabFocus);
  QPalette palette = slider_->palette();
  // The tint is read once here, so a later change of accent reaches only rows built after it.
  const QColor tint = Look::current().accent.color();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Highlight, tint);
  }
  slider_->setPalette(palette);
  slider_->setAccessibleName(options_.label);
  column->addWidget(slider_);

  // The setter runs before showValue(), so a value its owner adjusts is printed as adjusted.
  connect(slider_, &DoubleSlider::doubleValueChanged, this, [this](double value) {
    if (options_.value.set) options_.value.set(value);
    showValue();
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    if (options_.onEnd) options_.onEnd();
  });
  // Comes last because it needs both the slider and the value label, which is still empty.
  syncFromBinding();
}

QString SliderRow::valueText() const {
  // An unbound row prints 0. With the format "%.1f", the suffix " pt" and the value 2.5, the text
  // is "2.5 pt".
  const double value = options_.value.get ? options_.value.get() : 0;
  return printfNumber(options_.format, value) + options_.suffix;
}

void SliderRow::showValue() { valueLabel_->setShownText(valueText()); }

void SliderRow::syncFromBinding() {
  slider_->setDoubleValue(options_.value.get ? options_.value.get() : 0);
  showValue();
}

}  // namespace lumatel
