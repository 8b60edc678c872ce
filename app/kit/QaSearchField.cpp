/*
 * Builds a row of magnifier, editor and clear button and keeps the editor and the caller's binding
 * in step. Typing and clearing both arrive through textChanged, which shows or hides the button
 * and writes to the binding; a change by the owner comes in through syncFromBinding(). Theme
 * colours and scale are taken in the constructor, so the field has to be built again to follow new
 * ones.
 */
#include "app/kit/QaSearchField.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "app/kit/KitFonts.h"
#include "app/kit/KitPainters.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/QaroKit.h"
#include "app/kit/SymbolButton.h"

namespace lumatel {
namespace {

// The symbols are drawn about as large as the field's text.
constexpr double kSymbolPoints = 14;

// Points to whole pixels, halves away from zero: 7 points at scale 1.5 are 10.5 and become 11.
int points(double value, double scale) { return static_cast<int>(std::lround(value * scale)); }

}  // namespace

QaSearchField::QaSearchField(const QString& prompt, Binding<QString> text, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), scale_(Kit::scale()) {
  const QaKitTheme theme = QaroKitHost::theme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(points(12, scale_), points(7, scale_), points(12, scale_),
                          points(7, scale_));
  row->setSpacing(points(6, scale_));
  row->addWidget(new SymbolView("magnifyingglass", kSymbolPoints, theme.dim, this));

  editor_ = new QLineEdit(this);
  editor_->setFrame(false);
  editor_->setPlaceholderText(prompt);
  editor_->setFont(qaFont(13));
  // A height in whole points, so the field is exactly twice as tall at twice the zoom.
  editor_->setFixedHeight(
      Kit::pixels(textPoints(editor_->font(), QStringLiteral("Ag"), scale_).height() + 2, scale_));
  editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
  QPalette palette = editor_->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // A transparent base lets the capsule drawn by paintEvent() show through the editor.
    palette.setColor(group, QPalette::Base, Qt::transparent);
    palette.setColor(group, QPalette::Text, theme.text);
    palette.setColor(group, QPalette::PlaceholderText, withOpacity(theme.dim, 0.8));
  }
  editor_->setPalette(palette);
  // Set before textChanged is connected: the first value is not written back to the binding, and
  // the handler, which uses clear_, cannot run before clear_ exists.
  editor_->setText(text_.get ? text_.get() : QString());
  row->addWidget(editor_, 1);

  clear_ = new SymbolButton("xmark.circle.fill", kSymbolPoints, theme.dim,
                            QStringLiteral("Clear search"), this);
  // The handler that does this later has not seen the initial text, so the first state is set
  // here.
  clear_->setVisible(!editor_->text().isEmpty());
  row->addWidget(clear_);

  connect(editor_, &QLineEdit::textChanged, this, [this](const QString& value) {
    clear_->setVisible(!value.isEmpty());
    if (text_.set) text_.set(value);
  });
  // clear() emits textChanged, so the handler above also empties the binding and hides the button.
  connect(clear_, &QAbstractButton::clicked, editor_, &QLineEdit::clear);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void QaSearchField::syncFromBinding() {
  const QString value = text_.get ? text_.get() : QString();
  // setText() drops the selection and moves the cursor to the end, so an equal text is left alone.
  // A different one passes through textChanged and is therefore also handed to the binding's
  // setter.
  if (value != editor_->text()) editor_->setText(value);
}

void QaSearchField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area(rect());
  const KitShape capsule = KitShape::capsule(area);
  fillShape(painter, capsule, QColor::fromRgbF(0, 0, 0, 0.35f));
  strokeInside(painter, capsule,
               topToBottom(area, gradientStops({{0, QColor::fromRgbF(0, 0, 0, 0.6f)},
                                                {1, QColor::fromRgbF(1, 1, 1, 0.25f)}})),
               scale_);
}

}  // namespace lumatel
