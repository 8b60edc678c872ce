// A text drawn by the widget itself in a fixed font, with room around it: the base of the
// captions and pills. Its size is the text's advance and line height plus the padding, in
// whole points at the building scale. It stays on one line unless it is let wrap.
#pragma once

#include <QFont>
#include <QMarginsF>
#include <QWidget>

#include "app/kit/CutText.h"

namespace lumatel {

class PaintedText : public QWidget, public ReportsCutText {
  Q_OBJECT

 public:
  // `padding` in points, at the building scale. The accessible name is the text as given.
  PaintedText(const QString& text, const QString& shown, const QFont& font,
              const QMarginsF& padding, QWidget* parent = nullptr);

  // Where the text sits when the widget is given more room than it asks for (centred).
  void setTextAlignment(Qt::Alignment alignment);

  // What is drawn.
  QString shownText() const { return shown_; }
  // Draws another text (and asks for the room it needs).
  void setShownText(const QString& shown);
  QFont textFont() const { return font_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // Given less width than its one line needs, the text goes on at the next line, broken at
  // spaces; the widget is then as tall as its lines and as narrow as its longest word.
  void setWrapping(bool wraps);
  bool hasHeightForWidth() const override { return wraps_; }
  int heightForWidth(int width) const override;
  QStringList cutTexts() const override;

 protected:
  virtual QColor textColor() const = 0;
  // Behind and in front of the text; the area is the whole widget.
  virtual void paintBehind(QPainter&, const QRectF&) {}
  virtual void paintInFront(QPainter&, const QRectF&) {}
  void paintEvent(QPaintEvent* event) override;

 private:
  QString shown_;
  QFont font_;
  QMarginsF padding_;
  double scale_;
  Qt::Alignment alignment_ = Qt::AlignCenter;
  bool wraps_ = false;

  QMarginsF paddingPixels() const { return padding_ * scale_; }
  int textFlags() const { return wraps_ ? Qt::TextWordWrap : Qt::TextSingleLine; }
  // The height the text's lines take in `width` pixels of text room.
  double linesHeight(double width) const;
};

}  // namespace lumatel
