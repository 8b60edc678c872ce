// The chrome's text button: a metal capsule with dark text, or an accent capsule with white
// text when prominent, in a regular and a compact size; held down it shows at 0.75 opacity and
// 98 % of its size.
#pragma once

#include "app/kit/CapsuleTextButton.h"

namespace lumatel {

class ChromeButton : public CapsuleTextButton {
  Q_OBJECT

 public:
  explicit ChromeButton(const QString& text, bool prominent = false, bool compact = false,
                        QWidget* parent = nullptr);

  std::vector<CastShadow> castShadows() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Held down: 0.98 of the size about the centre.
  QTransform pressTransform() const;
};

}  // namespace lumatel
