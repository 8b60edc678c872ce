/*
 * Finds texts that do not fit their widgets. cutTextsIn walks the tree and asks cutTextsOf about
 * each widget, which takes the widget's own report if it gives one and otherwise measures labels
 * and buttons. Other widgets yield nothing.
 */
#include "app/kit/CutText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace lumatel {
namespace {

// The text as the button shows it: a single "&" marks the mnemonic and takes no room.
QString shownButtonText(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skips the mark and keeps what follows: "&Open" gives "Open" and "A && B" gives "A & B". A
    // lone "&" at the end is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The room a Qt button gives its text, in pixels.
int buttonTextRoom(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  QStyle::SubElement element = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(&button)) element = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(&button)) element = QStyle::SE_RadioButtonContents;
  int room = button.style()->subElementRect(element, &option, &button).width();
  // A button with a menu also draws an arrow, which takes its width from the text.
  if (const auto* push = qobject_cast<const QPushButton*>(&button); push && push->menu()) {
    room -= button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button);
  }
  return room;
}

bool labelIsCut(const QLabel& label) {
  if (label.text().isEmpty()) return false;
  // A wrapped label can only run out of height, so it is measured at its present width.
  if (label.wordWrap()) return label.height() < label.heightForWidth(label.width());
  return label.width() < label.sizeHint().width() || label.height() < label.sizeHint().height();
}

}  // namespace

QStringList cutTextsOf(const QWidget& widget) {
  // Asked first, because a kit button is also a QAbstractButton and would otherwise be measured as
  // if the style drew its text.
  if (const auto* reporter = dynamic_cast<const ReportsCutText*>(&widget)) {
    return reporter->cutTexts();
  }
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    return labelIsCut(*label) ? QStringList{label->text()} : QStringList{};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    const QString shown = shownButtonText(button->text());
    if (shown.isEmpty()) return {};
    const int needed = button->fontMetrics().horizontalAdvance(shown);
    return needed > buttonTextRoom(*button) ? QStringList{shown} : QStringList{};
  }
  return {};
}

QStringList cutTextsIn(const QWidget& root) {
  QList<const QWidget*> widgets{&root};
  for (const QWidget* child : root.findChildren<QWidget*>()) {
    // Visibility is judged relative to the root, so a view that is not on screen yet can be
    // checked, while children hidden inside it are left out.
    if (child->isVisibleTo(&root)) widgets.append(child);
  }
  QStringList lines;
  for (const QWidget* widget : widgets) {
    for (const QString& text : cutTextsOf(*widget)) {
      // All three values go into one arg call, so a "%1" inside a widget's text is not replaced in
      // turn.
      lines.append(QStringLiteral("%1 \"%2\": \"%3\"")
                       .arg(QString::fromLatin1(widget->metaObject()->className()),
                            widget->objectName(), text));
    }
  }
  return lines;
}

}  // namespace lumatel
