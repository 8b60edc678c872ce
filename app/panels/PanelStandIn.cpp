/*
 * Puts a caption above a stretch in an expanding widget, so the caption keeps its own size while
 * the stretch takes the spare height.
 */
#include "app/panels/PanelStandIn.h"

#include <QVBoxLayout>
#include <QWidget>

#include "app/kit/Caption.h"

namespace lumatel {

QWidget* panelStandIn(const QString& caption) {
  auto* body = new QWidget;
  body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new Caption(caption), 0, Qt::AlignLeft | Qt::AlignTop);
  column->addStretch(1);
  return body;
}

}  // namespace lumatel
