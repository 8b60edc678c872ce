// The settings of one catalogue filter over its live preview: a slider or a checkbox per
// parameter, the preview switch, the note for a selection, and Reset, Cancel and Apply.
#pragma once

#include <map>
#include <string>

#include "app/panels/PreviewSheet.h"

class QLabel;

namespace lumatel {

class ChromeButton;
struct FilterDef;
struct FilterParam;

class FilterSheet : public PreviewSheet {
  Q_OBJECT

 public:
  // 0.18 seconds: long enough to pass over a drag, short enough to follow it.
  static constexpr double kDebounceSeconds = 0.18;

  FilterSheet(LumatelModel& model, std::string filterID, QWidget* parent = nullptr);

  // The printf format of a slider over the span max − min.
  static std::string formatFor(double min, double max);
  // A toggle parameter's value shows on from 0.5.
  static bool isOn(double value) { return value >= 0.5; }

  const std::string& filterID() const { return filterID_; }
  // The control of a parameter (a SliderRow or a QCheckBox), by its id; null when none.
  QWidget* control(const std::string& id) const;
  QLabel* selectionNote() const { return selectionNote_; }
  ChromeButton* resetButton() const { return reset_; }

  // Every value back to the filter's defaults, drawn at once.
  void reset();

 protected:
  void syncValues() override;

 private:
  // The catalogue's filter, looked up afresh each time.
  const FilterDef* definition() const;
  // The parameter's value in the preview, or its default.
  double value(const std::string& id) const;
  QWidget* makeControl(const FilterParam& param);

  std::string filterID_;
  std::map<std::string, QWidget*> controls_;
  QLabel* selectionNote_;
  ChromeButton* reset_;
};

}  // namespace lumatel
