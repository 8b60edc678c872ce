/*
 * Shows an elided title and fills its menu on demand. title_ keeps the full text, and showTitle()
 * derives the button's text from it after each new title or resize.
 */
#include "app/kit/PopupMenuButton.h"

#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"
#include "app/kit/MenuText.h"

namespace lumatel {

PopupMenuButton::PopupMenuButton(Options options, QWidget* parent)
    : QPushButton(parent), build_(std::move(options.build)), menu_(new QMenu(this)) {
  setFont(qaFont(11.5));
  setFocusPolicy(Qt::TabFocus);
  if (options.width) setFixedWidth(Kit::pixels(*options.width, Kit::scale()));
  setTitle(options.title);
  // The signal comes before the menu is shown, so the items are there when it appears.
  connect(menu_, &QMenu::aboutToShow, this, &PopupMenuButton::buildMenu);
  setMenu(menu_);
}

void PopupMenuButton::setTitle(const QString& title) {
  // The second test lets a first, empty title through.
  if (title == title_ && !text().isEmpty()) return;
  title_ = title;
  setAccessibleName(title);
  showTitle();
}

QStringList PopupMenuButton::cutTexts() const {
  return text() == menuText(title_) ? QStringList{} : QStringList{title_};
}

void PopupMenuButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  showTitle();
}

void PopupMenuButton::showTitle() {
  QString shown = title_;
  // Without a width limit the full title stays, since the size hint follows the button's text.
  if (maximumWidth() < QWIDGETSIZE_MAX) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width() -
                     style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    shown = fontMetrics().elidedText(title_, Qt::ElideRight, std::max(0, room));
  }
  // Doubled after the cut, so the ellipsis cannot split a pair.
  setText(menuText(shown));
}

void PopupMenuButton::buildMenu() {
  if (built_) return;
  // Set first, so a nested call cannot fill the menu twice.
  built_ = true;
  if (build_) build_(*menu_);
}

}  // namespace lumatel
