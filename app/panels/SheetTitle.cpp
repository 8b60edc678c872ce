/*
 * Lays out a sheet's header from three widgets in one row and reads its title and symbol back from
 * them, so no second copy can fall out of step.
 */
#include "app/panels/SheetTitle.h"

#include <QHBoxLayout>

#include "app/kit/KitFonts.h"
#include "app/kit/KitSymbols.h"
#include "app/kit/LogoBadge.h"
#include "app/kit/LookText.h"

namespace lumatel {

SheetTitle::SheetTitle(const QString& title, std::string symbol, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Kit::pixels(10, Kit::scale()));
  row->addWidget(new LogoBadge(30), 0, Qt::AlignVCenter);
  symbol_ = new SymbolView(std::move(symbol), 16, Look::current().accent.color());
  row->addWidget(symbol_, 0, Qt::AlignVCenter);
  title_ = new LookText(title, qaFont(17, FontWeight::heavy), &Look::text);
  row->addWidget(title_, 0, Qt::AlignVCenter);
  // The stretch takes the spare width; without it the row would spread the three items apart.
  row->addStretch(1);
}

// This is the text the label reports as shown, not the constructor's argument.
QString SheetTitle::title() const { return title_->shownText(); }

const std::string& SheetTitle::symbol() const { return symbol_->name(); }

}  // namespace lumatel
