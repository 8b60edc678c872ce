/*
 * Tests the Adjust panel from its column arithmetic up to the effect of its buttons on the model.
 * The first tests work on layouts and tiles alone, with sizes set by hand and exact pixels
 * expected. The later ones put a panel over a model fixture, click its controls and compare the
 * document's history, the open sheet, the status and the alert. Controls that work in the
 * background are waited for by letting events run until the model is no longer busy.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QThread>
#include <cmath>
#include <limits>

#include "app/kit/Caption.h"
#include "app/kit/ChromeButton.h"
#include "app/model/tests/LivePictureFixture.h"
#include "app/panels/AdaptiveGridLayout.h"
#include "app/panels/AdjustPanel.h"
#include "app/panels/FlowButtons.h"
#include "app/panels/TileButton.h"
#include "app/panels/tests/PanelTestSupport.h"

namespace lumatel {
namespace {

// n columns need n × minimum + (n - 1) × spacing. For tiles that is 2 × 92 + 6 = 190, then 288 and
// 386, so the cases sit on each threshold and just below it. A width too small for even one column
// still gives 1.
TEST(AdaptiveColumnsTest, ColumnsAreTheMostThatFitAtTheirMinimum) {
  struct Case {
    double width, minimum, spacing;
    int columns;
  };
  // NaN compares false with everything, so it would slip through a plain "too small" test; the
  // last case expects one column for it.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // The tiles: 92 points apart by 6.
      {0, 92, 6, 1},
      {91, 92, 6, 1},
      {189.9, 92, 6, 1},
      {190, 92, 6, 2},
      {287, 92, 6, 2},
      {288, 92, 6, 3},
      {385, 92, 6, 3},
      {386, 92, 6, 4},
      // The filter buttons: 104 points apart by 4.
      {211, 104, 4, 1},
      {212, 104, 4, 2},
      {319, 104, 4, 2},
      {320, 104, 4, 3},
      // The same at an interface zoom of 1.5, in device pixels.
      {285, 138, 9, 2},
      {284.9, 138, 9, 1},
      // Widths that are no width.
      {-50, 92, 6, 1},
      {nan, 92, 6, 1},
  };
  for (const Case& c : cases) {
    // Names the failing case, since the cases share a single expectation.
    SCOPED_TRACE(::testing::Message() << c.width << " / " << c.minimum << " + " << c.spacing);
    EXPECT_EQ(adaptiveColumns(c.width, c.minimum, c.spacing), c.columns);
  }
}

// Thirteen tiles make 5 rows in three columns and 4 rows in four. Each height is the rows plus one
// gap fewer than the rows, so 300 wide gives 5 rows and 4 gaps of 6.
TEST(AdaptiveGridLayoutTest, ItemsFillRowsInOrderAndTheHeightFollowsTheWidth) {
  QWidget host;
  auto* grid = new AdaptiveGridLayout(92, 6, 6, true, &host);
  std::vector<TileButton*> tiles;
  for (int i = 0; i < 13; ++i) {
    tiles.push_back(new TileButton("sun.max.fill", QStringLiteral("Tile %1").arg(i)));
    grid->addWidget(tiles.back());
  }
  // These short names stay on one line, so the hint of one tile gives the height of each row.
  const int row = tiles[0]->sizeHint().height();
  EXPECT_EQ(grid->heightForWidth(300), 5 * row + 4 * 6) << "three columns: five rows";
  EXPECT_EQ(grid->heightForWidth(400), 4 * row + 3 * 6) << "four columns: four rows";
  EXPECT_EQ(grid->heightForWidth(100), 13 * row + 12 * 6);

  // The geometry is set directly, so the positions can be checked without showing a window.
  grid->setGeometry(QRect(0, 0, 300, grid->heightForWidth(300)));
  // (300 - 2 x 6) / 3 = 96 wide each, left to right, then the next row.
  EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 96, row));
  // Each column starts 96 + 6 = 102 after the one before.
  EXPECT_EQ(tiles[1]->geometry(), QRect(102, 0, 96, row));
  EXPECT_EQ(tiles[2]->geometry(), QRect(204, 0, 96, row));
  EXPECT_EQ(tiles[3]->geometry().topLeft(), QPoint(0, row + 6));
  // Tile 12 is the thirteenth: 12 / 3 = 4 full rows lie above it, each with its gap.
  EXPECT_EQ(tiles[12]->geometry().topLeft(), QPoint(0, 4 * (row + 6)));
}

// A width of 212 holds exactly two columns of 104 with a gap of 4. The three titles cover the
// three outcomes: one with room to spare, one that wraps and one that can do neither.
TEST(FlowButtonsTest, AButtonKeepsItsWidthUpToItsColumnAndWrapsItsTitleThere) {
  std::vector<std::string> chosen;
  FlowButtons flow({{"short", "Blur"},
                    {"long", "A title far too long for one column of these"},
                    {"word", "Supercalifragilisticexpialidocious"}},
                   [&](const std::string& value) { chosen.push_back(value); });
  // The resize comes first, because the grid is then given flow.rect().
  flow.resize(212, flow.grid()->heightForWidth(212));
  flow.grid()->setGeometry(flow.rect());
  ChromeButton* shortOne = flow.buttons()[0];
  ChromeButton* longOne = flow.buttons()[1];
  ChromeButton* oneWord = flow.buttons()[2];
  EXPECT_EQ(shortOne->width(), shortOne->sizeHint().width());
  EXPECT_EQ(shortOne->height(), shortOne->sizeHint().height());
  EXPECT_EQ(shortOne->geometry().center().y(), longOne->geometry().center().y())
      << "two columns side by side, the shorter one in the middle of the row";
  // Narrower than its hint means the column, not the title, decided the width.
  EXPECT_LT(longOne->width(), longOne->sizeHint().width());
  EXPECT_LE(longOne->geometry().right(), 212);
  // Integer arithmetic for at least one and a half times the height of a one-line button, which
  // leaves room for different line heights.
  EXPECT_GE(longOne->height(), 3 * shortOne->height() / 2) << "wrapped onto more lines";
  EXPECT_EQ(longOne->shownLabel(), longOne->text());
  // Wrapping shows the full text, so nothing is reported as cut.
  EXPECT_EQ(longOne->cutTexts(), QStringList{});
  // A word longer than the column cannot wrap: it is cut short, and says so.
  EXPECT_TRUE(oneWord->shownLabel().endsWith(QChar(0x2026)));
  EXPECT_EQ(oneWord->cutTexts(), QStringList{oneWord->text()});

  // Clicked against their listed order, so the result shows that each button sends its own value.
  paneltest::click(*longOne);
  paneltest::click(*shortOne);
  EXPECT_EQ(chosen, (std::vector<std::string>{"long", "short"}));
}

TEST(TileButtonTest, APressedTileHasTheAccentBorderAndShrinksAboutItsCentre) {
  const Look look = Look::current();
  // Each state gets a new tile painted into an image of 200 × 100, so the two pictures differ by
  // the pressed state alone.
  auto render = [](bool down) {
    auto tile = std::make_unique<TileButton>("sun.max.fill", QStringLiteral("Exposure"));
    tile->setDown(down);
    return testing::renderWidget(*tile, QSize(200, 100));
  };
  const QImage up = render(false);
  const QImage down = render(true);
  // Compares channel by channel with a tolerance, because antialiasing and blending keep edge
  // pixels from matching a colour exactly.
  const auto near = [](QColor a, QColor b, int within) {
    return std::abs(a.red() - b.red()) <= within && std::abs(a.green() - b.green()) <= within &&
           std::abs(a.blue() - b.blue()) <= within;
  };
  // Outside the rounded corner: the window behind.
  const QColor behind = up.pixelColor(0, 0);
  // At full size the left edge is the rim; pressed, 97 % of 200 pixels leaves 3 bare on each
  // side and the accent border lies in the fourth.
  EXPECT_FALSE(near(up.pixelColor(0, 50), behind, 2));
  // The pressed tile is 194 wide, so pixels 0 to 2 and 197 to 199 show the background, and the
  // border falls on pixels 3 and 196. The row at y = 50 is used because it is clear of the rounded
  // corners.
  EXPECT_TRUE(near(down.pixelColor(0, 50), behind, 2));
  EXPECT_TRUE(near(down.pixelColor(2, 50), behind, 2));
  EXPECT_TRUE(near(down.pixelColor(3, 50), look.accent.color(), 12))
      << down.pixelColor(3, 50).name().toStdString();
  // At rest the edge must not already have the accent colour, or the pressed check would prove
  // nothing.
  EXPECT_FALSE(near(up.pixelColor(0, 50), look.accent.color(), 12));
  EXPECT_TRUE(near(down.pixelColor(196, 50), look.accent.color(), 12));
  EXPECT_TRUE(near(down.pixelColor(197, 50), behind, 2));

  TileButton tile("sun.max.fill", QStringLiteral("Exposure"));
  tile.resize(200, 100);
  tile.setDown(true);
  // The centre stays where it is, while the corner moves inward by 3 % of half of each side: 3 of
  // 100 and 1.5 of 50.
  EXPECT_EQ(tile.pressTransform().map(QPointF(100, 50)), QPointF(100, 50));
  EXPECT_EQ(tile.pressTransform().map(QPointF(0, 0)), QPointF(3, 1.5));
  tile.setDown(false);
  EXPECT_TRUE(tile.pressTransform().isIdentity());
}

TEST(TileButtonTest, ALongNameWrapsOntoASecondLineAndOnlyAWordTooLongIsCut) {
  // The one-line height is the yardstick for `taller` in the cases below.
  const int oneLine = TileButton("sun.max.fill", "Levels").sizeHint().height();
  // `whole` means that the full name is shown, on one line or two; `taller` means that it needed
  // more than one line. A cut name is neither, since it goes back to a single line.
  struct Case {
    const char* name;
    int width;
    bool whole, taller;
  };
  const Case cases[] = {
      {"Brightness/Contrast", 1000, true, false},
      {"Brightness/Contrast", 94, true, true},  // broken after the slash
      {"Color Balance", 94, true, false},
      {"Supercalifragilistic", 60, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.width));
    TileButton tile("sun.max.fill", QString::fromUtf8(c.name));
    const QString shown = tile.shownName(c.width);
    EXPECT_EQ(shown == tile.text(), c.whole) << shown.toStdString();
    if (!c.whole) {
      // U+2026 is the ellipsis that Qt's eliding puts at the end.
      EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    }
    EXPECT_EQ(tile.heightForWidth(c.width) > oneLine, c.taller);
    // shownName() takes a width, but cutTexts() uses the tile's own, so the tile must be resized
    // before it is asked.
    tile.resize(c.width, tile.heightForWidth(c.width));
    EXPECT_EQ(tile.cutTexts().isEmpty(), c.whole);
  }
}

// The panel over a model, shown at the column's width.
struct AdjustFixture {
  // The panel is shown and pending events are run, so the layouts have their final geometry before
  // a test reads positions or clicks.
  explicit AdjustFixture(LumatelModel& model, int width = 340) : panel(model) {
    panel.resize(width, 700);
    panel.show();
    testing::settle();
  }
  // The body runs before the member is destroyed, so events still waiting are handled while the
  // panel is alive.
  ~AdjustFixture() { testing::settle(); }
  AdjustPanel panel;
};

TEST(AdjustPanelTest, TheSectionsListEveryKindAndEveryFilterOnceInOrder) {
  ModelFixture f;
  AdjustFixture a(f.model);
  // An ASSERT, not an EXPECT, because the loop below indexes 13 tiles and must not run on a
  // shorter list.
  ASSERT_EQ(a.panel.tiles().size(), 13u);
  for (std::size_t i = 0; i < 13; ++i) {
    const auto type = static_cast<AdjustmentType>(i);
    EXPECT_EQ(a.panel.tiles()[i]->text(), QString::fromUtf8(displayName(type)));
    EXPECT_EQ(a.panel.tiles()[i]->symbol(), symbol(type));
  }
  // The content is as wide as the scroll area shows, never wider: no caption or row widens
  // it. At this width the tiles stand in three columns, in kind order.
  QWidget* content = a.panel.scrollArea()->widget();
  EXPECT_EQ(content->width(), a.panel.scrollArea()->viewport()->width());
  // The tiles' parent gives the width the grid really has, which the column count and the right
  // edges are checked against.
  const int gridWidth = a.panel.tiles()[0]->parentWidget()->width();
  ASSERT_EQ(a.panel.tileGrid()->columnsFor(gridWidth), 3) << gridWidth;
  EXPECT_EQ(a.panel.tiles()[2]->y(), a.panel.tiles()[0]->y());
  EXPECT_GT(a.panel.tiles()[3]->y(), a.panel.tiles()[0]->y());
  EXPECT_EQ(a.panel.tiles()[3]->x(), a.panel.tiles()[0]->x());
  EXPECT_LE(a.panel.tiles()[2]->geometry().right(), gridWidth);
  for (const ChromeButton* button : a.panel.retouchButtons()) {
    // The right edge is mapped into the content's coordinates, as a button's own position is
    // relative to its direct parent.
    EXPECT_LE(button->mapTo(content, QPoint(button->width(), 0)).x(), content->width());
  }

  std::vector<std::string> listed;
  ASSERT_EQ(a.panel.filterRows().size(), 5u);
  for (std::size_t c = 0; c < 5; ++c) {
    for (const ChromeButton* button : a.panel.filterRows()[c]->buttons()) {
      // Each filter button carries its filter's id as its object name, which leads back to the
      // catalogue entry.
      const FilterDef* filter = FilterCatalog::named(button->objectName().toStdString());
      ASSERT_NE(filter, nullptr);
      EXPECT_EQ(static_cast<std::size_t>(filter->category), c);
      EXPECT_EQ(button->text().toStdString(), filter->name);
      listed.push_back(filter->id);
    }
  }
  // The expected list walks the catalogue once per category and keeps its order within each.
  // Comparing the two lists whole finds a missing, repeated or misplaced filter at once.
  std::vector<std::string> catalogue;
  for (std::size_t c = 0; c < 5; ++c) {
    for (const FilterDef& filter : FilterCatalog::all()) {
      if (static_cast<std::size_t>(filter.category) == c) catalogue.push_back(filter.id);
    }
  }
  EXPECT_EQ(listed, catalogue);

  std::vector<std::string> retouch;
  for (const ChromeButton* button : a.panel.retouchButtons()) {
    retouch.push_back(button->text().toStdString());
    EXPECT_TRUE(button->isCompact());
    EXPECT_FALSE(button->isProminent());
  }
  // The order matters here: other tests in this file pick retouch buttons by their index in this
  // list.
  EXPECT_EQ(retouch, (std::vector<std::string>{"Smart Fill", "Smooth Skin\u2026", "Auto Red Eye",
                                               "Select Subject", "Select Sky"}));
  EXPECT_EQ(a.panel.retouchButtons()[0]->toolTip(),
            "Fills the selection from its surroundings (removes objects)");
  EXPECT_TRUE(a.panel.retouchButtons()[1]->toolTip().isEmpty());

  // The sections stack without overlapping: the grids are as tall as their rows.
  const auto bottom = [&](QWidget* w) { return w->mapTo(&a.panel, w->rect().bottomLeft()).y(); };
  const auto top = [&](QWidget* w) { return w->mapTo(&a.panel, QPoint(0, 0)).y(); };
  // The last item of one section is compared with the first of the next; a grid shorter than its
  // rows would let them overlap.
  EXPECT_LT(bottom(a.panel.tiles().back()), top(a.panel.filterRows().front()));
  EXPECT_LT(bottom(a.panel.filterRows().back()), top(a.panel.retouchButtons().front()));
}

// What one control did: the last step, the sheet, the status or the alert.
struct Outcome {
  std::size_t steps;
  std::string lastStep;
  std::string sheet;
  std::string status;
  std::string alert;
};

// Copies plain values, so a snapshot taken before a click can be compared with one taken after it.
// No document gives 0 steps, and an absent sheet or alert gives an empty string. An open document
// is expected to have at least one history entry.
Outcome outcomeOf(const ModelFixture& f) {
  const std::shared_ptr<LumatelDocument> document = f.model.doc();
  return {document ? document->history().size() : 0,
          document ? document->history().back().name : "",
          f.model.sheet() ? f.model.sheet()->id() : "", f.model.status(),
          f.model.alert() ? f.model.alert()->title : ""};
}

// Runs a table of controls twice each, with a picture open and without one. A row states what one
// click must leave behind, and fields left empty must stay empty, so an unwanted extra effect
// fails as well.
TEST(AdjustPanelTest, EveryControlMakesItsOneModelCall) {
  struct Control {
    std::string name;
    // The button is looked up through a function because each run builds a new panel; a stored
    // pointer would belong to an earlier one.
    std::function<QAbstractButton*(const AdjustPanel&)> find;
    // With the photo open: the step it adds (empty: none), the sheet it opens, the alert, and
    // the busy text it shows at once while it works in the background.
    std::string step, sheet, alert, busy = {};
  };
  std::vector<Control> controls;
  for (std::size_t i = 0; i < 13; ++i) {
    const std::string name(displayName(static_cast<AdjustmentType>(i)));
    controls.push_back(
        {name, [i](const AdjustPanel& p) { return p.tiles()[i]; }, "New " + name, "", ""});
  }
  for (std::size_t c = 0; c < 5; ++c) {
    // Six places are tried in each category. `find` returns null beyond the end of a shorter one,
    // and the loop below skips that entry.
    for (std::size_t b = 0; b < 6; ++b) {
      // The sheet "filter-" is just a prefix: the id is not known until the button is found, and
      // is then taken from its object name.
      controls.push_back({"filter " + std::to_string(c) + "." + std::to_string(b),
                          [c, b](const AdjustPanel& p) -> QAbstractButton* {
                            const auto& buttons = p.filterRows()[c]->buttons();
                            return b < buttons.size() ? buttons[b] : nullptr;
                          },
                          "", "filter-", ""});
    }
  }
  const auto retouch = [](std::size_t i) {
    // Returns a finder that holds its own copy of the index.
    return [i](const AdjustPanel& p) { return p.retouchButtons()[i]; };
  };
  controls.push_back({"Smart Fill", retouch(0), "", "", "Smart Fill"});  // nothing selected
  controls.push_back({"Smooth Skin", retouch(1), "", "skin", ""});
  controls.push_back({"Auto Red Eye", retouch(2), "", "", ""});  // no face: a status only
  controls.push_back({"Select Subject", retouch(3), "", "", "", "Finding the subject\u2026"});
  controls.push_back({"Select Sky", retouch(4), "", "", "", "Finding the sky\u2026"});

  for (const Control& control : controls) {
    for (const bool open : {true, false}) {
      SCOPED_TRACE(control.name + (open ? " with the photo" : " without a picture"));
      // A new fixture for each run keeps steps, sheets and alerts of one control from reaching the
      // next.
      LivePictureFixture f;
      // Done before the panel is built, so the panel starts without a picture. Its buttons must
      // still be enabled, and clicking them must do nothing.
      if (!open) f.model.setCurrentID(std::nullopt);
      AdjustFixture a(f.model);
      QAbstractButton* button = control.find(a.panel);
      if (button == nullptr) continue;  // a category with fewer filters
      ASSERT_TRUE(button->isEnabled());
      const Outcome before = outcomeOf(f);
      paneltest::click(*button);
      // Checked right after the click, before events run, because the busy text may be gone once
      // the work has ended. Without a picture no work may start.
      EXPECT_EQ(f.model.busy().value_or(""), open ? control.busy : "");
      if (!control.busy.empty()) {
        // The finding ends on its own; what it finds is the model's to test.
        for (int i = 0; i < 3000 && f.model.busy(); ++i) {
          // Events must run here for the result to be taken in. With 5 ms of sleep a round, 3000
          // rounds wait at least 15 seconds before the assertion below fails.
          testing::settle();
          QThread::msleep(5);
        }
        ASSERT_EQ(f.model.busy(), std::nullopt);
        continue;
      }
      testing::settle();
      const Outcome after = outcomeOf(f);
      // Without a picture the sheet, the alert and the status must all be untouched, so the
      // refusal is silent.
      if (!open) {
        EXPECT_EQ(f.model.doc(), nullptr);
        EXPECT_EQ(after.sheet, "");
        EXPECT_EQ(after.alert, "");
        EXPECT_EQ(after.status, before.status);
        continue;
      }
      // Opening a sheet is not a step. Just the tiles, which add an adjustment layer, are expected
      // to lengthen the history.
      EXPECT_EQ(after.steps, before.steps + (control.step.empty() ? 0 : 1));
      if (!control.step.empty()) {
        EXPECT_EQ(after.lastStep, control.step);
      }
      if (control.sheet == "filter-") {
        EXPECT_EQ(after.sheet, "filter-" + button->objectName().toStdString());
        // A filter's sheet comes with a live preview already running on the model.
        ASSERT_TRUE(f.model.preview());
      } else {
        EXPECT_EQ(after.sheet, control.sheet);
      }
      EXPECT_EQ(after.alert, control.alert);
      if (control.name == "Auto Red Eye") {
        // Just the start of the message is compared, so the rest of its wording may change.
        EXPECT_TRUE(after.status.starts_with("No red eyes were found")) << after.status;
      }
    }
  }
}

// Unknown and empty ids must leave no sheet, preview or step. The known id at the end shows that
// the same panel does open a sheet when the id is good.
TEST(AdjustPanelTest, AFilterIdTheCatalogueDoesNotKnowIsIgnored) {
  LivePictureFixture f;
  AdjustFixture a(f.model);
  const std::size_t steps = f.document->history().size();
  a.panel.startFilterNamed("noSuchFilter");
  a.panel.startFilterNamed("");
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_EQ(f.model.preview(), std::nullopt);
  EXPECT_EQ(f.document->history().size(), steps);
  a.panel.startFilterNamed("gaussian");
  EXPECT_EQ(f.model.sheet(), Sheet::filter("gaussian"));
}

TEST(AdjustPanelTest, ALockedLayerRefusesOnTheStatusLine) {
  LivePictureFixture f;
  // The lock goes through the model as its own step.
  f.model.setLayer(f.photo, "Lock", false, [](LumatelLayer& layer) { layer.isLocked = true; });
  AdjustFixture a(f.model);
  // Counted after the lock, so its step is not mistaken for one made by the clicks.
  const std::size_t steps = f.document->history().size();
  // One filter and Smooth Skin stand for the controls that would open a sheet over the layer.
  paneltest::click(*a.panel.filterRows()[0]->buttons()[0]);
  paneltest::click(*a.panel.retouchButtons()[1]);
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  // The test asks for some message and leaves its wording open.
  EXPECT_FALSE(f.model.status().empty());
  EXPECT_EQ(f.document->history().size(), steps);
}

}  // namespace
}  // namespace lumatel
