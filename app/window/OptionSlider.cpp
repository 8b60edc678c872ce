/*
 * Joins a slider and a printed number to one binding. A move of the slider writes the binding and
 * then prints what the binding now holds; syncFromBinding goes the other way, from the binding to
 * the knob and the text. No value is stored here, and a binding without a getter reads as 0.
 */
#include "app/window/OptionSlider.h"

#include <QHBoxLayout>

#include "app/kit/DoubleSlider.h"
#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"
#include "app/kit/PrintfNumber.h"
#include "app/kit/SliderRow.h"

namespace lumatel {

OptionSlider::OptionSlider(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  // Done before anything is printed, since valueText passes this format to the number printer.
  options_.format = SliderRow::checkedFormat(options_.format);
  const double scale = Kit::scale();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Kit::pixels(5, scale));

  auto* label = new LookText(options_.label, qaFont(11, FontWeight::semibold), &Look::dim);
  label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(label);

  slider_ = new DoubleSlider(options_.range.lower, options_.range.upper, std::nullopt);
  // Exactly as wide as asked while the bar has room; in a crowded bar the slider gives up
  // width, down to a fifth, before any label is cut.
  const int width = Kit::pixels(options_.width, scale);
  slider_->setPreferredLength(width);
  // A width of 110 pixels may shrink to 22, while the maximum below stops it from growing past
  // 110.
  slider_->setMinimumWidth(width / 5);
  slider_->setMaximumWidth(width);
  slider_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  slider_->setFixedHeight(Kit::pixels(15, scale));  // the mini size
  slider_->setFocusPolicy(Qt::TabFocus);
  slider_->setAccessibleName(options_.label);
  QPalette tint = slider_->palette();
  // The disabled group is left out and keeps its own highlight colour.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    tint.setColor(group, QPalette::Highlight, Look::current().accent.color());
  }
  slider_->setPalette(tint);
  row->addWidget(slider_);

  valueLabel_ =
      new LookText(QString(), kitFont(FontDesign::monospaced, 10.5, FontWeight::bold), &Look::text);
  valueLabel_->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A fixed width keeps the neighbours still while the number gains or loses digits.
  valueLabel_->setFixedWidth(Kit::pixels(38, scale));
  row->addWidget(valueLabel_);

  connect(slider_, &DoubleSlider::doubleValueChanged, this, [this](double value) {
    if (options_.value.set) options_.value.set(value);
    // Reads the binding again, so a setter that alters or ignores the value shows in the text.
    showValue();
  });
  // Comes last, as it uses both slider_ and valueLabel_.
  syncFromBinding();
}

QString OptionSlider::valueText() const {
  return printfNumber(options_.format, read()) + options_.suffix;
}

void OptionSlider::showValue() { valueLabel_->setShownText(valueText()); }

void OptionSlider::syncFromBinding() {
  slider_->setDoubleValue(read());
  showValue();
}

}  // namespace lumatel
