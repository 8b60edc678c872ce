// The round, metal-rimmed button of the tool palette: one symbol on soft chrome, or white on
// the accent glow while its tool is selected.
#pragma once

#include <functional>
#include <string>

#include "app/kit/KitButton.h"

namespace lumatel {

class RoundToolButton : public KitButton {
  Q_OBJECT

 public:
  struct Options {
    std::string symbol{};
    bool selected = false;
    double size = 34;  // points
    QString help{};    // the tooltip, shown verbatim
    std::function<void()> action{};
  };

  explicit RoundToolButton(Options options, QWidget* parent = nullptr);

  bool isSelected() const { return options_.selected; }
  // Lights or dims the button in place (its face, symbol and shadow follow).
  void setSelected(bool selected);
  const std::string& symbol() const { return options_.symbol; }
  // The symbol's size in points: 0.42 of the button's.
  double symbolPoints() const { return options_.size * 0.42; }

  KitShape shape() const override { return KitShape::circle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override;
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Options options_;
  double scale_;
};

}  // namespace lumatel
