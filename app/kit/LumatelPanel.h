// The raised panel of the chrome: an anodized face with a fine grain and a sheen on its upper
// half, a metal rim, and a drop shadow; its content sits inside by `padding`. The face is
// cached by size, scale and look, so a child's update re-blits only the dirty part of it.
#pragma once

#include <QImage>

#include "app/kit/KitContainer.h"
#include "app/kit/KitShadow.h"
#include "app/kit/Look.h"

namespace lumatel {

class LumatelPanel : public KitContainer, public KitSurface, public ShadowCaster {
  Q_OBJECT

 public:
  // `content` (may be null) is laid out inside; radius and padding in points.
  explicit LumatelPanel(QWidget* content, double radius = 18, double padding = 10,
                        QWidget* parent = nullptr);

  std::vector<CastShadow> castShadows() const override;

  // Drops the cached face, so the next paint draws it again (benchmarks time a cold paint).
  void forgetFace() { face_ = QImage(); }

  // The face at `size` (device pixels) in `look`, drawn at `scale`.
  static QImage renderFace(QSize size, double devicePixelRatio, double radius, double scale,
                           const Look& look);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage face_;
  Look faceLook_;
};

}  // namespace lumatel
