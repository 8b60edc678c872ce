/*
 * Shows a widget and drains its pending events before grabbing the pixels.
 */
#include "testsupport/RenderWidget.h"

#include <QApplication>
#include <QWidget>

namespace lumatel::testing {

void settle() {
  for (int i = 0; i < 3; ++i) {
    // Sent explicitly because processEvents does not deliver deferred deletions itself; later
    // passes catch events posted by earlier ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

QImage renderWidget(QWidget& widget, QSize size) {
  widget.resize(size);
  widget.show();
  settle();
  QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(1);
  return image;
}

}  // namespace lumatel::testing
