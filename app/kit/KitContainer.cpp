/*
 * Lays out one optional content widget inside a padding, reading the building scale once so that
 * margins and frameShape() agree afterwards.
 */
#include "app/kit/KitContainer.h"

#include <QVBoxLayout>
#include <cmath>

#include "app/kit/KitScale.h"

namespace lumatel {

KitContainer::KitContainer(QWidget* content, double radius, double padding, QWidget* parent)
    : QWidget(parent), radius_(radius), padding_(padding), scale_(Kit::scale()), content_(content) {
  auto* layout = new QVBoxLayout(this);
  // A padding of 7 at scale 1.5 is 10.5 and becomes 11 pixels.
  const int inset = static_cast<int>(std::lround(padding * scale_));
  layout->setContentsMargins(inset, inset, inset, inset);
  layout->setSpacing(0);
  if (content != nullptr) layout->addWidget(content);
}

}  // namespace lumatel
