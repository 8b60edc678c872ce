// The sunken well of the chrome (the main window keeps the canvas in one): its content over
// the well colour, cut to a rounded rectangle, with a dark-to-metal border in front.
//
// A parent cannot clip what a child widget paints, and widget masks have jagged edges. So
// content that knows the well clips itself with the rounded path the well hands it
// (WellClient); any other content gets a mask. The border is a mouse-transparent child laid
// over the content.
#pragma once

#include <QPainterPath>

#include "app/kit/KitContainer.h"
#include "app/kit/KitShadow.h"

namespace lumatel {

// Content that cuts its own painting to the well's outline.
class WellClient {
 public:
  virtual ~WellClient() = default;
  // The outline in the content's own coordinates; called whenever it changes.
  virtual void setWellClip(const QPainterPath& outline) = 0;
};

class LumatelWell : public KitContainer, public KitSurface {
  Q_OBJECT

 public:
  // `content` (may be null) fills the well; the radius is in points.
  explicit LumatelWell(QWidget* content, double radius = 16, QWidget* parent = nullptr);

  // The rounded outline in the well's coordinates (which are its content's).
  QPainterPath outline() const { return frameShape().path(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* border_;
};

}  // namespace lumatel
