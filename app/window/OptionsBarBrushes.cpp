// The options of the brush, the eraser and smudge: a menu of the built-in presets and the
// sliders of the tool's own brush.
#include <QHBoxLayout>
#include <QMenu>

#include "app/kit/KitScale.h"
#include "app/kit/MenuText.h"
#include "app/kit/PopupMenuButton.h"
#include "app/model/LumatelModel.h"
#include "app/window/OptionBindings.h"
#include "app/window/OptionsBar.h"
#include "engine/paint/BrushLibrary.h"

namespace lumatel {
namespace {

QString presetTitle(const LumatelModel& model) {
  const auto& entries = model.brushes();
  const auto found = entries.find(std::string(rawValue(model.tool())));
  return found == entries.end() ? QStringLiteral("Brush")
                                : QString::fromStdString(found->second.name);
}

}  // namespace

std::vector<QWidget*> OptionsBar::brushContent() {
  // One submenu per category, its presets in library order. A choice replaces the whole entry
  // of the tool current at that moment, and no other.
  auto* presets = new PopupMenuButton(
      {.title = presetTitle(model_), .build = [this](QMenu& menu) {
         const std::vector<BrushSettings>& library = BrushLibrary::builtIn();
         for (const std::string& category : BrushLibrary::categories()) {
           QMenu* submenu = menu.addMenu(menuText(QString::fromStdString(category)));
           for (std::size_t index = 0; index < library.size(); ++index) {
             if (library[index].category != category) continue;
             QAction* item =
                 submenu->addAction(menuText(QString::fromStdString(library[index].name)));
             connect(item, &QAction::triggered, this, [this, index] {
               const std::string key(rawValue(model_.tool()));
               model_.updateBrushes([&](LumatelModel::Brushes& entries) {
                 entries.insert_or_assign(key, BrushLibrary::builtIn()[index]);
               });
             });
           }
         }
       }});
  presets->setObjectName("brushPresets");
  // The menu button stands centred in a box of its own width.
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(presets, 0, Qt::AlignCenter);
  box->setFixedWidth(Kit::pixels(140, buildScale()));
  presets->setMaximumWidth(box->maximumWidth());
  bindShown<PopupMenuButton>(
      presets, [this](PopupMenuButton* menu) { menu->setTitle(presetTitle(model_)); });

  std::vector<QWidget*> items = {
      box,
      num(QStringLiteral("Size"), brushBinding(&BrushSettings::size), {1, 500}, 110, "%.0f",
          QStringLiteral("px")),
      num(QStringLiteral("Opacity"), percent(brushBinding(&BrushSettings::opacity)), {1, 100}, 80,
          "%.0f", QStringLiteral("%")),
      num(QStringLiteral("Hardness"), percent(brushBinding(&BrushSettings::hardness)), {0, 100}, 80,
          "%.0f", QStringLiteral("%"))};
  if (model_.tool() == Tool::smudge) {
    items.push_back(num(QStringLiteral("Strength"), percent(brushBinding(&BrushSettings::strength)),
                        {0, 100}, 80, "%.0f", QStringLiteral("%")));
  }
  return items;
}

}  // namespace lumatel
