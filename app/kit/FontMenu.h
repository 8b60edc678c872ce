// The menu from which a font family is picked by name. It is bound to a family name; its title
// is that name exactly as it is (a family that is not installed, or an empty name, shows as it
// stands), and choosing an item writes the item's name through the binding, also when it is
// the name already set. The owner of the binding decides what the name feeds.
#pragma once

#include <QString>
#include <QStringList>

#include "app/kit/Binding.h"
#include "app/kit/PopupMenuButton.h"

namespace lumatel {

class FontMenu : public PopupMenuButton {
  Q_OBJECT

 public:
  explicit FontMenu(Binding<QString> family, QWidget* parent = nullptr);

  // Shows the bound name as the title; views call it whenever the name may have changed.
  void syncFromBinding();

  // The system's font families in the order the font database gives them, nothing sorted,
  // filtered or merged. Fetched on first use, once per process (safe when several views reach
  // it at the same time), and never refreshed: a family installed later shows from the next
  // launch on.
  static const QStringList& families();
  // How often the families have been fetched from the font database in this process.
  static int familyFetches();

 private:
  Binding<QString> family_;
};

}  // namespace lumatel
