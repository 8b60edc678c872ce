// Every label, heading and choice of the panels and sheets reads whole: at interface scale 1.0
// and the right column's default width of 330 points, and again at 1.3, where the column is
// as much wider as everything in it.
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/CutText.h"
#include "app/kit/KitScale.h"
#include "app/kit/LumatelPanel.h"
#include "app/model/tests/RecoveryTestSupport.h"
#include "app/panels/AdjustPanel.h"
#include "app/panels/HistoryPanel.h"
#include "app/panels/LayersPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/panels/SheetHost.h"
#include "app/panels/tests/EditorTestSupport.h"
#include "engine/core/FilterCatalog.h"
#include "testsupport/RenderWidget.h"

namespace lumatel {
namespace {

using editortest::EditorFixture;

constexpr double kColumnPoints = 330;
constexpr double kScales[] = {1.0, 1.3};

// A zoom host at `scale` holding what `make` builds at that scale, shown offscreen at `width`
// points (none: its own size) and caught up with the model.
struct Shown {
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

  Shown(double scale, std::optional<double> width, int heightPoints,
        const std::function<QWidget*()>& make) {
    Kit::setHostScale(host.get(), scale);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    {
      const Kit::ScaleScope scope(scale);
      layout->addWidget(make());
    }
    if (width) {
      host->setFixedWidth(Kit::pixels(*width, scale));
      host->resize(host->width(), Kit::pixels(heightPoints, scale));
    } else {
      layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    host->show();
    testing::settle();
    for (ModelView* view : host->findChildren<ModelView*>()) view->syncNow();
    testing::settle();
  }
};

std::string joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

struct PanelCase {
  std::string name;
  std::string active;  // the layer made active first
  std::function<void(EditorFixture&)> prepare;
  std::function<QWidget*(LumatelModel&)> make;
};

// The chosen panel of the column's lower half, in its container as the window has it.
template <class Panel>
std::function<QWidget*(LumatelModel&)> tabPanel() {
  return [](LumatelModel& model) { return new LumatelPanel(new Panel(model), 18, 8); };
}

// A Properties case for each kind of `Kind`, the named layer made of that kind by `make`.
template <class Kind>
void addEveryKind(std::vector<PanelCase>& cases, const std::string& layer,
                  void (*make)(LumatelLayer&, Kind)) {
  for (std::size_t i = 0; i < caseCount<Kind>(); ++i) {
    const auto kind = static_cast<Kind>(i);
    cases.push_back({"Properties of " + layer + " as " + std::string(rawValue(kind)), layer,
                     [kind, layer, make](EditorFixture& f) {
                       f.document->update(f.ids.at(layer), true,
                                          [&](LumatelLayer& edited) { make(edited, kind); });
                     },
                     tabPanel<PropertiesPanel>()});
  }
}

std::vector<PanelCase> panelCases() {
  std::vector<PanelCase> cases{
      {"Layers", "Title", {}, [](LumatelModel& model) { return new LayersPanel(model); }},
      {"Adjust", "Photo", {}, tabPanel<AdjustPanel>()},
      {"History", "Photo", [](EditorFixture& f) { f.model.takeSnapshot(); },
       tabPanel<HistoryPanel>()},
      {"Properties without a layer", "", {}, tabPanel<PropertiesPanel>()},
  };
  for (const char* layer : {"Photo", "Title", "Group", "Bare"}) {
    cases.push_back(
        {std::string("Properties of ") + layer, layer, {}, tabPanel<PropertiesPanel>()});
  }
  addEveryKind<AdjustmentType>(cases, "Levels", [](LumatelLayer& layer, AdjustmentType type) {
    layer.adjustment = AdjustmentSpec(type);
  });
  addEveryKind<ShapeKind>(
      cases, "Box", [](LumatelLayer& layer, ShapeKind kind) { layer.shape = ShapeSpec(kind); });
  addEveryKind<FillKind>(cases, "Paint",
                         [](LumatelLayer& layer, FillKind kind) { layer.fill = FillSpec(kind); });
  return cases;
}

TEST(LegibilityTest, EveryPanelReadsWholeAtTheColumnsDefaultWidth) {
  for (const double scale : kScales) {
    for (const PanelCase& c : panelCases()) {
      SCOPED_TRACE(c.name + " at " + std::to_string(scale));
      EditorFixture f(c.active);
      if (c.prepare) c.prepare(f);
      const Shown shown(scale, kColumnPoints, 900, [&] { return c.make(f.model); });
      const QStringList cut = cutTextsIn(*shown.host);
      EXPECT_TRUE(cut.isEmpty()) << joined(cut);
    }
  }
}

std::vector<Sheet> everySheet() {
  std::vector<Sheet> sheets;
  for (const FilterDef& filter : FilterCatalog::all()) sheets.push_back(Sheet::filter(filter.id));
  for (const char* kind : {"feather", "grow", "shrink", "smooth", "border"}) {
    sheets.push_back(Sheet::refine(kind));
  }
  for (const auto kind : {Sheet::Kind::newDocument, Sheet::Kind::exportPicture,
                          Sheet::Kind::imageSize, Sheet::Kind::canvasSize, Sheet::Kind::smoothSkin,
                          Sheet::Kind::recovery, Sheet::Kind::layerEffects}) {
    sheets.push_back(Sheet::of(kind));
  }
  return sheets;
}

TEST(LegibilityTest, EverySheetReadsWhole) {
  DataHome data;
  RecoveryFolder folder;
  EditorFixture f("Photo");
  // One copy waiting, so the recovery sheet shows a row.
  auto copy = std::make_shared<DocSession>(
      std::make_shared<LumatelDocument>(1600, 1000, 72, OmbrelColor::white), "Left over",
      std::nullopt);
  Recovery::write(*copy, true);
  f.document->setSelection(nullptr);
  for (const double scale : kScales) {
    for (const Sheet& sheet : everySheet()) {
      SCOPED_TRACE(sheet.id() + " at " + std::to_string(scale));
      const Shown shown(scale, std::nullopt, 0, [&] { return new SheetHost(f.model, sheet); });
      const QStringList cut = cutTextsIn(*shown.host);
      EXPECT_TRUE(cut.isEmpty()) << joined(cut);
    }
  }
}

}  // namespace
}  // namespace lumatel
