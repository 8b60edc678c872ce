// The pieces the operation sheets are made of: the fixed-width column, wrapped notes in the
// look's colours, the checkbox toggles and the button row.
#pragma once

#include <QLabel>
#include <QString>
#include <functional>

#include "app/kit/KitFonts.h"
#include "app/kit/Look.h"

class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace lumatel {

class ChromeButton;

// The sheet's column: `points` wide, no margins, 12 points between the rows.
QVBoxLayout* sheetColumn(QWidget* sheet, double points);

// A text in the rounded face that wraps within the sheet's width.
QLabel* sheetNote(const QString& text, double points, FontWeight weight, LookColor Look::*color);

// A checkbox toggle; a click writes, the owner shows the value.
QCheckBox* sheetToggle(const QString& label, std::function<void(bool)> onClick);

// A button added to the row that runs `action` when clicked.
ChromeButton* addSheetButton(QHBoxLayout* row, const QString& text, bool prominent,
                             std::function<void()> action, bool compact = false);

}  // namespace lumatel
