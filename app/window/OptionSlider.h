// The options bar's labelled slider: the label, a continuous slider at the mini size and the
// bound value printed after it. Every movement writes the binding at once, also while
// dragging; the printed value is the binding's, so a value outside the range shows as it is
// while the knob rests at the range's end.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "app/kit/Binding.h"
#include "app/kit/SliderRow.h"

namespace lumatel {

class DoubleSlider;
class LookText;

class OptionSlider : public QWidget {
  Q_OBJECT

 public:
  using Range = SliderRow::Range;
  struct Options {
    QString label{};
    Binding<double> value{};
    Range range{};
    double width = 110;  // the slider's width in points
    // A printf format with exactly one conversion of a double ("%.0f" otherwise).
    std::string format = "%.0f";
    QString suffix{};  // appended verbatim
  };

  explicit OptionSlider(Options options, QWidget* parent = nullptr);

  const QString& label() const { return options_.label; }
  const std::string& format() const { return options_.format; }
  // The value as printed: the format applied in the C locale, then the suffix.
  QString valueText() const;
  DoubleSlider* slider() const { return slider_; }
  // Shows the bound value in the knob and the text; writes nothing.
  void syncFromBinding();

 private:
  double read() const { return options_.value.get ? options_.value.get() : 0; }
  void showValue();

  Options options_;
  DoubleSlider* slider_;
  LookText* valueLabel_;
};

}  // namespace lumatel
