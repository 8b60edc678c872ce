// A pull-down menu button: a title and the platform's menu under it. The menu's items are
// made the first time it opens, by the builder given, and kept from then on, so a view that
// makes such a button at every change of its model pays nothing for a long menu it never
// opens. The title is shown as plain text (an ampersand is no mnemonic), cut with an ellipsis
// when the button is narrower than the title.
#pragma once

#include <QPushButton>
#include <functional>
#include <optional>

#include "app/kit/CutText.h"

class QMenu;

namespace lumatel {

class PopupMenuButton : public QPushButton, public ReportsCutText {
  Q_OBJECT

 public:
  struct Options {
    QString title{};
    // Fills the menu, once, just before it first opens.
    std::function<void(QMenu&)> build{};
    // The button's exact width in points; none: as wide as its title needs.
    std::optional<double> width{};
  };

  explicit PopupMenuButton(Options options, QWidget* parent = nullptr);

  // The title as given (the button's own text has its ampersands doubled).
  const QString& title() const { return title_; }
  // Shows another title; the same one changes nothing.
  void setTitle(const QString& title);
  QStringList cutTexts() const override;

  QMenu* popupMenu() const { return menu_; }
  bool isMenuBuilt() const { return built_; }
  // Fills the menu now unless it was filled already (opening it does this).
  void buildMenu();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The title, cut to the room the button's face has for it.
  void showTitle();

  QString title_;
  std::function<void(QMenu&)> build_;
  QMenu* menu_;
  bool built_ = false;
};

}  // namespace lumatel
