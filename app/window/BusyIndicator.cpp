/*
 * Shows a spinner and the model's busy text in a capsule centred over the main view, and hides
 * both when there is no text. syncValues() starts and stops everything: it takes the text, then
 * places, shows and animates the widget. Sizes are worked out in points and turned into pixels by
 * the build scale, and paintEvent() repeats the paddings of capsuleSize(), so the two must change
 * together.
 */
#include "app/window/BusyIndicator.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitShadow.h"
#include "app/kit/Look.h"
#include "app/model/LumatelModel.h"

namespace lumatel {
namespace {

constexpr double kSpinner = 16;  // the small spinner's side, points
constexpr int kSpokes = 8;

ShadowSpec shadowSpec(double scale) {
  return {QColor::fromRgbF(0, 0, 0, 0.33f), 10 * scale, QPointF(0, 0)};
}

}  // namespace

BusyIndicator::BusyIndicator(LumatelModel& model, QWidget* view)
    : ModelView(view),
      model_(model),
      font_(qaFont(13, FontWeight::semibold)),
      hitArea_(new QWidget(view)) {
  setObjectName("busyIndicator");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hitArea_->setObjectName("busyHitArea");
  hide();
  hitArea_->hide();
  // Eight steps of 90 ms make one turn in 720 ms.
  spin_.setInterval(90);
  connect(&spin_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
  watch(&model_, &LumatelModel::busyChanged);
  syncNow();
}

// The room the shadow needs on each side; the widget is larger than the capsule by this much all
// round.
int BusyIndicator::margin() const { return shadowReach(shadowSpec(buildScale())); }

QSize BusyIndicator::capsuleSize() const {
  const double scale = buildScale();
  const QSizeF text = textPoints(font_, text_, scale);
  // Left padding, spinner, gap, text and right padding: a text 100 points wide gives 18 + 16 + 10
  // + 100 + 18 = 162.
  const double width = 18 + kSpinner + 10 + text.width() + 18;
  const double height = 12 + std::max(kSpinner, text.height()) + 12;
  return {Kit::pixels(width, scale), Kit::pixels(height, scale)};
}

QRect BusyIndicator::capsuleRect() const {
  return QRect(pos() + QPoint(margin(), margin()), capsuleSize());
}

void BusyIndicator::syncValues() {
  const std::optional<std::string>& busy = model_.busy();
  if (!busy) {
    spin_.stop();
    hide();
    hitArea_->hide();
    return;
  }
  // Must come before place(), which measures this text to size the capsule.
  text_ = QString::fromStdString(*busy);
  place();
  show();
  hitArea_->show();
  // place() raises the painted widget, so the hit area is raised after it to end up on top.
  hitArea_->raise();
  spin_.start();
  update();
}

void BusyIndicator::place() {
  const QWidget* view = parentWidget();
  const QSize capsule = capsuleSize();
  const int m = margin();
  // The capsule's corner, not the widget's: in a view 800 pixels wide, a capsule of 162 starts at
  // 319.
  const QPoint corner((view->width() - capsule.width()) / 2,
                      (view->height() - capsule.height()) / 2);
  setGeometry(QRect(corner - QPoint(m, m), capsule + QSize(2 * m, 2 * m)));
  raise();
  hitArea_->setGeometry(QRect(corner, capsule));
  const QPainterPath outline = KitShape::capsule(QRectF(QPointF(0, 0), QSizeF(capsule))).path();
  // Clips the hit area to the rounded outline, so clicks in the corners of its rectangle fall
  // through.
  hitArea_->setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  const double scale = buildScale();
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int m = margin();
  const QRectF capsule(QPointF(m, m), QSizeF(capsuleSize()));
  const KitShape shape = KitShape::capsule(capsule);

  // The kit's shadow painter, as the surfaces draw it for their casters.
  const ShadowImage shadow = renderShadow({shape.path(), shadowSpec(scale)});
  painter.drawImage(shadow.origin, shadow.pixels);
  fillShape(painter, shape, (look.panel * 0.95).color());
  strokeInside(painter, shape, look.rim().over(capsule), 1 * scale);

  // The spinner: spokes fading behind the one that leads.
  const double side = kSpinner * scale;
  const QPointF centre(capsule.left() + 18 * scale + side / 2, capsule.center().y());
  painter.save();
  painter.translate(centre);
  QPen pen(look.text.color(), 1.8 * scale, Qt::SolidLine, Qt::RoundCap);
  for (int i = 0; i < kSpokes; ++i) {
    // Steps since this spoke led. At step 2, spoke 2 has age 0, spoke 1 has 1 and spoke 3 has 7;
    // adding kSpokes keeps the remainder from going negative.
    const int age = (step_ - i + kSpokes) % kSpokes;
    QColor ink = look.text.color();
    // Opacity falls evenly from 1.0 at age 0 to 0.2 at age 7.
    ink.setAlphaF(static_cast<float>(1.0 - 0.8 * age / (kSpokes - 1)));
    pen.setColor(ink);
    painter.setPen(pen);
    const double angle = 2 * M_PI * i / kSpokes;
    // Spoke 0 points up and the rest follow clockwise, since y grows downwards.
    const QPointF direction(std::sin(angle), -std::cos(angle));
    painter.drawLine(direction * side * 0.22, direction * side * 0.46);
  }
  painter.restore();

  painter.setFont(font_);
  painter.setPen(look.text.color());
  // Starts 18 + 16 + 10 = 44 points from the capsule's left edge and ends 18 before its right one,
  // the width capsuleSize() left for the text.
  const QRectF textArea(centre.x() + side / 2 + 10 * scale, capsule.top(),
                        capsule.right() - 18 * scale - (centre.x() + side / 2 + 10 * scale),
                        capsule.height());
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace lumatel
