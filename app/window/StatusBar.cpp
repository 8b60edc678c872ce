#include "app/window/StatusBar.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"
#include "app/kit/LookText.h"
#include "app/kit/QaWindowBackground.h"
#include "app/kit/QaroKit.h"
#include "app/model/LumatelModel.h"
#include "app/window/StatusTexts.h"

namespace lumatel {

StatusBar::StatusBar(LumatelModel& model, QWidget* parent) : ModelView(parent), model_(model) {
  setObjectName("statusBar");
  const double scale = buildScale();
  const auto pt = [scale](double points) { return Kit::pixels(points, scale); };
  const QFont rowFont = qaFont(11.5, FontWeight::medium);
  const QFont figures = kitFont(FontDesign::monospaced, 11, FontWeight::regular);
  figuresFixedPitch_ = QFontInfo(figures).fixedPitch();

  tool_ = new SymbolView(std::string(lumatel::toolSymbol(model_.tool())), 13,
                         Look::current().accent.color());
  status_ = new ElidedLabel(QString(), rowFont, &Look::dim);
  cursor_ = new LookText(QString(), figures, &Look::dim);
  size_ = new LookText(QString(), figures, &Look::dim);
  zoom_ =
      new LookText(QString(), kitFont(FontDesign::monospaced, 11, FontWeight::bold), &Look::dim);
  selection_ = new LookText(QString(), figures, &Look::accent);
  for (LookText* figure : {cursor_, size_, zoom_, selection_}) {
    figure->setTextAlignment(Qt::AlignCenter);
  }

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(pt(14), pt(5), pt(14), pt(5));
  row->setSpacing(pt(14));
  row->addWidget(tool_, 0, Qt::AlignVCenter);
  row->addWidget(status_, 1, Qt::AlignVCenter);
  group_ = new QWidget;
  auto* figuresRow = new QHBoxLayout(group_);
  figuresRow->setContentsMargins(0, 0, 0, 0);
  figuresRow->setSpacing(pt(14));
  for (LookText* figure : {cursor_, size_, zoom_, selection_}) {
    figuresRow->addWidget(figure, 0, Qt::AlignVCenter);
  }
  row->addWidget(group_, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFixedHeight(status_->sizeHint().height() + pt(10));

  bindValue(tool_, [this] { tool_->setName(std::string(lumatel::toolSymbol(model_.tool()))); });
  bindValue(status_, [this] { status_->setText(QString::fromStdString(model_.status())); });
  bindValue(cursor_, [this] { showFigure(cursor_, QString::fromStdString(model_.cursorInfo())); });
  bindValue(size_, [this] {
    if (const auto doc = model_.doc()) {
      showFigure(size_, sizeText(doc->grid().width(), doc->grid().height(), doc->dpi()));
    }
  });
  bindValue(zoom_, [this] { showFigure(zoom_, zoomText(canvasZoom())); });
  bindValue(selection_, [this] {
    const auto doc = model_.doc();
    if (doc && doc->selection()) {
      const IRect& bounds = doc->selection()->bounds();
      showFigure(selection_, selectionText(bounds.w, bounds.h));
    }
  });
  watch(&model_, &LumatelModel::changed);
  watch(&model_, &LumatelModel::cursorInfoChanged);
  watch(&model_, &LumatelModel::viewChanged);
  syncNow();
}

void StatusBar::showFigure(LookText* figure, const QString& text) {
  const QString was = figure->shownText();
  if (was == text) return;
  figure->setShownText(text);
  // Each figure keeps the size of its text, so a new text of the same width (the pointer's
  // next position) repaints the figure alone and lays nothing out again in the window.
  const bool sized = figure->minimumSize() == figure->maximumSize() && !was.isEmpty();
  if (sized && figure == zoom_) return;  // a fixed width, and one line's height
  // In a fixed-pitch font every ASCII text of one length is as wide as any other: nothing to
  // measure.
  const auto ascii = [](const QString& line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
  };
  if (sized && figuresFixedPitch_ && was.size() == text.size() && ascii(was) && ascii(text)) {
    return;
  }
  QSize size = figure->sizeHint();
  if (figure == zoom_) size.setWidth(Kit::pixels(46, buildScale()));
  if (figure->minimumSize() != size || figure->maximumSize() != size) figure->setFixedSize(size);
}

QString StatusBar::structureKey() const {
  const auto doc = model_.doc();
  if (!doc) return QStringLiteral("none");
  return doc->selection() ? QStringLiteral("selection") : QStringLiteral("picture");
}

void StatusBar::rebuild() {
  const auto doc = model_.doc();
  group_->setVisible(doc != nullptr);
  selection_->setVisible(doc && doc->selection());
}

double StatusBar::canvasZoom() const {
  // The canvas shows the current picture at that session's zoom.
  if (!model_.canvas()) return 1;
  const DocSessionPtr current = model_.current();
  return current ? current->zoom : 1;
}

void StatusBar::paintEvent(QPaintEvent*) {
  // The bar is opaque: its face starts with what the main view paints behind it (the window's
  // background, laid over the whole view), so a new pointer text repaints one figure and
  // nothing beneath the bar. The face is drawn once for each place, size and theme.
  const QWidget* under = parentWidget();
  const QRect behind = under ? QRect(-pos(), under->size()) : rect();
  const QaKitTheme theme = QaroKitHost::theme();
  const qreal ratio = devicePixelRatioF();
  if (face_.isNull() || face_.deviceIndependentSize() != QSizeF(size()) ||
      face_.devicePixelRatio() != ratio || faceBehind_ != behind || faceBg_ != theme.bg ||
      faceAccent_ != theme.accent) {
    face_ = QPixmap((QSizeF(size()) * ratio).toSize());
    face_.setDevicePixelRatio(ratio);
    faceBehind_ = behind;
    faceBg_ = theme.bg;
    faceAccent_ = theme.accent;
    const Look look = Look::current();
    QPainter painter(&face_);
    const QRectF area(rect());
    QaWindowBackground::paint(painter, QRectF(behind), theme, buildScale());
    painter.fillRect(area, (look.deep * 0.9).color());
    const QRectF line(0, 0, area.width(), 1 * buildScale());
    painter.fillRect(line, look.rim().over(line));
  }
  QPainter painter(this);
  painter.drawPixmap(QPointF(0, 0), face_);
}

}  // namespace lumatel
