/*
 * Watches the settings store and replaces its content when a watched key changes the identity.
 * Both constructor and rebuild() go through build(), but only rebuild() emits the signal.
 */
#include "app/kit/RebuildingRoot.h"

#include <QVBoxLayout>

#include "app/kit/KitScale.h"
#include "platform/foundation/UserDefaults.h"

namespace lumatel {

RebuildingRoot::RebuildingRoot(QStringList keys, Identity identity, Factory factory,
                               QWidget* parent)
    : QWidget(parent),
      keys_(std::move(keys)),
      identityOf_(std::move(identity)),
      factory_(std::move(factory)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  connect(&UserDefaults::standard(), &UserDefaults::changed, this, &RebuildingRoot::settingChanged);
  build();
}

void RebuildingRoot::settingChanged(const QString& key) {
  if (!keys_.contains(key)) return;
  // Missing content forces a build even for an unchanged identity.
  if (identityOf_() == identity_ && content_) return;
  rebuild();
}

void RebuildingRoot::rebuild() {
  build();
  Q_EMIT rebuilt();
}

void RebuildingRoot::build() {
  identity_ = identityOf_();
  if (content_) {
    // deleteLater() keeps the old content alive for a while, so it is hidden and taken out of the
    // layout first.
    content_->hide();
    layout()->removeWidget(content_);
    content_->deleteLater();
    content_ = nullptr;
  }
  // The scope spans the factory call because controls read the scale in their constructors.
  Kit::ScaleScope scope(Kit::scaleOf(this));
  QWidget* made = factory_ ? factory_() : nullptr;
  if (made != nullptr) {
    layout()->addWidget(made);
    made->show();
  }
  content_ = made;
}

}  // namespace lumatel
