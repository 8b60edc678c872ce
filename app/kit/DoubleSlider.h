// A slider over a range of doubles, kept on an integer QSlider: ticks of the step, or 10 000
// ticks without one. Values that the integer slider could not hold (NaN, out of the range, a
// range without width, a step of 0) are turned away at this door.
#pragma once

#include <QSlider>
#include <optional>

namespace lumatel {

class DoubleSlider : public QSlider {
  Q_OBJECT

 public:
  static constexpr int kContinuousTicks = 10000;

  // A step that is not a positive number means continuous. A range whose bounds are equal (or
  // not numbers, or reversed) leaves the slider disabled at the lower bound.
  DoubleSlider(double lower, double upper, std::optional<double> step, QWidget* parent = nullptr);

  double lower() const { return lower_; }
  double upper() const { return upper_; }
  // The distance between neighbouring values; none while continuous.
  std::optional<double> step() const { return step_; }

  double doubleValue() const;
  // Moves the knob to the value nearest `value` (NaN counts as the lower bound) without
  // announcing anything: changes made elsewhere are no user's interaction.
  void setDoubleValue(double value);

  // The length along the groove the slider asks for, in pixels; none: the style's.
  void setPreferredLength(std::optional<int> pixels);
  QSize sizeHint() const override;

 Q_SIGNALS:
  // A value the user chose by dragging, clicking or the keyboard.
  void doubleValueChanged(double value);

 protected:
  // The wheel scrolls what holds the slider, never the slider itself.
  void wheelEvent(QWheelEvent* event) override;

 private:
  double valueAt(int tick) const;

  double lower_;
  double upper_;
  std::optional<double> step_;
  std::optional<int> preferredLength_;
};

}  // namespace lumatel
