// The small widgets a layer row is made of: a glyph that may take clicks (the eye, the chevron,
// the lock, and the marks that do not), a thumbnail that takes clicks and is painted by its
// row, the two lines of text, and the rename popup.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <functional>
#include <string>

#include "app/kit/CutText.h"

class QLineEdit;

namespace lumatel {

class ChromeButton;

// One symbol in a box `width` points wide and as high as its row, drawn `points` high in the
// colour `color` gives at paint time. Without `clickable` it lets clicks through to the row.
class RowGlyph : public QAbstractButton {
  Q_OBJECT

 public:
  RowGlyph(std::string symbol, double points, double width, std::function<QColor()> color,
           bool clickable, QWidget* parent = nullptr);

  const std::string& symbol() const { return symbol_; }
  void setSymbol(const std::string& symbol);
  QColor color() const { return color_(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string symbol_;
  int side_;
  int width_;
  std::function<QColor()> color_;
};

// A square that takes its own clicks and is drawn by `paint` over its whole area.
class RowThumb : public QAbstractButton {
  Q_OBJECT

 public:
  using Paint = std::function<void(QPainter&, const QRectF&)>;
  RowThumb(double points, Paint paint, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Paint paint_;
};

// The name over the description, each on one line, cut with an ellipsis when too long; line
// breaks show as spaces. Lets clicks through.
class RowTexts : public QWidget, public ReportsCutText {
  Q_OBJECT

 public:
  explicit RowTexts(QWidget* parent = nullptr);

  // Changes only what differs; repaints only then.
  void show(const QString& name, const QString& description, bool selected);
  QString name() const { return name_; }
  QString description() const { return description_; }
  const QFont& nameFont() const { return selected_ ? heavy_ : semibold_; }
  // The lines as drawn at the current width.
  QString shownName() const;
  QString shownDescription() const;
  QStringList cutTexts() const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont semibold_;
  QFont heavy_;
  QFont small_;
  QString name_;
  QString nameLine_;
  QString description_;
  QString descriptionLine_;
  bool selected_ = false;
};

// The popup that renames a layer: the field and the button. Return or the button hands the
// text exactly as typed to `commit` and closes; closing otherwise (a click outside, Escape)
// changes nothing.
class RenamePopup : public QFrame {
  Q_OBJECT

 public:
  explicit RenamePopup(std::function<void(const std::string&)> commit, QWidget* parent);

  // Opens below `anchor` with `name` in the field, all of it selected.
  void open(const QString& name, const QWidget& anchor);
  QLineEdit* field() const { return field_; }
  ChromeButton* button() const { return button_; }

 protected:
  // Escape closes it without a change, as a click outside does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void commitAndClose();

  std::function<void(const std::string&)> commit_;
  QLineEdit* field_;
  ChromeButton* button_;
};

}  // namespace lumatel
