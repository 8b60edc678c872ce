/*
 * Paints and measures a history step by hand, and puts a snapshot row together from ready-made
 * widgets. In the step row nameRect supplies the text box both to heightForWidth and to
 * paintEvent, in the same font, so the height asked for matches the wrapping that is drawn. show
 * stores the state that painting, measuring and clicks read later. The snapshot row's buttons read
 * the id when they are clicked, so a reused row acts on the snapshot it was last given.
 */
#include "app/panels/HistoryRows.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/kit/ChromeButton.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/Look.h"
#include "app/kit/MiniRound.h"

namespace lumatel {
namespace {

// In points: the room left and right and above and below, the number's column and the gap
// after it.
constexpr double kPadX = 6;
constexpr double kPadY = 3;
constexpr double kNumber = 24;
constexpr double kGap = 8;

const QColor kSystemRed(255, 59, 48);

}  // namespace

HistoryStepRow::HistoryStepRow(std::function<void(int)> jump, QWidget* parent)
    : QWidget(parent),
      jump_(std::move(jump)),
      scale_(Kit::scale()),
      numberFont_(kitFont(FontDesign::monospaced, 10, FontWeight::regular, scale_)),
      heavy_(qaFont(11.5, FontWeight::heavy, scale_)),
      medium_(qaFont(11.5, FontWeight::medium, scale_)) {
  // The height is fixed to what the text needs, so spare room in the list does not stretch the
  // rows.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void HistoryStepRow::show(int index, const QString& name, Place place) {
  // The panel calls this for every used row on each sync, so an unchanged row stops here. The
  // index starts at -1, which lets the first real call through.
  if (index == index_ && name == name_ && place == place_) return;
  // Only the name and its font affect the height. Going from before to after keeps the medium font
  // and needs a repaint alone; entering or leaving current switches to or from the heavy one,
  // which may wrap differently.
  const bool relayout = name != name_ || (place == Place::current) != (place_ == Place::current);
  index_ = index;
  name_ = name;
  place_ = place;
  if (relayout) updateGeometry();
  update();
}

QColor HistoryStepRow::nameColor() const {
  const Look look = Look::current();
  switch (place_) {
    case Place::before:
      return look.text.color();
    case Place::current:
      return Qt::white;
    case Place::after:
      break;
  }
  return (look.dim * 0.55).color();
}

QFont HistoryStepRow::nameFont() const { return place_ == Place::current ? heavy_ : medium_; }

QRectF HistoryStepRow::nameRect(int width) const {
  // The name starts 6 + 24 + 8 = 38 points in: at scale 1 a row 200 wide leaves it 200 - 38 - 6 =
  // 156.
  const double left = (kPadX + kNumber + kGap) * scale_;
  // At least 1, so a row narrower than its padding still gives a valid width to wrap in.
  const double room = std::max(1.0, width - left - kPadX * scale_);
  // The huge height leaves the width as the only limit, so the result tells how tall the wrapped
  // name is.
  const QRectF text = QFontMetricsF(nameFont())
                          .boundingRect(QRectF(0, 0, room, 1e6),
                                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name_);
  return {left, kPadY * scale_, room, std::ceil(text.height())};
}

int HistoryStepRow::heightForWidth(int width) const {
  // The number's line is the floor, so an empty name does not collapse the row.
  const double line = std::max(QFontMetricsF(numberFont_).height(), nameRect(width).height());
  return static_cast<int>(std::ceil(line + 2 * kPadY * scale_));
}

QSize HistoryStepRow::sizeHint() const {
  const int width = Kit::pixels(200, scale_);
  return {width, heightForWidth(width)};
}

QSize HistoryStepRow::minimumSizeHint() const {
  // The height of one line: a scroll area takes its content's minimum as a floor, and the
  // name wrapped at the narrowest width would stand every row that tall.
  return {Kit::pixels(kPadX * 2 + kNumber + kGap + 20, scale_), sizeHint().height()};
}

void HistoryStepRow::paintEvent(QPaintEvent*) {
  const Look look = Look::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(rect());
  if (place_ == Place::current) {
    fillShape(painter, KitShape::roundedRect(area, 7 * scale_), look.accentGlow().over(area));
  }
  const QRectF name = nameRect(width());
  painter.setFont(numberFont_);
  painter.setPen(look.dim.color());
  // Aligned with the top of the name, so the number stays beside the first line when the name
  // wraps, and set to the right so that 9 and 10 share their last digit's column.
  painter.drawText(
      QRectF(kPadX * scale_, name.top(), kNumber * scale_, QFontMetricsF(numberFont_).height()),
      Qt::AlignRight | Qt::AlignTop, numberText());
  painter.setFont(nameFont());
  painter.setPen(nameColor());
  painter.drawText(name, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, name_);
}

void HistoryStepRow::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void HistoryStepRow::mouseReleaseEvent(QMouseEvent* event) {
  // The left button has to go down and come up inside the row; dragging off before letting go
  // cancels the click.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  // Comes after the row's own state is settled, because the callback hands control to the owner,
  // which may call show on this row again.
  if (click && jump_) jump_(index_);
}

SnapshotRow::SnapshotRow(std::function<void(const Uuid&)> restore,
                         std::function<void(const Uuid&)> remove, QWidget* parent)
    : QWidget(parent) {
  const Look look = Look::current();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new SymbolView("camera.fill", 10, look.accent.color()), 0, Qt::AlignVCenter);
  name_ = new ElidedLabel(QString(), qaFont(11, FontWeight::semibold));
  row->addWidget(name_, 1, Qt::AlignVCenter);
  restore_ = new ChromeButton(QStringLiteral("Restore"), false, true);
  connect(restore_, &QAbstractButton::clicked, this, [this, restore] { restore(id_); });
  row->addWidget(restore_, 0, Qt::AlignVCenter);
  delete_ = new MiniRound({.symbol = "trash",
                           .tint = kSystemRed,
                           .help = QStringLiteral("Delete snapshot"),
                           .action = [this, remove] { remove(id_); }});
  row->addWidget(delete_, 0, Qt::AlignVCenter);
}

void SnapshotRow::show(const Uuid& id, const QString& name) {
  // Taken even when the name is unchanged, since two snapshots may share a name.
  id_ = id;
  if (name_->text() != name) name_->setText(name);
}

QString SnapshotRow::name() const { return name_->text(); }

}  // namespace lumatel
