// The header row of every sheet: the product badge at 30 points, a symbol in the accent colour
// and the title in heavy rounded type, at the leading edge of a row as wide as the sheet.
#pragma once

#include <QWidget>
#include <string>

namespace lumatel {

class LookText;
class SymbolView;

class SheetTitle : public QWidget {
  Q_OBJECT

 public:
  SheetTitle(const QString& title, std::string symbol, QWidget* parent = nullptr);

  QString title() const;
  const std::string& symbol() const;
  LookText* titleText() const { return title_; }
  SymbolView* symbolView() const { return symbol_; }

 private:
  SymbolView* symbol_;
  LookText* title_;
};

}  // namespace lumatel
