/*
 * Paints the parts of a layer row and runs its rename popup. The glyph and the thumbnail draw
 * through functions given by their creator, so they hold no layer state of their own. RowTexts
 * keeps each text twice, as given and as a single line, and cuts the single line to the current
 * width whenever it is painted or asked for. The popup hands its text to a callback and does not
 * touch a layer itself.
 */
#include "app/panels/RowParts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

#include "app/kit/ChromeButton.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"

namespace lumatel {
namespace {

// A line that just fits is returned unchanged, so cutTexts() can tell a cut line by comparing the
// result with the full one.
QString elided(const QString& line, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  if (metrics.horizontalAdvance(line) <= width) return line;
  return metrics.elidedText(line, Qt::ElideRight, width);
}

}  // namespace

RowGlyph::RowGlyph(std::string symbol, double points, double width, std::function<QColor()> color,
                   bool clickable, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(std::move(symbol)),
      side_(Kit::pixels(points, Kit::scale())),
      width_(Kit::pixels(width, Kit::scale())),
      color_(std::move(color)) {
  setFocusPolicy(Qt::NoFocus);
  setFixedWidth(width_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  if (!clickable) setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RowGlyph::setSymbol(const std::string& symbol) {
  if (symbol == symbol_) return;
  symbol_ = symbol;
  update();
}

QSize RowGlyph::sizeHint() const { return {width_, side_}; }

void RowGlyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isDown()) painter.setOpacity(0.6);
  const QRectF area(rect());
  // The box's width limits the symbol: one meant to be 14 high in a box 10 wide is drawn 10 by 10,
  // centred. The height is not checked.
  const double side = std::min<double>(side_, area.width());
  drawSymbol(painter, symbol_,
             QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), color_());
}

RowThumb::RowThumb(double points, Paint paint, QWidget* parent)
    : QAbstractButton(parent), paint_(std::move(paint)) {
  setFocusPolicy(Qt::NoFocus);
  const int side = Kit::pixels(points, Kit::scale());
  setFixedSize(side, side);
}

void RowThumb::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_(painter, QRectF(rect()));
}

RowTexts::RowTexts(QWidget* parent)
    : QWidget(parent),
      semibold_(qaFont(11.5, FontWeight::semibold)),
      heavy_(qaFont(11.5, FontWeight::heavy)),
      small_(qaFont(9, FontWeight::medium)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Ignored lets the layout give any width, so a long name is cut instead of widening the row.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

// This overload hides QWidget::show(), so a plain show on a RowTexts must name the base class. A
// change of selection alone still repaints, because it changes the font and colours, but leaves
// the prepared lines as they are.
void RowTexts::show(const QString& name, const QString& description, bool selected) {
  if (name == name_ && description == description_ && selected == selected_) return;
  if (name != name_) {
    name_ = name;
    nameLine_ = oneLine(name);
  }
  if (description != description_) {
    description_ = description;
    descriptionLine_ = oneLine(description);
  }
  selected_ = selected;
  setAccessibleName(name_);
  update();
}

// The font depends on the selection, so a name that fits in semibold may be cut once its row is
// selected and drawn in heavy.
QString RowTexts::shownName() const { return elided(nameLine_, nameFont(), width()); }

QString RowTexts::shownDescription() const { return elided(descriptionLine_, small_, width()); }

QStringList RowTexts::cutTexts() const {
  QStringList cut;
  if (shownName() != nameLine_) cut.append(nameLine_);
  if (shownDescription() != descriptionLine_) cut.append(descriptionLine_);
  return cut;
}

// The name's height is measured in the heavy font even when unselected, so selecting a row does
// not change its height.
QSize RowTexts::sizeHint() const {
  return {0, QFontMetrics(heavy_).height() + QFontMetrics(small_).height()};
}

QSize RowTexts::minimumSizeHint() const { return sizeHint(); }

void RowTexts::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int nameHeight = QFontMetrics(heavy_).height();
  const QColor foreground = selected_ ? QColor(Qt::white) : Look::current().text.color();
  painter.setFont(nameFont());
  painter.setPen(foreground);
  painter.drawText(QRect(0, 0, width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter, shownName());
  painter.setFont(small_);
  painter.setPen(selected_ ? QColor::fromRgbF(1, 1, 1, 0.8f) : Look::current().dim.color());
  painter.drawText(QRect(0, nameHeight, width(), height() - nameHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, shownDescription());
}

// Qt::Popup makes this a window of its own that closes on a click outside, while the parent still
// owns it. The layout gives the field and the button their parent.
RenamePopup::RenamePopup(std::function<void(const std::string&)> commit, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      commit_(std::move(commit)),
      field_(new QLineEdit),
      button_(new ChromeButton(QStringLiteral("Rename"))) {
  setObjectName("renamePopup");
  setFrameShape(QFrame::StyledPanel);
  const double scale = Kit::scale();
  auto* row = new QHBoxLayout(this);
  const int pad = Kit::pixels(10, scale);
  row->setContentsMargins(pad, pad, pad, pad);
  field_->setPlaceholderText(QStringLiteral("Layer name"));
  field_->setFixedWidth(Kit::pixels(180, scale));
  row->addWidget(field_);
  row->addWidget(button_);
  connect(field_, &QLineEdit::returnPressed, this, &RenamePopup::commitAndClose);
  connect(button_, &QAbstractButton::clicked, this, &RenamePopup::commitAndClose);
}

void RenamePopup::open(const QString& name, const QWidget& anchor) {
  field_->setText(name);
  field_->selectAll();
  adjustSize();
  // The popup's top left corner goes to the anchor's bottom left: for an anchor 30 high, its local
  // point (0, 30) in screen coordinates.
  move(anchor.mapToGlobal(QPoint(0, anchor.height())));
  show();
  field_->setFocus();
}

void RenamePopup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}

// The text is not checked, so an empty field commits an empty string.
void RenamePopup::commitAndClose() {
  // Closed first: the commit redraws the panel, which may replace the row holding the popup.
  const std::string text = field_->text().toStdString();
  close();
  commit_(text);
}

}  // namespace lumatel
