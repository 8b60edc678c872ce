// The small round symbol button of the header, the colour strip and the panels: bright while
// on, dimmed while off.
#pragma once

#include <QColor>
#include <functional>
#include <optional>
#include <string>

#include "app/kit/KitButton.h"

namespace lumatel {

class MiniRound : public KitButton {
  Q_OBJECT

 public:
  struct Options {
    std::string symbol{};
    bool on = true;
    std::optional<QColor> tint{};  // the symbol's colour while on; none: the look's text
    QString help{};                // the tooltip, shown verbatim
    std::function<void()> action{};
  };

  explicit MiniRound(Options options, QWidget* parent = nullptr);

  bool isOn() const { return options_.on; }
  // The colour the symbol is drawn in.
  QColor symbolColor() const;

  KitShape shape() const override { return KitShape::rectangle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Options options_;
  double scale_;
};

}  // namespace lumatel
