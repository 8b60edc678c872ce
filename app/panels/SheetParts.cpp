/*
 * Builds the common parts of a sheet as plain factory functions. A sheet makes its column first,
 * then puts notes, toggles and button rows into it. Notes, toggles and buttons start without a
 * parent and are taken over by the widget whose layout receives them. Fonts and colours are set
 * once, when the part is made.
 */
#include "app/panels/SheetParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"

namespace lumatel {

QVBoxLayout* sheetColumn(QWidget* sheet, double points) {
  const double scale = Kit::scale();
  sheet->setFixedWidth(Kit::pixels(points, scale));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(12, scale));
  return column;
}

QLabel* sheetNote(const QString& text, double points, FontWeight weight, LookColor Look::*color) {
  auto* note = new QLabel(text);
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  note->setFont(qaFont(points, weight));
  QPalette palette = note->palette();
  // `color` is a pointer to a member, so the caller names an entry such as &Look::dim and the look
  // current at this moment supplies it.
  palette.setColor(QPalette::WindowText, (Look::current().*color).color());
  note->setPalette(palette);
  return note;
}

QCheckBox* sheetToggle(const QString& label, std::function<void(bool)> onClick) {
  auto* box = new QCheckBox(label);
  box->setFont(qaFont(12, FontWeight::regular));
  // clicked, unlike toggled, is not sent by setChecked(), so showing a value from code never comes
  // back as a user's write.
  QObject::connect(box, &QCheckBox::clicked, box, std::move(onClick));
  return box;
}

ChromeButton* addSheetButton(QHBoxLayout* row, const QString& text, bool prominent,
                             std::function<void()> action, bool compact) {
  auto* button = new ChromeButton(text, prominent, compact);
  QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
  row->addWidget(button);
  return button;
}

}  // namespace lumatel
