/*
 * Maps a range of doubles onto the whole ticks of a QSlider and back. The constructor settles on a
 * range without width, on ticks of a step or on kContinuousTicks equal parts, and the other
 * methods tell these apart by `maximum()` and `step_`. A moved knob goes from tick to double
 * through valueAt; a value set by code goes the other way in setDoubleValue.
 */
#include "app/kit/DoubleSlider.h"

#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace lumatel {
namespace {

// More steps than this are shown as a continuous slider: the integer slider cannot hold them.
constexpr double kMostSteps = 10'000'000;

}  // namespace

DoubleSlider::DoubleSlider(double lower, double upper, std::optional<double> step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), lower_(lower), upper_(upper) {
  const bool usable = std::isfinite(lower) && std::isfinite(upper) && lower < upper;
  if (!usable) {
    lower_ = std::isfinite(lower) ? lower : 0;
    upper_ = lower_;
    setRange(0, 0);
    setEnabled(false);
  } else {
    // The 1e-9 saves the last step when the division falls just short: 0.3 / 0.1 gives
    // 2.9999999999999996 and still counts 3 ticks. A range of 0 to 1 in steps of 0.3 also has 3
    // ticks, so its highest value is about 0.9, not `upper_`.
    const double steps = step && *step > 0 ? std::floor((upper - lower) / *step + 1e-9) : 0;
    if (steps >= 1 && steps <= kMostSteps) {
      step_ = *step;
      setRange(0, static_cast<int>(steps));
    } else {
      setRange(0, kContinuousTicks);
    }
  }
  setSingleStep(1);
  setPageStep(std::max(1, maximum() / 10));
  connect(this, &QSlider::valueChanged, this,
          [this](int tick) { Q_EMIT doubleValueChanged(valueAt(tick)); });
}

double DoubleSlider::valueAt(int tick) const {
  if (maximum() == 0) return lower_;
  // The product can round past the bound: 3 * 0.1 is slightly above 0.3 and is cut back to it.
  if (step_) return std::min(upper_, lower_ + tick * *step_);
  return lower_ + (upper_ - lower_) * tick / kContinuousTicks;
}

double DoubleSlider::doubleValue() const { return valueAt(value()); }

void DoubleSlider::setDoubleValue(double value) {
  int tick = 0;
  if (maximum() > 0 && !std::isnan(value)) {
    const double clamped = std::clamp(value, lower_, upper_);
    const double position = step_ ? (clamped - lower_) / *step_
                                  : (clamped - lower_) / (upper_ - lower_) * kContinuousTicks;
    // Rounding may pass the last tick when the step does not divide the range: 0 to 1 by 0.4 has 2
    // ticks, but 1 lies at 2.5 and rounds to 3.
    tick = static_cast<int>(std::clamp(std::lround(position), 0L, static_cast<long>(maximum())));
  }
  // Also silences the valueChanged from which the constructor's lambda makes doubleValueChanged.
  const QSignalBlocker quiet(this);
  setValue(tick);
}

void DoubleSlider::wheelEvent(QWheelEvent* event) { event->ignore(); }

void DoubleSlider::setPreferredLength(std::optional<int> pixels) {
  preferredLength_ = pixels;
  updateGeometry();
}

QSize DoubleSlider::sizeHint() const {
  QSize hint = QSlider::sizeHint();
  if (!preferredLength_) return hint;
  if (orientation() == Qt::Horizontal) {
    hint.setWidth(*preferredLength_);
  } else {
    hint.setHeight(*preferredLength_);
  }
  return hint;
}

}  // namespace lumatel
