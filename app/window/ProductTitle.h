// The product's name as the header and the start screen show it: heavy rounded letters filled
// top to bottom with white and the look's bright metal, over a hard black shadow 1.5 points
// below them.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QWidget>

namespace lumatel {

class ProductTitle : public QWidget {
  Q_OBJECT

 public:
  // At `points` (21 in the header, 28 on the start screen), at the building scale.
  explicit ProductTitle(double points, QWidget* parent = nullptr);

  static QString text() { return QStringLiteral("Lumatel"); }
  QFont titleFont() const { return font_; }
  // The letters in the widget's coordinates, their line's top at the top edge.
  QPainterPath letters() const;
  // The height of the letters' line, which the gradient spans.
  qreal lineHeight() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont font_;
  double scale_;
};

}  // namespace lumatel
