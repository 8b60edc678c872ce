#include "app/panels/SheetHost.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/Caption.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/kit/QaroThemeRoot.h"
#include "app/model/LumatelModel.h"

namespace lumatel {
namespace {

QWidget* standInSheet(LumatelModel& model, const Sheet& sheet) {
  const double scale = Kit::scale();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  const int margin = Kit::pixels(18, scale);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(Kit::pixels(14, scale));
  column->addWidget(new Caption(QString::fromStdString(sheet.id())));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new ChromeButton(QStringLiteral("Cancel"));
  QObject::connect(cancel, &QAbstractButton::clicked, &model,
                   [&model] { model.setSheet(std::nullopt); });
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  body->setMinimumWidth(Kit::pixels(360, scale));
  return body;
}

}  // namespace

SheetHost::SheetHost(LumatelModel& model, Sheet sheet, QWidget* parent)
    : QWidget(parent), sheet_(std::move(sheet)) {
  setObjectName("sheetHost");
  setWindowTitle(QString::fromStdString(sheet_.id()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new QaroThemeRoot([&model, shown = sheet_] { return standInSheet(model, shown); }));
}

}  // namespace lumatel
