#include "app/kit/PopupMenuButton.h"

#include <QMenu>

#include "app/kit/KitFonts.h"
#include "app/kit/KitScale.h"

namespace lumatel {

PopupMenuButton::PopupMenuButton(Options options, QWidget* parent)
    : QPushButton(parent), build_(std::move(options.build)), menu_(new QMenu(this)) {
  setFont(qaFont(11.5));
  setFocusPolicy(Qt::TabFocus);
  if (options.width) setFixedWidth(Kit::pixels(*options.width, Kit::scale()));
  setTitle(options.title);
  connect(menu_, &QMenu::aboutToShow, this, &PopupMenuButton::buildMenu);
  setMenu(menu_);
}

QString PopupMenuButton::plainText(const QString& text) {
  QString plain = text;
  return plain.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void PopupMenuButton::setTitle(const QString& title) {
  if (title == title_ && !text().isEmpty()) return;
  title_ = title;
  setText(plainText(title));
  setAccessibleName(title);
}

void PopupMenuButton::buildMenu() {
  if (built_) return;
  built_ = true;
  if (build_) build_(*menu_);
}

}  // namespace lumatel
