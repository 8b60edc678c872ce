/*
 * Asks for one amount and passes it to the model with the kind of refinement. The slider is bound
 * to amount_, so confirm() has the current value without asking the control. Both ways out clear
 * the model's sheet, and only confirm() goes on to refine the selection.
 */
#include "app/panels/RefineSheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/SliderRow.h"
#include "app/model/LumatelModel.h"
#include "app/panels/CapitalizedWords.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"

namespace lumatel {

QString RefineSheet::labelFor(const std::string& kind) {
  if (kind == "feather") return QStringLiteral("Feather radius");
  if (kind == "smooth") return QStringLiteral("Smoothness");
  return QStringLiteral("Pixels");
}

RefineSheet::RefineSheet(LumatelModel& model, std::string kind, QWidget* parent)
    : SheetView(parent), model_(model), kind_(std::move(kind)) {
  setObjectName("refineSheet");
  QVBoxLayout* column = sheetColumn(this, 360);
  column->addWidget(new SheetTitle(QStringLiteral("Selection: ") + capitalizedWords(kind_),
                                   "selection.pin.in.out"));
  // The slider starts at amount_'s initial 4, inside its range of 1 to 200.
  amountRow_ = new SliderRow({.label = labelFor(kind_),
                              .value = Binding<double>::to(amount_),
                              .range = {1, 200},
                              .suffix = QStringLiteral(" px")});
  amountRow_->setObjectName("amount");
  column->addWidget(amountRow_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = addSheetButton(buttons, QStringLiteral("Cancel"), false, [this] { dismiss(); });
  ok_ = addSheetButton(buttons, QStringLiteral("OK"), true, [this] { confirm(); });
  column->addLayout(buttons);
}

void RefineSheet::dismiss() { model_.setSheet(std::nullopt); }

// kind_ and amount_ are read after the model's sheet is cleared, so setSheet must not destroy this
// object before it returns.
void RefineSheet::confirm() {
  model_.setSheet(std::nullopt);
  model_.refineSelection(kind_, amount_);
}

}  // namespace lumatel
