/*
 * Draws a tab as a capsule with the name on the left and a child button for the close mark on the
 * right. The constructor ties the tab to one session; refresh() and setSelected() then bring in
 * the name, unsaved mark and selection, and repaint only on a change. The session is held weakly,
 * so a tab does not keep a closed picture alive, and clicks act on the model through the copied
 * id. sizeHint(), labelRect() and resizeEvent() share the same point constants and must change
 * together.
 */
#include "app/window/DocTab.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/kit/KitButton.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"
#include "app/model/LumatelModel.h"
#include "app/window/FileCommands.h"

namespace lumatel {
namespace {

// Points: the capsule's padding, the gap between name and mark, the mark and its frame.
constexpr double kPadX = 11, kPadY = 5, kGap = 6, kMark = 8, kMarkFrame = 10;

// The tab's close mark: the glyph alone, white on the lit tab, dim on the others.
class CloseMark : public KitButton {
 public:
  CloseMark(const DocTab& tab, double scale)
      : KitButton(QString(), QStringLiteral("Close")), tab_(tab), scale_(scale) {
    setObjectName("closeTab");
    setFixedSize(Kit::pixels(QSizeF(kMarkFrame, kMarkFrame), scale));
  }
  KitShape shape() const override { return KitShape::rectangle(QRectF(rect())); }
  std::vector<CastShadow> castShadows() const override { return {}; }
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (isDown()) painter.setOpacity(0.6);
    // The selection is read at paint time, which is why setSelected() has to update the mark as
    // well as the tab.
    const QColor ink =
        tab_.isSelected() ? QColor::fromRgbF(1, 1, 1, 0.8f) : Look::current().dim.color();
    const double side = kMark * scale_;
    drawSymbol(painter, "xmark",
               QRectF(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
               ink);
  }

 private:
  const DocTab& tab_;
  double scale_;
};

}  // namespace

QString DocTab::tabText(const std::string& name, bool dirty) {
  QString text = QString::fromStdString(name);
  if (dirty) text += QStringLiteral(" \u2022");
  return text;
}

DocTab::DocTab(LumatelModel& model, const DocSessionPtr& session, QWidget* parent)
    : QWidget(parent),
      model_(model),
      session_(session),
      id_(session->id()),
      font_(qaFont(11.5, FontWeight::bold)),
      scale_(Kit::scale()) {
  setObjectName("docTab");
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::ArrowCursor);
  close_ = new CloseMark(*this, scale_);
  close_->setParent(this);
  connect(close_, &QAbstractButton::clicked, this, [this] { FileCommands::close(model_, id_); });
  // Only a new name arrives by signal; a changed unsaved mark shows at the next refresh() call.
  connect(session.get(), &DocSession::nameChanged, this, &DocTab::refresh);
  refresh();
}

void DocTab::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
  close_->update();
}

void DocTab::refresh() {
  const DocSessionPtr session = session_.lock();
  if (!session) return;
  const QString text = tabText(session->name(), session->isDirty());
  // The header calls this for each tab at every sync, so an unchanged text must not cost a new
  // layout.
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text_);
  updateGeometry();
  update();
}

namespace {
// Measured on a fixed word, so the height does not vary with the name: a text 14 points high gives
// 5 + 14 + 5 = 24, while one lower than the mark's 10-point frame gives 20.
double heightPoints(const QFont& font, double scale) {
  return kPadY + std::max(textPoints(font, QStringLiteral("Tab"), scale).height(), kMarkFrame) +
         kPadY;
}
}  // namespace

int DocTab::tabHeight() {
  const double scale = Kit::scale();
  return Kit::pixels(heightPoints(qaFont(11.5, FontWeight::bold, scale), scale), scale);
}

// A text 60 points wide asks for 11 + 60 + 6 + 10 + 11 = 98 points.
QSize DocTab::sizeHint() const {
  const double width = kPadX + textPoints(font_, text_, scale_).width() + kGap + kMarkFrame + kPadX;
  return Kit::pixels(QSizeF(width, heightPoints(font_, scale_)), scale_);
}

// Takes the same 38 points back off: at scale 1 a tab 98 wide leaves 60 for the name, ending at
// 71, and the mark starts 6 further on at 77.
QRectF DocTab::labelRect() const {
  const double pad = kPadX * scale_;
  return QRectF(pad, 0, width() - 2 * pad - (kGap + kMarkFrame) * scale_, height());
}

void DocTab::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  const KitShape capsule = KitShape::capsule(area);
  if (selected_) {
    fillShape(painter, capsule, look.accentGlow().over(area));
  } else {
    fillShape(painter, capsule, look.well.color());
  }
  strokeInside(painter, capsule, look.rim().over(area), 0.8 * scale_);
  painter.setFont(font_);
  painter.setPen(selected_ ? QColor(Qt::white) : look.text.color());
  painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

void DocTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The mark sits at the end of the row, centred across it.
  close_->move(width() - Kit::pixels(kPadX, scale_) - close_->width(),
               (height() - close_->height()) / 2);
}

void DocTab::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  event->accept();
}

void DocTab::mouseReleaseEvent(QMouseEvent* event) {
  // The press must have begun on this tab, and moving off it before letting go cancels the click.
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  event->accept();
  if (rect().contains(event->position().toPoint())) model_.setCurrentID(id_);
}

}  // namespace lumatel
