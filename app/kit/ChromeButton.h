// The chrome's text button: a metal capsule with dark text, or an accent capsule with white
// text when prominent, in a regular and a compact size; held down it shows at 0.75 opacity and
// 98 % of its size, disabled at 0.45 opacity.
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
  void changeEvent(QEvent* event) override;

 private:
  // Of the face and its shadow: dimmed while disabled or held down.
  double faceOpacity() const;
  // Held down: 0.98 of the size about the centre.
  QTransform pressTransform() const;
};

}  // namespace lumatel
