/*
 * Drives the layers panel through its own widgets and checks what reaches the model: history
 * steps, layer values, open sheets and the list of rows. Most tests follow one path: change the
 * model, sync the panel, operate a control, then compare the step count and the name of the last
 * step with those expected. The sync matters, because the panel shows and edits the state it last
 * caught up with. The later tests use a small nested document to check row order, and compare row
 * pointers to prove that widgets are reused.
 */
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app/kit/MiniRound.h"
#include "app/panels/tests/PanelTestSupport.h"

namespace lumatel {
namespace {

using paneltest::PanelFixture;

TEST(LayersPanelTest, HeaderControlsFollowTheActiveKind) {
  // The three flags are the expected visibility of the blend menu, the slider row and the fill
  // group. A group keeps its sliders but has neither a blend menu nor a fill slider, and an
  // adjustment loses just the fill slider.
  struct Case {
    const char* active;  // "" for none; "-" for no picture at all
    bool menu, sliders, fill;
  };
  const Case cases[] = {
      {"Photo", true, true, true},   {"Title", true, true, true}, {"Levels", true, true, false},
      {"Group", false, true, false}, {"", false, false, false},   {"-", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    // "-" is not a layer name, so the fixture is built without an active layer and the current
    // picture is then taken away. Comparing with a std::string compares the characters, not the
    // pointers.
    PanelFixture f(c.active == std::string("-") ? "" : c.active);
    if (c.active == std::string("-")) f.model.setCurrentID(std::nullopt);
    // isVisible is true only when the ancestors are shown too, so without this the cases that
    // expect a visible control would fail.
    f.show();
    f.sync();
    EXPECT_EQ(f.panel->blendButton()->isVisible(), c.menu);
    EXPECT_EQ(f.panel->sliderRow()->isVisible(), c.sliders);
    EXPECT_EQ(f.panel->fillGroup()->isVisible(), c.fill);
    // Every toolbar item is there and enabled, with or without a picture.
    for (const MiniRound* button : f.panel->toolbarButtons()) EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(f.panel->maskMenu()->isEnabled());
  }
}

TEST(LayersPanelTest, HeaderShowsModeAndRoundedReadouts) {
  PanelFixture f("Photo");
  f.model.setLayer(f.ids.at("Photo"), "Set", [](LumatelLayer& layer) {
    layer.fillOpacity = 0.5;
    layer.blendMode = BlendMode::multiply;
  });
  f.sync();
  EXPECT_EQ(f.panel->blendButton()->text(), "Multiply");
  EXPECT_EQ(f.panel->opacityReadout(), "100%");
  EXPECT_EQ(f.panel->fillReadout(), "50%");

  for (const auto& [opacity, text] :
       {std::pair{0.505, "51%"}, std::pair{0.004, "0%"}, std::pair{0.125, "13%"}}) {
    // The init capture makes a plain variable of the structured binding, which C++17 does not let
    // a lambda capture directly.
    f.model.setLayer(f.ids.at("Photo"), "Set",
                     [opacity = opacity](LumatelLayer& layer) { layer.opacity = opacity; });
    f.sync();
    EXPECT_EQ(f.panel->opacityReadout(), text);
  }
}

TEST(LayersPanelTest, EveryBlendChoiceIsAStepOfItsOwn) {
  PanelFixture f("Photo");
  f.sync();
  const std::size_t before = f.steps();
  QMenu* menu = f.panel->blendButton()->menu();
  // An assertion, not an expectation, because the next line indexes the list and must not run on a
  // shorter one.
  ASSERT_EQ(menu->actions().size(), 19);
  EXPECT_EQ(menu->actions()[14]->text(), "Linear Burn");
  paneltest::item(*menu, "Normal")->trigger();  // the mode it already has
  paneltest::item(*menu, "Normal")->trigger();
  paneltest::item(*menu, "Screen")->trigger();
  // Two choices of Normal and one of Screen make three steps: a choice that changes nothing still
  // counts, and repeated choices are not merged.
  EXPECT_EQ(f.steps(), before + 3);
  EXPECT_EQ(f.lastStep(), "Blend Mode");
  EXPECT_EQ(f.layer("Photo").blendMode, BlendMode::screen);
}

TEST(LayersPanelTest, AnOpacityDragIsOneStepAndFillAfterItAnother) {
  PanelFixture f("Photo");
  f.show();
  f.sync();
  const std::size_t before = f.steps();
  // The slider works in percent and the layer stores a fraction, so the last position, 40, must
  // arrive as 0.4. The positions before it must leave no steps of their own.
  paneltest::drag(*f.panel->opacitySlider(), {90, 75, 60, 40});
  f.sync();
  EXPECT_EQ(f.steps(), before + 1);
  EXPECT_EQ(f.lastStep(), "Opacity");
  EXPECT_DOUBLE_EQ(f.layer("Photo").opacity, 0.4);
  EXPECT_EQ(f.panel->opacityReadout(), "40%");

  // Fill follows opacity with no sync between the checks, and must still start a second step
  // rather than join the first.
  paneltest::drag(*f.panel->fillSlider(), {70});
  EXPECT_EQ(f.steps(), before + 2);
  EXPECT_EQ(f.lastStep(), "Fill Opacity");
  EXPECT_DOUBLE_EQ(f.layer("Photo").fillOpacity, 0.7);
}

TEST(LayersPanelTest, SlidersWriteTheLayerActiveAtTheLastSync) {
  PanelFixture f("Photo");
  f.sync();
  // Another layer becomes active, and the panel has not caught up yet.
  f.document->setActiveID(f.ids.at("Title"));
  // The drag comes before any new sync, so the panel still holds Photo as its target. The value
  // must go there, and Title must keep its opacity of 1.
  paneltest::drag(*f.panel->opacitySlider(), {30});
  EXPECT_DOUBLE_EQ(f.layer("Photo").opacity, 0.3);
  EXPECT_DOUBLE_EQ(f.layer("Title").opacity, 1);
}

TEST(LayersPanelTest, ToolbarRunsItsCommands) {
  struct Case {
    const char* control;  // a button's tooltip, or "menu/item"
    const char* step;     // the new step, or "" for none
  };
  const Case cases[] = {
      {"New layer", "New Layer"},
      {"Group the layer", "New Group"},
      {"Layer effects (shadow, stroke, glow, color)", ""},
      {"Move up", "Move Layer Up"},
      {"Move down", "Move Layer Down"},
      {"Duplicate", "Duplicate Layer"},
      {"Delete layer", "Delete Layer"},
      {"adjustment/Curves", "New Curves"},
      {"fill/Radial Gradient", "New Fill Layer"},
      {"mask/Hide All", "Add Layer Mask"},
      {"mask/Invert Mask", ""},  // the active layer has no mask
      {"mask/Mask On / Off", "Mask On / Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // A new fixture for each case keeps the commands independent: a deleted or moved layer cannot
    // affect the next one.
    PanelFixture f("Photo");
    f.sync();
    const std::size_t before = f.steps();
    const std::string control = c.control;
    // The split is at the first slash, so "mask/Mask On / Off" gives the menu "mask" and the item
    // "Mask On / Off" with its own slash intact. Button tooltips used as controls must therefore
    // contain no slash.
    if (const auto slash = control.find('/'); slash != std::string::npos) {
      const std::string menu = control.substr(0, slash);
      QToolButton* button = menu == "adjustment" ? f.panel->adjustmentMenu()
                            : menu == "fill"     ? f.panel->fillMenu()
                                                 : f.panel->maskMenu();
      QAction* action =
          paneltest::item(*button->menu(), QString::fromStdString(control.substr(slash + 1)));
      ASSERT_NE(action, nullptr);
      action->trigger();
    } else {
      MiniRound* found = nullptr;
      for (MiniRound* button : f.panel->toolbarButtons()) {
        if (button->toolTip().toStdString() == control) found = button;
      }
      ASSERT_NE(found, nullptr);
      paneltest::click(*found);
    }
    // An empty expected step means the history must not grow, as when the effects button opens its
    // sheet or there is no mask to invert.
    if (*c.step == 0) {
      EXPECT_EQ(f.steps(), before);
    } else {
      EXPECT_EQ(f.steps(), before + 1);
      EXPECT_EQ(f.lastStep(), c.step);
    }
  }
}

TEST(LayersPanelTest, ToolbarLooksAndMenus) {
  PanelFixture f;
  std::vector<std::string> tips;
  for (const MiniRound* button : f.panel->toolbarButtons()) {
    tips.push_back(button->toolTip().toStdString());
  }
  // The order is part of the check, since other tests reach the effects button by index 2 and the
  // delete button as the last one.
  EXPECT_EQ(tips, (std::vector<std::string>{"New layer", "Group the layer",
                                            "Layer effects (shadow, stroke, glow, color)",
                                            "Move up", "Move down", "Duplicate", "Delete layer"}));
  EXPECT_EQ(f.panel->toolbarButtons().back()->symbolColor(), QColor(255, 59, 48));
  EXPECT_EQ(f.panel->toolbarButtons().front()->symbolColor(), Look::current().text.color());
  EXPECT_EQ(f.panel->adjustmentMenu()->toolTip(), "New adjustment layer");
  EXPECT_EQ(paneltest::itemTexts(*f.panel->adjustmentMenu()->menu()).size(), 13u);
  EXPECT_EQ(
      paneltest::itemTexts(*f.panel->fillMenu()->menu()),
      (std::vector<std::string>{"Solid Color", "Linear Gradient", "Radial Gradient", "Pattern"}));
  EXPECT_EQ(paneltest::itemTexts(*f.panel->maskMenu()->menu()),
            (std::vector<std::string>{"Reveal All", "Hide All", "Reveal Selection",
                                      "Hide Selection", "---", "Invert Mask", "Mask On / Off",
                                      "Apply Mask", "Delete Mask"}));
}

TEST(LayersPanelTest, EffectsOpenWithoutAPictureAndDeleteNeedsAnActiveLayer) {
  PanelFixture f("");
  f.sync();
  const std::size_t before = f.steps();
  // There is a picture but no active layer, so the click on delete must leave the history as it
  // was.
  paneltest::click(*f.panel->toolbarButtons().back());
  EXPECT_EQ(f.steps(), before);

  f.model.setCurrentID(std::nullopt);
  f.sync();
  EXPECT_TRUE(f.panel->rows().empty());
  // With no picture the list is empty, yet the effects button still answers and sets the model's
  // sheet.
  paneltest::click(*f.panel->toolbarButtons()[2]);
  ASSERT_TRUE(f.model.sheet().has_value());
  EXPECT_EQ(f.model.sheet()->kind, Sheet::Kind::layerEffects);
}

// Background, A and a group G holding B and C, bottom to top.
struct NestedFixture : ModelFixture {
  std::shared_ptr<LumatelDocument> document;
  // Members are destroyed in reverse order and before the base class, so the panel goes before the
  // document and before the model it was built on.
  std::unique_ptr<LayersPanel> panel;
  Uuid g;

  NestedFixture() {
    const TileGrid grid(64, 48);
    std::vector<LumatelLayer> layers;
    layers.push_back(LumatelLayer::pixelLayer("Background", grid));
    layers.push_back(LumatelLayer::pixelLayer("A", grid));
    LumatelLayer group(Uuid::random(), "G", LumatelLayerKind::group);
    group.children = {LumatelLayer::pixelLayer("B", grid), LumatelLayer::pixelLayer("C", grid)};
    // The id is copied before the group is moved into the list. The active layer's id below is
    // likewise read before the list is moved, since the order in which call arguments are
    // evaluated is not fixed.
    g = group.id;
    layers.push_back(std::move(group));
    const Uuid a = layers[1].id;
    document = std::make_shared<LumatelDocument>(64, 48, 72, std::move(layers), a);
    document->setClock(clock.clock());
    document->resetHistory();
    auto session = std::make_shared<DocSession>(document, "Nested", std::nullopt);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    // The session has to be in the model's list before its id is made current, and the panel is
    // built last, on a model that already has its picture.
    model.setCurrentID(session->id());
    panel = std::make_unique<LayersPanel>(model);
  }

  // Catches the panel up, then writes its rows from top to bottom as one line: the name, "+" and
  // the depth when nested, and "*" when selected. "C+1" is C one level deep, and "A*" is the
  // selected A.
  std::string listed() {
    testing::settle();
    panel->syncNow();
    std::string out;
    for (const LayerRowView* row : panel->rows()) {
      if (!out.empty()) out += ' ';
      out += document->layer(row->layerID())->name;
      if (row->depth() > 0) {
        out += '+';
        out += std::to_string(row->depth());
      }
      if (row->isSelected()) out += "*";
    }
    return out;
  }
};

TEST(LayersPanelTest, NestedGroupExpandedAndCollapsed) {
  NestedFixture f;
  EXPECT_EQ(f.listed(), "G C+1 B+1 A* Background");
  const std::size_t steps = f.document->history().size();
  const std::int64_t changes = f.document->changeCount();
  // G is the topmost layer, so its row is the first. The rows are fetched again for the second
  // click because listed() has synced the panel in between.
  paneltest::click(*f.panel->rows().front()->chevron());
  EXPECT_EQ(f.listed(), "G A* Background");
  paneltest::click(*f.panel->rows().front()->chevron());
  EXPECT_EQ(f.listed(), "G C+1 B+1 A* Background");
  EXPECT_EQ(f.document->history().size(), steps);
  EXPECT_EQ(f.document->changeCount(), changes);
  f.model.select(f.g);
  EXPECT_EQ(f.listed(), "G* C+1 B+1 A Background");
}

TEST(LayersPanelTest, RowsAreKeptAcrossChanges) {
  PanelFixture f("Photo");
  for (int i = 0; i < 20; ++i) f.model.addLayer();
  f.model.select(f.ids.at("Photo"));
  f.show();
  f.sync();
  // A copy of the row pointers, so later comparisons show whether the same widgets are still in
  // use, not just equal contents.
  const std::vector<LayerRowView*> before = f.panel->rows();
  // The fixture's seven layers, counting the two inside the group, and the twenty added here.
  ASSERT_EQ(before.size(), 27u);
  QScrollBar* bar = f.panel->list()->verticalScrollBar();
  // Without a scroll range the bar would stay at 0, and the later checks that the position is kept
  // would prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum() / 2);
  const int scrolled = bar->value();
  const int rebuilds = f.panel->rebuildCount();

  f.model.setLayer(f.ids.at("Photo"), "Opacity", [](LumatelLayer& layer) { layer.opacity = 0.3; });
  f.sync();
  EXPECT_EQ(f.panel->rows(), before);
  // An opacity change alters a row's text but not the list's structure, so the row is updated in
  // place and nothing is rebuilt.
  EXPECT_EQ(f.panel->rebuildCount(), rebuilds);
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_EQ(f.row("Photo")->texts()->description(), "Pixels \u00B7 30%");

  // A new layer: one new row, the others kept, and the list where it was.
  const int made = f.panel->rowsMade();
  f.model.addLayer();
  f.sync();
  EXPECT_EQ(f.panel->rowsMade(), made + 1);
  EXPECT_EQ(f.panel->rows().size(), 28u);
  EXPECT_EQ(bar->value(), scrolled);
  for (LayerRowView* row : before) {
    EXPECT_NE(std::find(f.panel->rows().begin(), f.panel->rows().end(), row),
              f.panel->rows().end());
  }

  // Moving a layer moves its row object; deleting one drops only its row.
  LayerRowView* photo = f.row("Photo");
  f.model.moveLayer(true);
  f.sync();
  EXPECT_EQ(f.row("Photo"), photo);
  // Still one more than before the new layer: the move must reuse the row, not make another.
  EXPECT_EQ(f.panel->rowsMade(), made + 1);
  f.model.deleteLayer(f.ids.at("Photo"));
  f.sync();
  EXPECT_EQ(f.row("Photo"), nullptr);
  // 28 rows less the deleted one. The count of rows made stays the same, so the remaining rows
  // were not created again.
  EXPECT_EQ(f.panel->rows().size(), 27u);
  EXPECT_EQ(f.panel->rowsMade(), made + 1);
}

}  // namespace
}  // namespace lumatel
