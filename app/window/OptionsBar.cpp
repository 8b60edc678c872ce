#include "app/window/OptionsBar.h"

#include <QVBoxLayout>

#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"

namespace lumatel {

OptionsBar::OptionsBar(LumatelModel&, QWidget* parent) : QWidget(parent) {
  setObjectName("optionsBar");
  const double scale = Kit::scale();
  // A row of 26 points inside 7 on every side.
  auto* row = new QWidget;
  row->setFixedHeight(Kit::pixels(26, scale));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new LumatelPanel(row, 16, 7));
  setFixedHeight(Kit::pixels(40, scale));
}

}  // namespace lumatel
