// A labelled slider: the label at the left, the value printed at the right, the slider below.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/kit/Binding.h"

namespace lumatel {

class DoubleSlider;
class LookText;

class SliderRow : public QWidget {
  Q_OBJECT

 public:
  struct Range {
    double lower = 0;
    double upper = 1;
  };
  struct Options {
    QString label{};
    Binding<double> value{};
    Range range{};
    std::optional<double> step{};  // none (or not a positive number): continuous
    // A printf format with exactly one conversion of a double; anything else is the creator's
    // mistake: it asserts in debug builds and prints "%.0f" elsewhere.
    std::string format = "%.0f";
    QString suffix{};               // appended verbatim
    std::function<void()> onEnd{};  // runs each time the user lets go of the slider
  };

  explicit SliderRow(Options options, QWidget* parent = nullptr);

  // The value as printed: the format applied in the C locale, then the suffix.
  QString valueText() const;
  DoubleSlider* slider() const { return slider_; }
  // Shows the bound value again after its owner changed it; runs nothing.
  void syncFromBinding();

  // The format a row prints with: `format` when it is one, else "%.0f".
  static std::string checkedFormat(const std::string& format);

 private:
  void showValue();

  Options options_;
  LookText* valueLabel_;
  DoubleSlider* slider_;
};

}  // namespace lumatel
