/*
 * Hosts an effects editor for the active layer, or a message when that layer cannot have one.
 * structureKey() decides between the two and identifies the layer, and rebuild() puts the matching
 * content in place. The key holds the layer's id and none of its effects, so an edit made in the
 * sheet leaves the key as it was.
 */
#include "app/panels/EffectsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/model/LumatelModel.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/SheetParts.h"
#include "app/panels/SheetTitle.h"

namespace lumatel {

EffectsSheet::EffectsSheet(LumatelModel& model, QWidget* parent)
    : SheetView(parent), ModelSyncing(this), model_(model) {
  setObjectName("effectsSheet");
  QVBoxLayout* column = sheetColumn(this, 400);
  column->addWidget(new SheetTitle(QStringLiteral("Layer Effects"), "fx"));
  scroll_ = new QScrollArea;
  scroll_->setObjectName("effectsScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setFixedHeight(Kit::pixels(380, Kit::scale()));
  column->addWidget(scroll_);
  message_ = sheetNote(QStringLiteral("Choose a pixel, text, shape or fill layer to add effects."),
                       12, FontWeight::regular, &Look::dim);
  column->addWidget(message_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  done_ = addSheetButton(buttons, QStringLiteral("Done"), true, [this] { confirm(); });
  column->addLayout(buttons);
  watch(&model, &LumatelModel::changed);
  // Both the scroll area and the message must exist by now, because rebuild() uses them.
  syncNow();
}

QString EffectsSheet::structureKey() const {
  const std::optional<LumatelLayer> layer = model_.activeLayer();
  if (!layer || layer->isAdjustment() || layer->isGroup()) return {};
  return QString::fromStdString(layer->id.string());
}

void EffectsSheet::rebuild() {
  const std::optional<LumatelLayer> layer = model_.activeLayer();
  const bool editable = !structureKey().isEmpty();
  // takeWidget() hands over ownership, so the old editor must be deleted here. deleteLater() waits
  // for the event loop, which matters if a signal from that editor led to this call.
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  // A non-empty key means that there is an active layer, so the dereference holds.
  if (editable) scroll_->setWidget(new EffectsEditor(model_, layer->id));
  scroll_->setVisible(editable);
  message_->setVisible(!editable);
}

EffectsEditor* EffectsSheet::editor() const {
  return scroll_->isVisibleTo(this) ? qobject_cast<EffectsEditor*>(scroll_->widget()) : nullptr;
}

void EffectsSheet::confirm() { model_.setSheet(std::nullopt); }

}  // namespace lumatel
