/*
 * Drives the image size and canvas size sheets through a real host and model. Values go in through
 * the number fields, the anchor cells and the OK button or the host's own actions; results are
 * read back from the view, from the model's open sheet and from the document's history. The tests
 * that check closing set the model's sheet before they open the host, because that sheet becoming
 * empty is what they assert. Table rows that resize or type get a fresh fixture each, so no size
 * or history step carries over to the next row.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <limits>

#include "app/kit/ChromeButton.h"
#include "app/model/tests/ModelTestSupport.h"
#include "app/panels/SizeSheet.h"
#include "app/panels/tests/PanelTestSupport.h"
#include "app/panels/tests/SheetTestSupport.h"

namespace lumatel {
namespace {

using sheettest::Opened;
using sheettest::type;

const Sheet kImageSize = Sheet::of(Sheet::Kind::imageSize);
const Sheet kCanvasSize = Sheet::of(Sheet::Kind::canvasSize);

// Step names in history order, so the last one belongs to the newest step.
std::vector<std::string> stepNames(const LumatelDocument& document) {
  std::vector<std::string> names;
  for (const auto& step : document.history()) names.push_back(step.name);
  return names;
}

TEST(SizeSheetTest, OpensWithThePicturesSizeSeededPastTheProportionRule) {
  ModelFixture f;
  {
    // Without a picture the sides stay 0.
    Opened<SizeSheet> sheet(f.model, kImageSize, true);
    ASSERT_NE(sheet.view, nullptr);
    EXPECT_EQ(sheet.view->width(), 0);
    EXPECT_EQ(sheet.view->height(), 0);
  }
  // The sheet opened without a picture is out of scope by now, so the ones below are built anew
  // with a picture present.
  f.openSession("Photo", 3000, 2000);
  for (const Sheet& which : {kImageSize, kCanvasSize}) {
    SCOPED_TRACE(which.id());
    Opened<SizeSheet> sheet(f.model, which, true);
    // Both sides must match exactly: had seeding one side recomputed the other, one of these would
    // differ from the picture.
    EXPECT_EQ(sheet.view->width(), 3000);
    EXPECT_EQ(sheet.view->height(), 2000);
    // Compared through the number locale, because digit grouping differs between locales and a
    // fixed "3000" could fail.
    EXPECT_EQ(sheet.view->widthField()->field()->text(), numberLocale().toString(3000));
    EXPECT_EQ(sheet.view->heightField()->field()->text(), numberLocale().toString(2000));
    // The proportions box exists in image size and the anchor grid in canvas size; the other sheet
    // returns null, hence the guard before the box is read.
    EXPECT_EQ(sheet.view->keepBox() != nullptr, which == kImageSize);
    if (sheet.view->keepBox()) {
      EXPECT_TRUE(sheet.view->keepBox()->isChecked());
    }
    EXPECT_EQ(sheet.view->anchorCell(4) != nullptr, which == kCanvasSize);
  }
}

TEST(SizeSheetTest, TheOtherSideFollowsTheTypedOneOnlyInImageSizeWithProportionsKept) {
  struct Case {
    const char* name;
    int width, height;
    bool canvas, keep, typeWidth;
    const char* typed;
    double expectW, expectH;
  };
  // The following side is the typed one times the picture's ratio, rounded to a whole number: 1001
  // × 2000 / 3000 = 667.33 gives 667, and 2 × 3 / 4 = 1.5 gives 2. The typed side keeps its
  // fraction, so 1500.9 stays while the height, 1000.6, becomes 1001.
  const Case cases[] = {
      {"half the width", 3000, 2000, false, true, true, "1500", 1500, 1000},
      {"667.33 rounds down", 3000, 2000, false, true, true, "1001", 1001, 667},
      {"1.5 rounds away from zero", 4, 3, false, true, true, "2", 2, 2},
      {"the height drives the width", 4, 3, false, true, false, "1", 1, 1},
      {"the edited side stays as typed", 3000, 2000, false, true, true, "1500.9", 1500.9, 1001},
      {"proportions off", 3000, 2000, false, false, true, "1500", 1500, 2000},
      {"canvas size never follows", 3000, 2000, true, true, true, "1500", 1500, 2000},
      {"canvas size, the height", 3000, 2000, true, true, false, "10", 3000, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    f.openSession("Photo", c.width, c.height);
    Opened<SizeSheet> sheet(f.model, c.canvas ? kCanvasSize : kImageSize, true);
    // The box starts checked, so one click clears it. Canvas rows must keep this flag true, since
    // that sheet has no box to click.
    if (!c.keep) sheet.view->keepBox()->click();
    QString typed = c.typed;
    // The table writes fractions with a point; the field gets the locale's own decimal sign.
    typed.replace('.', numberLocale().decimalPoint());
    type(c.typeWidth ? *sheet.view->widthField() : *sheet.view->heightField(), typed);
    EXPECT_DOUBLE_EQ(sheet.view->width(), c.expectW);
    EXPECT_DOUBLE_EQ(sheet.view->height(), c.expectH);
  }
}

TEST(SizeSheetTest, OkClosesThenResizesTheTruncatedSidesOrRefusesOutOfRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    bool canvas;
    double w, h;
    int expectW, expectH;  // 0: unchanged, no step
  };
  // Fractions are cut, not rounded: 8.9 by 6.2 becomes 8 by 6. The limit is inclusive, 30000
  // passing and 30001 not, and one bad side is enough to refuse both.
  const Case cases[] = {
      {"image, fractions dropped", false, 8.9, 6.2, 8, 6},
      {"canvas, fractions dropped", true, 10.99, 3, 10, 3},
      {"zero", false, 0, 3, 0, 0},
      {"one too many", true, 30001, 3, 0, 0},
      {"the largest side", true, 30000, 3, 30000, 3},
      {"negative", false, -5, 3, 0, 0},
      {"not a number", false, std::nan(""), 3, 0, 0},
      {"infinite", true, inf, 3, 0, 0},
      {"minus infinity", true, 4, -inf, 0, 0},
      {"beyond any integer", false, 1e300, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    const DocSessionPtr session = f.openSession("Photo", 4, 3);
    const Sheet which = c.canvas ? kCanvasSize : kImageSize;
    f.model.setSheet(which);
    Opened<SizeSheet> sheet(f.model, which, true);
    if (!c.canvas) sheet.view->keepBox()->click();  // both sides as typed
    // Seventeen significant digits carry a double through text without loss, so the field receives
    // the table's exact value.
    sheet.view->widthField()->field()->setText(numberLocale().toString(c.w, 'g', 17));
    sheet.view->widthField()->commit();
    sheet.view->heightField()->field()->setText(numberLocale().toString(c.h, 'g', 17));
    sheet.view->heightField()->commit();
    // Counted after typing and just before the click, so the comparison covers what OK itself
    // adds.
    const std::size_t steps = session->doc()->history().size();
    paneltest::click(*sheet.view->okButton());
    // Holds for refused sizes too: the sheet closes either way.
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    const auto& document = *f.model.doc();
    if (c.expectW == 0) {
      EXPECT_EQ(document.width(), 4);
      EXPECT_EQ(document.height(), 3);
      EXPECT_EQ(document.history().size(), steps);
    } else {
      EXPECT_EQ(document.width(), c.expectW);
      EXPECT_EQ(document.height(), c.expectH);
      EXPECT_EQ(stepNames(document).back(), c.canvas ? "Canvas Size" : "Image Size");
    }
  }
}

TEST(SizeSheetTest, TheAnchorGridShowsOneFilledCellAndGivesItsFractions) {
  struct Case {
    int cell;
    double ax, ay;
  };
  // Cells run row by row from the top left. The column and the row, each halved, give the
  // fractions: cell 7 is column 1, row 2, hence 0.5 and 1.
  const Case cases[] = {{0, 0, 0}, {2, 1, 0}, {4, 0.5, 0.5}, {6, 0, 1}, {7, 0.5, 1}, {8, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(SizeSheet::anchorFractions(c.cell), std::make_pair(c.ax, c.ay)) << c.cell;
  }
  ModelFixture f;
  f.openSession("Photo", 4, 3);
  Opened<SizeSheet> sheet(f.model, kCanvasSize, true);
  // Collects all the filled cells rather than the first, so a cell left filled after a change
  // fails the comparison.
  auto filled = [&] {
    std::vector<int> cells;
    for (int i = 0; i < 9; ++i) {
      if (sheet.view->anchorCell(i)->symbol() == "circle.fill") cells.push_back(i);
    }
    return cells;
  };
  EXPECT_EQ(sheet.view->anchor(), 4);
  EXPECT_EQ(filled(), std::vector<int>{4});
  // The repeated 7 shows that clicking the chosen cell again leaves it chosen.
  for (int cell : {0, 8, 7, 7}) {
    paneltest::click(*sheet.view->anchorCell(cell));
    EXPECT_EQ(sheet.view->anchor(), cell);
    EXPECT_EQ(filled(), std::vector<int>{cell});
  }
}

TEST(SizeSheetTest, TheTopLeftAnchorKeepsThePictureAtTheOrigin) {
  ModelFixture f;
  const DocSessionPtr session = f.openSession("Photo", 4, 3);
  const Uuid layer = session->doc()->layers().front().id;
  // Marks the picture's own corner in red, so its place after the resize can be found.
  session->doc()->update(layer, true, [](LumatelLayer& l) {
    l.pixels->setPixel(0, 0, RGBA8{255, 0, 0, 255});
  });
  f.model.setSheet(kCanvasSize);
  Opened<SizeSheet> sheet(f.model, kCanvasSize, true);
  paneltest::click(*sheet.view->anchorCell(0));
  // Growing 4 by 3 to 8 by 6 adds 4 columns; at a centre fraction of 0.5, 2 of them would go on
  // the left and the red pixel would leave the origin.
  type(*sheet.view->widthField(), "8");
  type(*sheet.view->heightField(), "6");
  sheet.enter();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  const auto document = f.model.doc();
  ASSERT_EQ(document->width(), 8);
  const RGBA8 corner = document->layer(layer)->pixels->pixel(0, 0);
  EXPECT_EQ(corner, (RGBA8{255, 0, 0, 255}));
}

TEST(SizeSheetTest, EscapeClosesAndChangesNothing) {
  for (const Sheet& which : {kImageSize, kCanvasSize}) {
    ModelFixture f;
    const DocSessionPtr session = f.openSession("Photo", 4, 3);
    f.model.setSheet(which);
    Opened<SizeSheet> sheet(f.model, which, true);
    // Gives the sheet a pending width, so that escape has something to discard.
    type(*sheet.view->widthField(), "8");
    const std::size_t steps = session->doc()->history().size();
    sheet.escape();
    EXPECT_EQ(f.model.sheet(), std::nullopt);
    EXPECT_EQ(f.model.doc()->width(), 4);
    EXPECT_EQ(session->doc()->history().size(), steps);
  }
}

}  // namespace
}  // namespace lumatel
