/*
 * Clicks the tool buttons in an opened main window and checks the model's tool, the status line
 * and which buttons are lit. The link is tested both ways: a click must reach the model, and a
 * tool set on the model must move the highlight once settle() has run. The layout is checked
 * through grid places and through button frames measured in the palette's coordinates. Each test
 * opens the window before it asks for the palette, which is looked up in the window's view on
 * every call.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "app/kit/RoundToolButton.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/window/ToolPalette.h"
#include "app/window/tests/WindowTestSupport.h"
#include "platform/symbols/Symbols.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using lumatel::testing::settle;
using windowtest::frameIn;
using windowtest::WindowTest;

class ToolPaletteTest : public WindowTest {
 protected:
  // The cast is dereferenced without a check, so the window must already be open and its view must
  // hold a ToolPalette.
  ToolPalette& palette() { return *qobject_cast<ToolPalette*>(view().toolPalette()); }
  void click(Tool tool) {
    RoundToolButton* button = palette().button(tool);
    // A failed assertion leaves only this helper, and the calling test goes on to its own checks.
    ASSERT_NE(button, nullptr);
    clickAt(*button, button->rect().center());
    settle();
  }
  std::vector<Tool> selected() {
    std::vector<Tool> lit;
    // Goes through every tool instead of stopping at the first lit one, so two lit buttons give a
    // list of two and an unlit palette an empty one.
    for (Tool tool : allCases<Tool>()) {
      if (palette().button(tool)->isSelected()) lit.push_back(tool);
    }
    return lit;
  }
};

TEST_F(ToolPaletteTest, EveryToolHasItsSectionCellTooltipAndLightsAlone) {
  struct Case {
    Tool tool;
    int section, row, column;
    const char* label;  // the tooltip up to its tip
  };
  // Cells fill row by row, two to a row, counting from 0 in each section. Crop is cell 7 of its
  // section: row 7 / 2 = 3, column 7 % 2 = 1.
  const Case cases[] = {
      {Tool::move, 0, 0, 0, "Move (V)"},
      {Tool::marquee, 0, 0, 1, "Rectangle Select (M)"},
      {Tool::ellipse, 0, 1, 0, "Ellipse Select (E)"},
      {Tool::lasso, 0, 1, 1, "Lasso (L)"},
      {Tool::polygonLasso, 0, 2, 0, "Polygon Lasso (P)"},
      {Tool::magicWand, 0, 2, 1, "Magic Wand (W)"},
      {Tool::quickSelect, 0, 3, 0, "Quick Select (Q)"},
      {Tool::crop, 0, 3, 1, "Crop (C)"},
      {Tool::brush, 1, 0, 0, "Brush (B)"},
      {Tool::eraser, 1, 0, 1, "Eraser (X)"},
      {Tool::smudge, 1, 1, 0, "Smudge (U)"},
      {Tool::gradient, 1, 1, 1, "Gradient (G)"},
      {Tool::bucket, 1, 2, 0, "Paint Bucket (D)"},
      {Tool::clone, 2, 0, 0, "Clone Stamp (S)"},
      {Tool::heal, 2, 0, 1, "Healing Brush (J)"},
      {Tool::spotHeal, 2, 1, 0, "Spot Healing (K)"},
      {Tool::redEye, 2, 1, 1, "Red Eye (R)"},
      {Tool::dodge, 3, 0, 0, "Dodge (lighten) (O)"},
      {Tool::burn, 3, 0, 1, "Burn (darken) (N)"},
      {Tool::sponge, 3, 1, 0, "Sponge (Y)"},
      {Tool::blur, 3, 1, 1, "Blur Brush (F)"},
      {Tool::sharpen, 3, 2, 0, "Sharpen Brush (A)"},
      {Tool::text, 4, 0, 0, "Text (T)"},
      {Tool::shape, 4, 0, 1, "Shape (H)"},
      {Tool::eyedropper, 4, 1, 0, "Eyedropper (I)"},
      {Tool::hand, 4, 1, 1, "Hand (Space)"},
      {Tool::zoom, 4, 2, 0, "Zoom (Z)"},
  };
  // A tool added to the enum without a row here fails at once.
  ASSERT_EQ(std::size(cases), allCases<Tool>().size());
  open();
  EXPECT_EQ(selected(), std::vector<Tool>{Tool::move}) << "the first start's tool";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.tool)));
    EXPECT_EQ(palette().placeOf(c.tool), (ToolPalette::Place{c.section, c.row, c.column}));
    RoundToolButton* button = palette().button(c.tool);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Symbols::has(toolSymbol(c.tool))) << "drawn, not the placeholder";
    // The tooltip is the label, a spaced dash and the tool's tip. The tip is passed with its size,
    // so it need not end in a null.
    EXPECT_EQ(button->toolTip(),
              QString::fromUtf8(c.label) + QStringLiteral(" \u2014 ") +
                  QString::fromUtf8(toolTip(c.tool).data(), toolTip(c.tool).size()));
    // In the first row Move is already chosen. A click on the current tool leaves the status
    // alone, as the last test shows, so Move's tip has to be there from the start.
    click(c.tool);
    EXPECT_EQ(model.tool(), c.tool);
    EXPECT_EQ(selected(), std::vector<Tool>{c.tool});
    EXPECT_EQ(model.status(), toolTip(c.tool));
  }
}

TEST_F(ToolPaletteTest, TheSectionsStackWithARuleBetweenEachPairAndScrollWithoutABar) {
  open({1500, 940});
  const std::vector<QWidget*> rules = palette().separators();
  // Five sections have four gaps. The loop reads section i + 1 for each rule, so a wrong count has
  // to stop the test here.
  ASSERT_EQ(rules.size(), 4u);
  // Each rule lies below the last button of the section above it and above the first of the
  // one below.
  const std::vector<std::vector<Tool>>& sections = toolGroups();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(i);
    const QRect rule = frameIn(rules[i], &palette());
    // QRect::bottom() is the last pixel row inside the rectangle, so the strict comparison means
    // that button and rule share no row.
    EXPECT_LT(frameIn(palette().button(sections[i].back()), &palette()).bottom(), rule.top());
    EXPECT_GT(frameIn(palette().button(sections[i + 1].front()), &palette()).top(), rule.bottom());
  }
  // The two cells of a row sit side by side, the right one 34 + 6 points further.
  const QRect move = frameIn(palette().button(Tool::move), &palette());
  const QRect marquee = frameIn(palette().button(Tool::marquee), &palette());
  EXPECT_EQ(move.top(), marquee.top());
  EXPECT_EQ(marquee.left() - move.left(), 40);

  // Too short a window: the column scrolls, with no bar, and keeps its width.
  resizeContent({1000, 640});
  QScrollArea* scroll = palette().scrollArea();
  EXPECT_EQ(palette().width(), 90);
  // A maximum above 0 means the column is taller than its viewport and can scroll, although the
  // bar stays hidden.
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

TEST_F(ToolPaletteTest, TheHighlightFollowsTheToolChosenElsewhereAndAClickOnItChangesNothing) {
  open();
  model.setTool(Tool::eyedropper);  // as the canvas does for the I key
  settle();
  EXPECT_EQ(selected(), std::vector<Tool>{Tool::eyedropper});

  // A text that is no tool's tip: if the click chose the tool again, its tip would replace this.
  model.setStatus("Saved Beach.lumatel");
  // Counted after the tool change has settled, so only the click could raise it.
  const int rebuilds = palette().rebuildCount();
  click(Tool::eyedropper);
  EXPECT_EQ(model.status(), "Saved Beach.lumatel");
  EXPECT_EQ(selected(), std::vector<Tool>{Tool::eyedropper});
  EXPECT_EQ(palette().rebuildCount(), rebuilds) << "a tool change is a value, not a structure";
}

}  // namespace
}  // namespace lumatel
