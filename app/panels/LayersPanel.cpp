#include "app/panels/LayersPanel.h"

#include <QVBoxLayout>

#include "app/kit/LumatelPanel.h"
#include "app/panels/PanelStandIn.h"

namespace lumatel {

LayersPanel::LayersPanel(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("layersPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(panelStandIn(QStringLiteral("Layers")), 18, 8));
}

}  // namespace lumatel
