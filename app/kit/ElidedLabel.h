// A one-line text that is cut at its end with an ellipsis when it does not fit: it asks for the
// room its whole text needs but takes any narrower width it is given, so a long text never
// widens what holds it. Line breaks show as spaces.
#pragma once

#include <QFont>
#include <QWidget>

#include "app/kit/CutText.h"
#include "app/kit/Look.h"

namespace lumatel {

// The text with every line break (LF, CR, U+2028, U+2029) turned into a space.
QString oneLine(QString text);

class ElidedLabel : public QWidget, public ReportsCutText {
  Q_OBJECT

 public:
  // `color` is read from the current look at every paint.
  ElidedLabel(const QString& text, const QFont& font, LookColor Look::*color = &Look::text,
              QWidget* parent = nullptr);

  // The text as given; the text shown has its line breaks turned into spaces. A new text of
  // the same width asks for no new layout.
  QString text() const { return text_; }
  void setText(const QString& text);
  // What fits in the current width: the one-line text, or its start and an ellipsis.
  QString shownText() const;
  // Whether the text does not fit the present width and ends in an ellipsis.
  bool isElided() const { return lineWidth_ > width(); }
  QStringList cutTexts() const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The one-line text and the width it needs, measured once per text.
  void measure();

  QString text_;
  QString line_;
  int lineWidth_ = 0;
  QFont font_;
  LookColor Look::*color_;
};

}  // namespace lumatel
