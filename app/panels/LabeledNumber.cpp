/*
 * Ties a line edit to a bound number. refresh writes the value into the field; commit parses the
 * field, passes a readable number on and then refreshes in either case, so the field ends up
 * showing what the binding holds.
 */
#include "app/panels/LabeledNumber.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "app/kit/KitFonts.h"
#include "app/kit/LookText.h"

namespace lumatel {

QLocale numberLocale() {
  const QLocale user;
  if (user.name() == QLatin1String("C") || user.language() == QLocale::C) return QLocale::c();
  return user;
}

LabeledNumber::LabeledNumber(const QString& label, Binding<double> value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)) {
  const double scale = Kit::scale();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(2, scale));
  column->addWidget(new LookText(label, qaFont(10.5, FontWeight::bold), &Look::dim), 0,
                    Qt::AlignLeft);
  field_ = new QLineEdit;
  field_->setAccessibleName(label);
  field_->setFont(qaFont(12, FontWeight::regular));
  field_->setFixedWidth(Kit::pixels(110, scale));
  connect(field_, &QLineEdit::editingFinished, this, &LabeledNumber::commit);
  column->addWidget(field_, 0, Qt::AlignLeft);
  refresh();
}

void LabeledNumber::refresh() {
  const QString shown = numberLocale().toString(value_.get(), 'f', 0);
  // Setting the same text again would still move the cursor to the end and drop the selection.
  if (field_->text() != shown) field_->setText(shown);
}

void LabeledNumber::commit() {
  bool ok = false;
  const double typed = numberLocale().toDouble(field_->text().trimmed(), &ok);
  if (ok) value_.set(typed);
  // Under the C locale, typing 12.6 passes 12.6 on; if it is stored so, the field then shows 13.
  refresh();
}

}  // namespace lumatel
