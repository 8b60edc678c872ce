// The Properties panel: what it shows for each kind of layer, its two switches, and a body
// made again only when the active layer or its kind changes.
#include <QColorDialog>
#include <QLabel>
#include <QScrollArea>

#include "app/kit/ElidedLabel.h"
#include "app/kit/QaAnodizedPill.h"
#include "app/panels/AdjustmentEditor.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/FillEditorPanel.h"
#include "app/panels/PropertiesPanel.h"
#include "app/panels/ShapeEditorPanel.h"
#include "app/panels/TextEditorPanel.h"
#include "app/panels/tests/EditorTestSupport.h"

namespace lumatel {
namespace {

using namespace editortest;

// Puts a shown panel on top of the editor fixture's model and layer tree. The base is built first,
// so the panel gets a live model, and `active` names the layer selected before the panel reads
// anything.
struct PanelFixture : EditorFixture {
  std::unique_ptr<PropertiesPanel> panel;

  explicit PanelFixture(const std::string& active = "Title") : EditorFixture(active) {
    panel = std::make_unique<PropertiesPanel>(model);
    panel->resize(330, 760);
    panel->show();
    testing::settle();
  }
  // The panel goes in the destructor body, while the base fixture's model still exists. Left to
  // member order it would also go before the base, but then nothing would settle between the two.
  ~PanelFixture() {
    panel.reset();
    testing::settle();
  }
  // Brings the panel level with the model at a known moment: pending work settles, the panel reads
  // the model, and whatever that read set off settles too. Tests call it after a change and before
  // they look at widgets.
  void sync() {
    testing::settle();
    panel->syncNow();
    testing::settle();
  }
};

// Names the concrete editor type so that the table can compare plain strings. An editor of a type
// not listed gives "?", which matches no row, so it can't pass for "-", the answer for no editor.
std::string editorKind(const EditorView* editor) {
  if (editor == nullptr) return "-";
  if (dynamic_cast<const TextEditorPanel*>(editor)) return "text";
  if (dynamic_cast<const ShapeEditorPanel*>(editor)) return "shape";
  if (dynamic_cast<const FillEditorPanel*>(editor)) return "fill";
  if (dynamic_cast<const AdjustmentEditor*>(editor)) return "adjustment";
  return "?";
}

TEST(PropertiesPanelTest, ContentFollowsTheLayerKind) {
  struct Case {
    const char* active;  // "" for none, "-" for no picture
    const char* pill;
    const char* editor;
    // Decides two checks: the effects editor and the divider are both there or both absent.
    bool effects;
    const char* hint;
  };
  const Case cases[] = {
      {"Photo", "PIXEL LAYER", "-", true,
       "Pixel layer: paint, retouch and filter it directly. Add a mask (Layers \u25B8 mask "
       "button) to hide parts without erasing."},
      {"Title", "TEXT LAYER", "text", true, nullptr},
      {"Box", "SHAPE LAYER", "shape", true, nullptr},
      {"Paint", "FILL LAYER", "fill", true, nullptr},
      {"Levels", "ADJUSTMENT LAYER", "adjustment", false, nullptr},
      {"Group", "GROUP", "-", false,
       "Group of 3 layers. Opacity, blend mode and a mask apply to the whole group. Adjustment "
       "layers inside a group only change that group."},
      {"Inner", "GROUP", "-", false,
       "Group of 1 layer. Opacity, blend mode and a mask apply to the whole group. Adjustment "
       "layers inside a group only change that group."},
  };
  // Each case gets its own fixture, so no body or selection carries over from the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    PanelFixture f(c.active);
    PropertiesPanel& p = *f.panel;
    EXPECT_EQ(p.emptyText(), nullptr);
    ASSERT_NE(p.nameLabel(), nullptr);
    EXPECT_EQ(p.nameLabel()->text().toStdString(), c.active);
    EXPECT_EQ(p.kindPill()->shownText().toStdString(), c.pill);
    EXPECT_EQ(p.kindPill()->color(), Look::current().accent.color());
    EXPECT_EQ(p.clipSwitch()->text(), "Clip to layer below");
    EXPECT_EQ(p.lockSwitch()->text(), "Locked");
    EXPECT_EQ(editorKind(p.kindEditor()), c.editor);
    EXPECT_EQ(p.effectsEditor() != nullptr, c.effects);
    EXPECT_EQ(p.divider() != nullptr, c.effects);
    // The cast gives both pointers one type, which the initializer list needs. Either can be null,
    // as for a group, and is then skipped; an editor that exists must be bound to the active
    // layer.
    for (const EditorView* editor : {static_cast<EditorView*>(p.effectsEditor()), p.kindEditor()}) {
      if (editor) {
        EXPECT_EQ(editor->layerID(), f.ids.at(c.active));
      }
    }
    // A missing hint and a null expectation both turn into "", so rows without a hint compare
    // equal without reading a null pointer.
    EXPECT_EQ(p.hint() ? p.hint()->text().toStdString() : "", c.hint ? c.hint : "");
  }
  // Two ways to have nothing to show: a picture with no active layer, and a picture closed while
  // the panel was already showing Title. The second needs a sync, because the panel was built with
  // a body.
  for (const char* none : {"", "-"}) {
    PanelFixture f(none == std::string("-") ? "Title" : none);
    if (none == std::string("-")) {
      f.closePicture();
      f.sync();
    }
    ASSERT_NE(f.panel->emptyText(), nullptr);
    EXPECT_EQ(f.panel->emptyText()->text(), "No layer selected.");
    EXPECT_EQ(f.panel->nameLabel(), nullptr);
    EXPECT_TRUE(f.panel->findChildren<QCheckBox*>().isEmpty());
    EXPECT_TRUE(f.panel->findChildren<EditorView*>().isEmpty());
  }
  // Zero takes the plural, as 3 does in the table, while 1 gives "1 layer." The first 18
  // characters end at the full stop.
  EXPECT_EQ(PropertiesPanel::groupHint(0).left(18), "Group of 0 layers.");
}

// The label keeps all 200 letters as its text and shortens just what it draws, ending in the
// ellipsis U+2026. The width check shows that the name doesn't push the scrolled content past the
// panel's 330.
TEST(PropertiesPanelTest, ALongNameStaysOnOneLine) {
  PanelFixture f("Photo");
  const std::string longName(200, 'W');
  f.model.rename(f.ids.at("Photo"), longName);
  f.sync();
  ElidedLabel& name = *f.panel->nameLabel();
  EXPECT_EQ(name.text().toStdString(), longName);
  EXPECT_TRUE(name.shownText().endsWith(QChar(0x2026)));
  EXPECT_LE(f.panel->scrollArea()->widget()->width(), 330);
}

TEST(PropertiesPanelTest, SwitchesFlipOnEveryClickAndNeverFold) {
  PanelFixture f("Photo");
  const std::size_t start = f.steps();
  // This reference is used across several syncs, which works because flipping a switch leaves the
  // body's widgets in place.
  QCheckBox& lock = *f.panel->lockSwitch();
  clickBox(lock);
  f.sync();
  EXPECT_TRUE(f.layer("Photo").isLocked);
  EXPECT_TRUE(lock.isChecked());
  clickBox(lock);
  f.sync();
  EXPECT_FALSE(f.layer("Photo").isLocked);
  EXPECT_EQ(f.steps(), start + 2);
  EXPECT_EQ(f.lastStep(), "Lock");
  // Takes back the second click, the unlocking, so the layer is locked again and start + 1 steps
  // remain.
  f.model.undo();
  f.sync();
  EXPECT_TRUE(f.layer("Photo").isLocked);
  EXPECT_TRUE(lock.isChecked()) << "the switch follows the undo";

  // Two clicks on the clip switch in the same moment are two steps.
  QCheckBox& clip = *f.panel->clipSwitch();
  // No sync comes between the clicks, so the second must flip the value the first one wrote, not
  // one the panel read earlier. On and off again leaves the layer unclipped, and the count goes
  // from start + 1 to start + 3.
  clickBox(clip);
  clickBox(clip);
  f.sync();
  EXPECT_FALSE(f.layer("Photo").isClipping);
  EXPECT_EQ(f.steps(), start + 3);
  EXPECT_EQ(f.document->history()[start + 1].name, "Clipping Mask");
  EXPECT_EQ(f.document->history()[start + 2].name, "Clipping Mask");
  // A locked layer's settings still change through the editors.
  EXPECT_TRUE(f.layer("Photo").isLocked);
  f.panel->effectsEditor()->b(&EffectsSpec::glowOn, false).set(true);
  EXPECT_TRUE(f.layer("Photo").effects.glowOn);
}

// Compares widget addresses and the rebuild count before and after each change. Keeping the
// widgets matters to a user in the middle of an edit, since a new body would drop an open menu or
// a drag.
TEST(PropertiesPanelTest, TheBodyIsMadeAgainOnlyForAnotherLayerOrKind) {
  PanelFixture f("Paint");
  EditorView* editor = f.panel->kindEditor();
  EffectsEditor* effects = f.panel->effectsEditor();
  const int rebuilds = f.panel->rebuildCount();
  auto* kindMenu = control<QComboBox>(*editor, "kind");
  // Values, the fill's own kind, a rename and the switches: the same widgets.
  choose(*kindMenu, "Pattern");
  dragTo(*control<SliderRow>(*effects, "shadowBlur"), 25);
  clickBox(*f.panel->clipSwitch());
  f.model.rename(f.ids.at("Paint"), "Renamed");
  f.sync();
  EXPECT_EQ(f.panel->rebuildCount(), rebuilds);
  EXPECT_EQ(f.panel->kindEditor(), editor);
  EXPECT_EQ(control<QComboBox>(*editor, "kind"), kindMenu);
  EXPECT_EQ(f.panel->nameLabel()->text(), "Renamed");
  EXPECT_TRUE(f.panel->clipSwitch()->isChecked());
  // The scale row shows now that the fill is a pattern, so the same editor rearranged its rows
  // without being replaced.
  EXPECT_TRUE(control<QWidget>(*editor, "scale")->isVisibleTo(editor));

  // Another layer: a new body for it.
  f.model.select(f.ids.at("Box"));
  f.sync();
  EXPECT_EQ(f.panel->rebuildCount(), rebuilds + 1);
  EXPECT_EQ(editorKind(f.panel->kindEditor()), "shape");
  // Two views are the shape editor and the effects editor; a leftover from Paint would raise the
  // count.
  EXPECT_EQ(f.panel->findChildren<EditorView*>().size(), 2u) << "the old body is gone";
  // An undo that brings back the other layer's kind makes its body again.
  f.model.select(f.ids.at("Paint"));
  f.sync();
  EXPECT_EQ(editorKind(f.panel->kindEditor()), "fill");
  // Coming back to Paint counts as another rebuild: its first body was not kept for reuse.
  EXPECT_EQ(f.panel->rebuildCount(), rebuilds + 2);
}

TEST(PropertiesPanelTest, AColourDialogLeftOpenNeverWritesToTheOldLayer) {
  PanelFixture f("Photo");
  auto* well = control<ColorWell>(*f.panel->effectsEditor(), "shadowColor");
  well->click();
  ASSERT_EQ(ColorWell::dialogTarget(), well);
  // Read after the dialog opens and before the selection moves, so any later write from the dialog
  // would show as a difference.
  const RGBA before = f.layer("Photo").effects.shadowColor;
  f.model.select(f.ids.at("Levels"));  // no effects editor there
  f.sync();
  // Changes the colour in the dialog that is still open, after the well that opened it has gone
  // with the effects editor.
  ColorWell::dialog()->setCurrentColor(QColor(10, 200, 30));
  EXPECT_EQ(f.layer("Photo").effects.shadowColor, before);
  EXPECT_EQ(ColorWell::dialogTarget(), nullptr);
  // The dialog is reached through the class and outlives this panel, so it is hidden here and not
  // left open for the next test.
  ColorWell::dialog()->hide();
}

}  // namespace
}  // namespace lumatel
