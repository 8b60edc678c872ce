#include "app/panels/HistoryPanel.h"

#include <QVBoxLayout>

#include "app/panels/PanelStandIn.h"

namespace lumatel {

HistoryPanel::HistoryPanel(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("historyPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panelStandIn(QStringLiteral("History")));
}

}  // namespace lumatel
