// The kit's search field: a magnifier, a frameless text field bound to its caller's text and,
// while there is text, a button that clears it; all in a dark capsule.
#pragma once

#include <QLineEdit>
#include <QWidget>

#include "app/kit/Binding.h"

namespace lumatel {

class SymbolButton;

class QaSearchField : public QWidget {
  Q_OBJECT

 public:
  QaSearchField(const QString& prompt, Binding<QString> text, QWidget* parent = nullptr);

  QLineEdit* editor() const { return editor_; }
  // The clear button; shown only while the text is not empty.
  SymbolButton* clearButton() const { return clear_; }
  // Shows the bound text again after its owner changed it.
  void syncFromBinding();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Binding<QString> text_;
  double scale_;
  QLineEdit* editor_;
  SymbolButton* clear_;
};

}  // namespace lumatel
