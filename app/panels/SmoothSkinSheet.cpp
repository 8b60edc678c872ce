/*
 * Assembles the skin smoothing sheet from the shared sheet parts and leaves the preview, its delay
 * and the finishing buttons to the base class. The slider reads and writes one named value,
 * "strength", through the base, and a sync brings the slider back in line with it.
 */
#include "app/panels/SmoothSkinSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/SliderRow.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"

namespace lumatel {

SmoothSkinSheet::SmoothSkinSheet(LumatelModel& model, QWidget* parent)
    : PreviewSheet(model, kDebounceSeconds, parent) {
  setObjectName("smoothSkinSheet");
  QVBoxLayout* column = sheetColumn(this, 420);
  column->addWidget(new SheetTitle(QStringLiteral("Smooth Skin"), "face.smiling"));
  column->addWidget(sheetNote(
      QStringLiteral("Finds faces with on-device vision (on this computer) and softens only the "
                     "skin. Eyes, brows, lips and edges keep their detail, and fine texture is "
                     "kept so skin still looks real."),
      11.5, FontWeight::regular, &Look::dim));
  // The getter falls back to kStartStrength, so the slider stands at 45 until a strength has been
  // set. Both directions use the same key, which must stay identical in the two lambdas.
  strength_ = new SliderRow({.label = QStringLiteral("Strength"),
                             .value = {[this] { return current("strength", kStartStrength); },
                                       [this](const double& v) { set("strength", v); }},
                             .range = {0, 100}});
  strength_->setObjectName("strength");
  bindValue(strength_, [this] { showIn(strength_, [](SliderRow* r) { r->syncFromBinding(); }); });
  column->addWidget(strength_);
  column->addWidget(sheetNote(QStringLiteral("Tip: 25\u201350 looks natural. Keep it tasteful."),
                              11, FontWeight::regular, &Look::dim));
  column->addWidget(makePreviewRow());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  addFinishButtons(buttons);
  column->addLayout(buttons);
  // The sync comes last, when the slider and the preview row already exist.
  syncNow();
}

}  // namespace lumatel
