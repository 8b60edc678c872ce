// The root of every themed window's content: it draws the window background, gives its
// content the theme's palette and builds the content again whenever the stored theme id
// changes, so every view below reads the new theme as it is built.
#pragma once

#include "app/kit/KitShadow.h"
#include "app/kit/RebuildingRoot.h"

namespace lumatel {

class QaroThemeRoot : public RebuildingRoot, public KitSurface {
  Q_OBJECT

 public:
  explicit QaroThemeRoot(Factory content, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyTheme();
};

}  // namespace lumatel
