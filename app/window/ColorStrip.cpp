#include "app/window/ColorStrip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/Caption.h"
#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"

namespace lumatel {

ColorStrip::ColorStrip(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("colorStrip");
  const double scale = Kit::scale();
  // A row as high as a colour well, inside 8 points on every side.
  auto* row = new QWidget;
  row->setFixedHeight(Kit::pixels(24, scale));
  auto* items = new QHBoxLayout(row);
  items->setContentsMargins(0, 0, 0, 0);
  items->addWidget(new Caption(QStringLiteral("Colors")));
  items->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(row, 18, 8));
  setFixedHeight(Kit::pixels(40, scale));
}

}  // namespace lumatel
