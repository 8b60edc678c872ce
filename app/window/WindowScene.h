// The fixed values of the one main window.
#pragma once

#include <QSize>
#include <QString>

namespace lumatel::WindowScene {

inline const QString kTitle = QStringLiteral("Lumatel");
inline const QString kIdentifier = QStringLiteral("main");
inline constexpr QSize kDefaultSize{1500, 940};
// The window content cannot be made smaller than this.
inline constexpr QSize kMinimumContentSize{1000, 640};
// The interface-zoom host lays its content out at no less than this and scrolls below it.
inline constexpr QSize kMinimumLayoutSize{1180, 720};

}  // namespace lumatel::WindowScene
