#include "app/panels/AdjustPanel.h"

#include <QVBoxLayout>

#include "app/panels/PanelStandIn.h"

namespace lumatel {

AdjustPanel::AdjustPanel(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("adjustPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panelStandIn(QStringLiteral("Adjust")));
}

}  // namespace lumatel
