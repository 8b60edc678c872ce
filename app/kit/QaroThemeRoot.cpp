/*
 * Paints the themed background and the shadows under its content, and sets its palette and font
 * again after each rebuild. Both painting and palette read the current theme afresh.
 */
#include "app/kit/QaroThemeRoot.h"

#include <QPaintEvent>
#include <QPainter>

#include "app/kit/KitAppearance.h"
#include "app/kit/KitScale.h"
#include "app/kit/QaWindowBackground.h"
#include "app/kit/QaroKit.h"
#include "app/kit/QaroThemes.h"

namespace lumatel {

QaroThemeRoot::QaroThemeRoot(Factory content, QWidget* parent)
    : RebuildingRoot(
          {QaroThemes::key}, [] { return QaroThemes::currentID(); }, std::move(content), parent) {
  applyTheme();
  // The base constructor has built the first content without a signal, hence the direct call
  // before this connection.
  connect(this, &RebuildingRoot::rebuilt, this, &QaroThemeRoot::applyTheme);
}

void QaroThemeRoot::applyTheme() {
  Kit::ensureAppearance();
  // Set on the root itself, so the content does not follow the application's palette or font.
  setPalette(Kit::darkPalette(QaroKitHost::theme()));
  setFont(Kit::applicationFont());
  update();
}

void QaroThemeRoot::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QaWindowBackground::paint(painter, rect(), QaroKitHost::theme(), Kit::scaleOf(this));
  paintShadows(painter, this, event->rect());
}

}  // namespace lumatel
