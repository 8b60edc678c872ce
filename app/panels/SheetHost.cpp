/*
 * Turns a Sheet value into its view and wraps it in padding and a theme root. The root is given a
 * builder, not a finished widget, and each run of the builder makes a new view and stores it in
 * view_. The two actions look up view_ when they are called, so they follow such a replacement.
 */
#include "app/panels/SheetHost.h"

#include <QVBoxLayout>

#include "app/kit/KitScale.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/model/LumatelModel.h"
#include "app/panels/EffectsSheet.h"
#include "app/panels/ExportSheet.h"
#include "app/panels/FilterSheet.h"
#include "app/panels/NewDocumentSheet.h"
#include "app/panels/RecoverySheet.h"
#include "app/panels/RefineSheet.h"
#include "app/panels/SheetTitle.h"
#include "app/panels/SizeSheet.h"
#include "app/panels/SmoothSkinSheet.h"

namespace lumatel {

// The view has no parent yet, so the caller must place it in a layout or own it. Only filter and
// refine read the payload. The return after the switch covers a value that matches no case.
SheetView* SheetHost::makeView(LumatelModel& model, const Sheet& sheet) {
  switch (sheet.kind) {
    case Sheet::Kind::filter:
      return new FilterSheet(model, sheet.payload);
    case Sheet::Kind::refine:
      return new RefineSheet(model, sheet.payload);
    case Sheet::Kind::newDocument:
      return new NewDocumentSheet(model);
    case Sheet::Kind::exportPicture:
      return new ExportSheet(model);
    case Sheet::Kind::imageSize:
      return new SizeSheet(model, false);
    case Sheet::Kind::canvasSize:
      return new SizeSheet(model, true);
    case Sheet::Kind::smoothSkin:
      return new SmoothSkinSheet(model);
    case Sheet::Kind::recovery:
      return new RecoverySheet(model);
    case Sheet::Kind::layerEffects:
      return new EffectsSheet(model);
  }
  return new NewDocumentSheet(model);
}

SheetHost::SheetHost(LumatelModel& model, Sheet sheet, QWidget* parent)
    : QWidget(parent), sheet_(std::move(sheet)) {
  setObjectName("sheetHost");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  root_ = new QaroThemeRoot([this, &model] {
    auto* padded = new QWidget;
    auto* inside = new QVBoxLayout(padded);
    const int margin = Kit::pixels(18, Kit::scale());
    inside->setContentsMargins(margin, margin, margin, margin);
    // Both layouts use SetFixedSize, so the host takes the size its content asks for and follows
    // it when that changes.
    inside->setSizeConstraint(QLayout::SetFixedSize);
    view_ = makeView(model, sheet_);
    inside->addWidget(view_);
    return padded;
  });
  layout->addWidget(root_);
  // The dialog's title bar (and the desktop's task list) reads what the sheet's header shows.
  if (const SheetTitle* title = view_ ? view_->findChild<SheetTitle*>() : nullptr) {
    setWindowTitle(title->title());
  }
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The actions can be copied and outlive the host, so they hold a QPointer, which becomes null
  // when the host is destroyed, instead of a bare this.
  const QPointer<SheetHost> self(this);
  cancel_ = [self] {
    if (self && self->view_) self->view_->dismiss();
  };
  confirm_ = [self] {
    if (self && self->view_) self->view_->confirm();
  };
}

}  // namespace lumatel
