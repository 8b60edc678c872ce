// The column of tool buttons at the left of the working area: the 27 tools in the five
// sections of the tool table, two buttons a row, in a panel that scrolls without a bar when
// the window is too short. The current tool's button is lit; a click makes its tool current.
#pragma once

#include <map>

#include "app/kit/ModelView.h"
#include "app/model/Tool.h"

class QScrollArea;

namespace lumatel {

class LumatelModel;
class RoundToolButton;

class ToolPalette : public ModelView {
  Q_OBJECT

 public:
  explicit ToolPalette(LumatelModel& model, QWidget* parent = nullptr);

  // "Name (K) — tip": the tool's key in capitals, or "Space" for the hand tool's space bar.
  static QString helpText(Tool tool);

  // Where a tool's button stands: its section, and its row and column in the section's grid.
  struct Place {
    int section = -1;
    int row = -1;
    int column = -1;
    friend bool operator==(const Place&, const Place&) = default;
  };
  Place placeOf(Tool tool) const;
  RoundToolButton* button(Tool tool) const;
  QScrollArea* scrollArea() const { return scroll_; }
  // The thin rules between the sections, top to bottom.
  std::vector<QWidget*> separators() const { return separators_; }

 protected:
  void syncValues() override;

 private:
  LumatelModel& model_;
  QScrollArea* scroll_;
  std::map<Tool, RoundToolButton*> buttons_;
  std::map<Tool, Place> places_;
  std::vector<QWidget*> separators_;
};

}  // namespace lumatel
