// What the kit's tests share: a fixture that starts and ends every test with no stored theme
// or zoom and only the built-in themes, and small pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <memory>
#include <string>

#include "app/kit/QaroThemes.h"
#include "platform/foundation/UserDefaults.h"
#include "testsupport/RenderWidget.h"

namespace lumatel::kittest {

inline void forgetKitSettings() {
  UserDefaults::standard().remove(QaroThemes::key);
  UserDefaults::standard().remove(QStringLiteral("qaro.zoom"));
  QaroThemes::clearExtras();
}

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { forgetKitSettings(); }
  void TearDown() override {
    forgetKitSettings();
    lumatel::testing::settle();
  }
};

// A black backdrop with `child` at (0, 0) in its size hint (or `size`), rendered.
struct Backdrop {
  std::unique_ptr<QWidget> widget;
  QImage image;
};
inline Backdrop renderOnBlack(QWidget* child, QSize size, QPoint at = {0, 0}) {
  auto backdrop = std::make_unique<QWidget>();
  backdrop->setAutoFillBackground(true);
  QPalette palette = backdrop->palette();
  palette.setColor(QPalette::Window, Qt::black);
  backdrop->setPalette(palette);
  child->setParent(backdrop.get());
  child->move(at);
  child->resize(child->sizeHint());
  QImage image = lumatel::testing::renderWidget(*backdrop, size);
  return {std::move(backdrop), std::move(image)};
}

// A press and a release of the left button at `at`, as the mouse sends them.
inline void clickAt(QWidget& widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QCoreApplication::sendEvent(&widget, &release);
}

// The largest difference of the four channels (premultiplied as stored).
inline int channelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

inline std::string describe(QRgb c) {
  return "rgba(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," +
         std::to_string(qBlue(c)) + "," + std::to_string(qAlpha(c)) + ")";
}

// Source-over of a straight-alpha colour (channels 0...1) onto an opaque one.
struct Rgbf {
  double r, g, b;
};
inline Rgbf over(Rgbf dst, Rgbf src, double alpha) {
  return {src.r * alpha + dst.r * (1 - alpha), src.g * alpha + dst.g * (1 - alpha),
          src.b * alpha + dst.b * (1 - alpha)};
}
inline QRgb toRgb(Rgbf c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return qRgb(byte(c.r), byte(c.g), byte(c.b));
}

}  // namespace lumatel::kittest
