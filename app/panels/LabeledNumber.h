// A caption above a whole-number field bound to a double. The field shows the value with no
// fraction digits in the user's locale and reads what is typed in that locale; it commits on
// Return or when it loses the focus. Text that does not read as a number leaves the value as
// it was and shows it again.
#pragma once

#include <QLocale>
#include <QWidget>

#include "app/kit/Binding.h"

class QLineEdit;

namespace lumatel {

// The locale numbers are written and read in: the user's, except that under the C locale no
// grouping is written (the system locale named C groups thousands; QLocale::c() does not).
QLocale numberLocale();

class LabeledNumber : public QWidget {
  Q_OBJECT

 public:
  LabeledNumber(const QString& label, Binding<double> value, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  // Shows the bound value again (after the owner changed it).
  void refresh();
  // Reads the field into the binding, as Return and losing the focus do.
  void commit();

 private:
  Binding<double> value_;
  QLineEdit* field_;
};

}  // namespace lumatel
