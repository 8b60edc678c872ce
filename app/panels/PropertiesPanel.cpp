#include "app/panels/PropertiesPanel.h"

#include <QVBoxLayout>

#include "app/panels/PanelStandIn.h"

namespace lumatel {

PropertiesPanel::PropertiesPanel(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("propertiesPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panelStandIn(QStringLiteral("Properties")));
}

}  // namespace lumatel
