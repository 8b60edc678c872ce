#include "app/kit/KitStyle.h"

#include <QStyleFactory>

namespace lumatel {

KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

}  // namespace lumatel
