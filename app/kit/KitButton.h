// What every painted kit button shares: it takes the keyboard focus by Tab only (a click never
// takes the keys from the canvas), it answers clicks only inside its shape, its accessible name
// is its text or else its tooltip, and its shadow is repainted as it is pressed and let go.
#pragma once

#include <QAbstractButton>

#include "app/kit/CutText.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitShadow.h"

namespace lumatel {

class KitButton : public QAbstractButton, public ShadowCaster, public ReportsCutText {
  Q_OBJECT

 public:
  KitButton(const QString& text, const QString& tooltip, QWidget* parent = nullptr);

  // The shape that takes clicks and casts the shadow, in the button's coordinates.
  virtual KitShape shape() const = 0;
  // A button that draws no text of its own (a symbol) cuts none.
  QStringList cutTexts() const override { return {}; }

 protected:
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace lumatel
