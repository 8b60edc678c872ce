/*
 * Wraps a content widget in a scroll area that takes ownership of it; the area comes back without
 * a parent, for the caller to place.
 */
#include "app/panels/PanelScrollArea.h"

#include <QScrollArea>

namespace lumatel {

QScrollArea* panelScrollArea(const QString& name, QWidget* content) {
  auto* area = new QScrollArea;
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  area->setWidget(content);
  return area;
}

}  // namespace lumatel
