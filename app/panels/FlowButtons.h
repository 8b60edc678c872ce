// A wrapping grid of compact chrome buttons, one per (value, title) pair, in columns of at
// least 104 points; a title too long for its column goes on a second line within it. A click
// hands the button's value to the action.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumatel {

class AdaptiveGridLayout;
class ChromeButton;

class FlowButtons : public QWidget {
  Q_OBJECT

 public:
  using Item = std::pair<std::string, std::string>;  // value, title

  FlowButtons(std::vector<Item> items, std::function<void(const std::string&)> action,
              QWidget* parent = nullptr);

  const std::vector<ChromeButton*>& buttons() const { return buttons_; }
  AdaptiveGridLayout* grid() const { return grid_; }

 private:
  std::vector<ChromeButton*> buttons_;
  AdaptiveGridLayout* grid_;
};

}  // namespace lumatel
