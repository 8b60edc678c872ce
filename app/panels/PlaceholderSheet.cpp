/*
 * Shows a heading picked from the kind and payload of a Sheet value, with a single Cancel button
 * below. The constructor keeps its own copy of the value and has headingOf() work out title and
 * symbol once, before the title row is made. Closing reads the same stored kind to choose between
 * ending a preview and just clearing the model's sheet.
 */
#include "app/panels/PlaceholderSheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/kit/ChromeButton.h"
#include "app/kit/KitScale.h"
#include "app/model/LumatelModel.h"
#include "app/panels/SheetTitle.h"
#include "engine/core/FilterCatalog.h"

namespace lumatel {
namespace {

struct Heading {
  QString title;
  std::string symbol;
};

Heading headingOf(const Sheet& sheet) {
  switch (sheet.kind) {
    case Sheet::Kind::filter: {
      // The payload is the filter's name; when the catalogue has no such filter the result is null
      // and the title falls back to plain "Filter".
      const FilterDef* filter = FilterCatalog::named(sheet.payload);
      return {filter ? QString::fromStdString(filter->name) : QStringLiteral("Filter"),
              "camera.filters"};
    }
    case Sheet::Kind::refine: {
      // All letters are lowered before the first is raised, so "FEATHER" and "feather" both read
      // "Selection: Feather". The empty check is needed because an empty string has no first
      // character to index.
      QString kind = QString::fromStdString(sheet.payload).toLower();
      if (!kind.isEmpty()) kind[0] = kind[0].toUpper();
      return {QStringLiteral("Selection: ") + kind, "selection.pin.in.out"};
    }
    case Sheet::Kind::newDocument:
      return {QStringLiteral("New Picture"), "doc.badge.plus"};
    case Sheet::Kind::exportPicture:
      return {QStringLiteral("Export"), "square.and.arrow.up"};
    case Sheet::Kind::imageSize:
      return {QStringLiteral("Image Size"), "arrow.up.left.and.arrow.down.right"};
    case Sheet::Kind::canvasSize:
      return {QStringLiteral("Canvas Size"), "rectangle.expand.vertical"};
    case Sheet::Kind::smoothSkin:
      return {QStringLiteral("Smooth Skin"), "face.smiling"};
    case Sheet::Kind::recovery:
      return {QStringLiteral("Recover Autosaved Work"), "lifepreserver"};
    case Sheet::Kind::layerEffects:
      return {QStringLiteral("Layer Effects"), "fx"};
  }
  // The switch has no default, so compilers can warn about a kind without a case; such a kind ends
  // up here and shows its id as the title.
  return {QString::fromStdString(sheet.id()), "questionmark"};
}

}  // namespace

PlaceholderSheet::PlaceholderSheet(LumatelModel& model, Sheet sheet, QWidget* parent)
    : SheetView(parent), model_(model), sheet_(std::move(sheet)) {
  const double scale = Kit::scale();
  setFixedWidth(Kit::pixels(420, scale));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Kit::pixels(12, scale));
  Heading heading = headingOf(sheet_);
  title_ = new SheetTitle(heading.title, std::move(heading.symbol));
  column->addWidget(title_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new ChromeButton(QStringLiteral("Cancel"));
  connect(cancel_, &QAbstractButton::clicked, this, [this] { dismiss(); });
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
}

void PlaceholderSheet::dismiss() {
  // These two kinds work on a live preview, so closing goes through finishPreview(); false
  // discards the preview's values.
  if (sheet_.kind == Sheet::Kind::filter || sheet_.kind == Sheet::Kind::smoothSkin) {
    // Ends the preview and closes the sheet.
    model_.finishPreview(false);
    return;
  }
  model_.setSheet(std::nullopt);
}

}  // namespace lumatel
