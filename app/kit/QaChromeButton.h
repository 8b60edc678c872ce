// The kit's text button: a capsule of dark greys (or of the accent when prominent) with a
// light-to-dark border and a short shadow, drawn at 0.75 opacity while held down.
#pragma once

#include "app/kit/CapsuleTextButton.h"

namespace lumatel {

class QaChromeButton : public CapsuleTextButton {
  Q_OBJECT

 public:
  explicit QaChromeButton(const QString& text, bool prominent = false, bool compact = false,
                          QWidget* parent = nullptr);

  std::vector<CastShadow> castShadows() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumatel
