/*
 * Turns each pair into a button named after its value and adds the buttons in the given order to
 * an adaptive grid scaled by the kit.
 */
#include "app/panels/FlowButtons.h"

#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/panels/AdaptiveGridLayout.h"

namespace lumatel {

FlowButtons::FlowButtons(std::vector<Item> items, std::function<void(const std::string&)> action,
                         QWidget* parent)
    : QWidget(parent) {
  const double scale = Kit::scale();
  grid_ = new AdaptiveGridLayout(Kit::pixels(104, scale), Kit::pixels(4, scale),
                                 Kit::pixels(4, scale), false, this);
  for (auto& [value, title] : items) {
    auto* button = new ChromeButton(QString::fromStdString(title), false, true);
    button->setWrapping(true);
    button->setObjectName(QString::fromStdString(value));
    // Each click handler owns a copy of the action and of its value, since the constructor's
    // arguments are gone by the time of a click.
    connect(button, &QAbstractButton::clicked, this, [action, value = value] { action(value); });
    grid_->addWidget(button);
    buttons_.push_back(button);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

}  // namespace lumatel
