// A small on/off switch with its label at the left: a capsule track, lit with the accent while
// on and clearly outlined while off, and a round knob that sits at the right end while on and
// at the left while off.
#pragma once

#include <QAbstractButton>
#include <QFont>

#include "app/kit/CutText.h"

namespace lumatel {

class MiniSwitch : public QAbstractButton, public ReportsCutText {
  Q_OBJECT

 public:
  // The label in `font`; the tooltip shown verbatim.
  MiniSwitch(const QString& text, const QFont& font, const QString& tooltip,
             QWidget* parent = nullptr);

  // The track's frame in the switch's coordinates.
  QRectF trackRect() const;
  QStringList cutTexts() const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The label's room: from the left edge to the gap before the track.
  QRectF labelRect() const;

  double scale_;
  QFont font_;
};

}  // namespace lumatel
