/*
 * Checks two sheets that act on the current picture: one refines the selection by an amount, the
 * other edits the active layer's effects. They treat the history differently. The refine sheet
 * holds its amount until OK, closes, and then adds a single step, while the effects sheet writes
 * each change as it is made, so Done just closes it. The tests compare the history's size before
 * and after, and read selections and layers back from the document.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>

#include "app/kit/ChromeButton.h"
#include "app/kit/SliderRow.h"
#include "app/model/tests/LayerTreeFixture.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/EffectsSheet.h"
#include "app/panels/RefineSheet.h"
#include "app/panels/SheetTitle.h"
#include "app/panels/tests/PanelTestSupport.h"
#include "app/panels/tests/SheetTestSupport.h"
#include "engine/tools/SelectionTools.h"

namespace lumatel {
namespace {

using sheettest::moveTo;
using sheettest::Opened;

// One string sets both texts: it is capitalised word by word for the title, so "soft edge" becomes
// "Soft Edge", and picks the label. Each kind starts at 4 px with a range of 1 to 200.
TEST(RefineSheetTest, TheKindGivesTheTitleAndTheLabel) {
  struct Case {
    const char* kind;
    const char* title;
    const char* label;
  };
  const Case cases[] = {
      {"feather", "Selection: Feather", "Feather radius"},
      {"grow", "Selection: Grow", "Pixels"},
      {"shrink", "Selection: Shrink", "Pixels"},
      {"smooth", "Selection: Smooth", "Smoothness"},
      {"border", "Selection: Border", "Pixels"},
      {"soft edge", "Selection: Soft Edge", "Pixels"},
  };
  ModelFixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Opened<RefineSheet> sheet(f.model, Sheet::refine(c.kind));
    ASSERT_NE(sheet.view, nullptr);
    EXPECT_EQ(sheet.view->findChild<SheetTitle*>()->title(), c.title);
    EXPECT_EQ(RefineSheet::labelFor(c.kind), c.label);
    EXPECT_EQ(sheet.view->amountRow()->valueText(), "4 px");
    EXPECT_EQ(sheet.view->amountRow()->slider()->lower(), 1);
    EXPECT_EQ(sheet.view->amountRow()->slider()->upper(), 200);
  }
}

// A rectangle in the middle of the tree's picture.
SelectionPtr middle() {
  // Marks columns 100 to 199 and rows 50 to 149 as fully selected, a square of 100 × 100. The mask
  // is stored row by row, so the pixel at x, y sits at y × w + x, and the tree's picture must be
  // at least 200 × 150 for these writes to stay inside it.
  const int w = LayerTreeFixture::kWidth, h = LayerTreeFixture::kHeight;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
  for (int y = 50; y < 150; ++y) {
    for (int x = 100; x < 200; ++x) mask[static_cast<std::size_t>(y) * w + x] = 255;
  }
  return Selection::fromMask(mask, w, h);
}

TEST(RefineSheetTest, OkClosesTheSheetFirstThenRefinesAsOneStep) {
  LayerTreeFixture f("Photo");
  f.document->setSelection(middle());
  f.model.setSheet(Sheet::refine("grow"));
  Opened<RefineSheet> sheet(f.model, *f.model.sheet());
  moveTo(*sheet.view->amountRow(), 12);
  EXPECT_EQ(sheet.view->amountRow()->valueText(), "12 px");
  const std::size_t steps = f.document->history().size();
  // Empty until the signal arrives. If the sheet never reported closing, the comparison with the
  // step count would fail and not pass by chance.
  std::optional<std::size_t> stepsWhenClosed;
  QObject::connect(&f.model, &LumatelModel::sheetChanged,
                   [&] { stepsWhenClosed = f.model.doc()->history().size(); });
  sheet.enter();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  // At the moment of closing, the history was as long as before, so the refinement came after it.
  EXPECT_EQ(stepsWhenClosed, steps);
  EXPECT_EQ(f.document->history().size(), steps + 1);
  EXPECT_EQ(f.document->history().back().name, "Selection: Grow");
  // The selection the model makes of the amount shown.
  LayerTreeFixture reference("Photo");
  reference.document->setSelection(middle());
  const auto before = SelectionTools::maskArray(*reference.document->selection());
  reference.model.refineSelection("grow", sheet.view->amount());
  const auto grown = SelectionTools::maskArray(*reference.document->selection());
  // Guards the comparison that follows: if growing did nothing, two unchanged masks would match
  // and prove nothing.
  EXPECT_NE(grown, before);
  EXPECT_EQ(SelectionTools::maskArray(*f.document->selection()), grown);
}

TEST(RefineSheetTest, CancelAndEscapeLeaveTheSelectionAndTheHistory) {
  LayerTreeFixture f("Photo");
  // Runs before the step count is taken, so the step it may add belongs to the baseline.
  f.model.selectAll();
  const auto selection = f.document->selection();
  const std::size_t steps = f.document->history().size();
  for (bool escape : {false, true}) {
    f.model.setSheet(Sheet::refine("grow"));
    Opened<RefineSheet> sheet(f.model, *f.model.sheet());
    // Moves the amount away from its default first, so the test covers leaving with a change
    // already made in the sheet.
    moveTo(*sheet.view->amountRow(), 40);
    if (escape) {
      sheet.escape();
    } else {
      paneltest::click(*sheet.view->cancelButton());
    }
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    EXPECT_EQ(f.document->selection(), selection);
    EXPECT_EQ(f.document->history().size(), steps);
  }
}

TEST(EffectsSheetTest, TheEditorShowsForLayersThatCarryEffectsAndTheMessageOtherwise) {
  struct Case {
    const char* active;
    bool editor;
  };
  // The last case has a picture but no active layer, and gets the same message as an adjustment
  // layer or a group.
  for (const Case& c : {Case{"Photo", true}, Case{"Title", true}, Case{"Levels", false},
                        Case{"Group", false}, Case{"", false}}) {
    SCOPED_TRACE(c.active);
    LayerTreeFixture f(c.active);
    Opened<EffectsSheet> sheet(f.model, Sheet::of(Sheet::Kind::layerEffects));
    ASSERT_NE(sheet.view, nullptr);
    EXPECT_EQ(sheet.view->editor() != nullptr, c.editor);
    EXPECT_EQ(sheet.view->message()->isVisibleTo(sheet.view), !c.editor);
    EXPECT_EQ(sheet.view->message()->text(),
              "Choose a pixel, text, shape or fill layer to add effects.");
    // Done is the sheet's one chrome button, with or without the editor: changes apply at once, so
    // there is no Cancel.
    EXPECT_EQ(sheet.view->findChildren<ChromeButton*>().size(), 1);
    EXPECT_EQ(sheet.view->doneButton()->text(), "Done");
  }
  // With no picture open at all the sheet still builds and shows the message.
  ModelFixture empty;
  Opened<EffectsSheet> sheet(empty.model, Sheet::of(Sheet::Kind::layerEffects));
  EXPECT_EQ(sheet.view->editor(), nullptr);
  EXPECT_TRUE(sheet.view->message()->isVisibleTo(sheet.view));
}

TEST(EffectsSheetTest, AChangeIsOneStepThatStaysAfterDoneAndTheSheetFollowsTheActiveLayer) {
  LayerTreeFixture f("Title");
  f.model.setSheet(Sheet::of(Sheet::Kind::layerEffects));
  Opened<EffectsSheet> sheet(f.model, *f.model.sheet(), true);
  EXPECT_EQ(sheet.view->width(), 400);
  EXPECT_EQ(sheet.view->scrollArea()->height(), 380);
  auto* shadow = sheet.view->editor()->findChild<QCheckBox*>("shadowOn");
  ASSERT_NE(shadow, nullptr);
  // Taken after the sheet has opened, so the difference of one comes from the click alone.
  const std::size_t steps = f.document->history().size();
  shadow->click();
  EXPECT_EQ(f.document->history().size(), steps + 1);
  EXPECT_EQ(f.document->history().back().name, "Layer Effects");
  sheet.enter();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  // The shadow is still on after Done, read from the document and not from the check box.
  EXPECT_TRUE(f.document->layer(f.ids.at("Title"))->effects.shadowOn);
  // Another active layer: the editor goes with it, and a group shows the message.
  f.model.select(f.ids.at("Group"));
  // The holder keeps the view alive after the sheet has closed, so its syncing can be tested
  // directly. Going from Title to a group removes the editor, and going on to Photo makes one
  // again.
  sheet.view->syncNow();
  EXPECT_EQ(sheet.view->editor(), nullptr);
  f.model.select(f.ids.at("Photo"));
  sheet.view->syncNow();
  EXPECT_NE(sheet.view->editor(), nullptr);
  // A dismissal closes as Done does.
  f.model.setSheet(Sheet::of(Sheet::Kind::layerEffects));
  sheet.escape();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
}

}  // namespace
}  // namespace lumatel
