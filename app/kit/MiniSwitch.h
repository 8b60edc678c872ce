// A small on/off switch with its label at the left: a capsule track, lit with the accent while
// on, and a round knob that sits at the right end while on and at the left while off.
#pragma once

#include <QAbstractButton>
#include <QFont>

namespace lumatel {

class MiniSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  // The label in `font`; the tooltip shown verbatim.
  MiniSwitch(const QString& text, const QFont& font, const QString& tooltip,
             QWidget* parent = nullptr);

  // The track's frame in the switch's coordinates.
  QRectF trackRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double scale_;
  QFont font_;
};

}  // namespace lumatel
