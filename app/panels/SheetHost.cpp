#include "app/panels/SheetHost.h"

#include <QVBoxLayout>

#include "app/kit/KitScale.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/model/LumatelModel.h"
#include "app/panels/NewDocumentSheet.h"
#include "app/panels/PlaceholderSheet.h"

namespace lumatel {

SheetView* SheetHost::makeView(LumatelModel& model, const Sheet& sheet) {
  if (sheet.kind == Sheet::Kind::newDocument) return new NewDocumentSheet(model);
  return new PlaceholderSheet(model, sheet);
}

SheetHost::SheetHost(LumatelModel& model, Sheet sheet, QWidget* parent)
    : QWidget(parent), sheet_(std::move(sheet)) {
  setObjectName("sheetHost");
  setWindowTitle(QString::fromStdString(sheet_.id()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  root_ = new QaroThemeRoot([this, &model] {
    auto* padded = new QWidget;
    auto* inside = new QVBoxLayout(padded);
    const int margin = Kit::pixels(18, Kit::scale());
    inside->setContentsMargins(margin, margin, margin, margin);
    inside->setSizeConstraint(QLayout::SetFixedSize);
    view_ = makeView(model, sheet_);
    inside->addWidget(view_);
    return padded;
  });
  layout->addWidget(root_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  const QPointer<SheetHost> self(this);
  cancel_ = [self] {
    if (self && self->view_) self->view_->dismiss();
  };
  confirm_ = [self] {
    if (self && self->view_) self->view_->confirm();
  };
}

}  // namespace lumatel
