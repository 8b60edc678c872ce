#include "app/window/ToolPalette.h"

#include <QVBoxLayout>

#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"

namespace lumatel {

ToolPalette::ToolPalette(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("toolPalette");
  setFixedWidth(Kit::pixels(90, Kit::scale()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(nullptr, 22, 7));
}

}  // namespace lumatel
