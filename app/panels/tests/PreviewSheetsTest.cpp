/*
 * Exercises the sheets that preview a filter or skin smoothing on the live picture: what their
 * controls write into the model's preview, when the picture is drawn again, and what remains after
 * applying or discarding. A change to a control is stored in the preview at once, while the redraw
 * waits for a pause that restarts with the next change. HeldScheduler keeps that delayed work
 * until a test runs it, so no test waits for real time. The fixture's canvas records the draws,
 * and redraws counts them. Values written straight into the model reach the controls after
 * syncNow.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <algorithm>
#include <functional>

#include "app/kit/BusyMark.h"
#include "app/kit/ChromeButton.h"
#include "app/kit/SliderRow.h"
#include "app/model/tests/LivePictureFixture.h"
#include "app/panels/FilterSheet.h"
#include "app/panels/SmoothSkinSheet.h"
#include "app/panels/tests/PanelTestSupport.h"
#include "app/panels/tests/SheetTestSupport.h"

namespace lumatel {
namespace {

using sheettest::HeldScheduler;
using sheettest::moveTo;
using sheettest::Opened;

// How often the picture was drawn again since the last look.
int redraws(RecordingCanvasView& canvas) {
  // Taking the calls also empties the record, so a second count starts from zero. Tests call take
  // on its own first to drop the draws made while opening.
  const std::vector<std::string> calls = canvas.take();
  return static_cast<int>(std::count(calls.begin(), calls.end(), "refresh"));
}

SliderRow* sliderOf(FilterSheet& sheet, const std::string& id) {
  // The cast gives null when the control is not a slider row, so an id of the wrong kind yields no
  // usable row.
  return qobject_cast<SliderRow*>(sheet.control(id));
}

QCheckBox* toggleOf(FilterSheet& sheet, const std::string& id) {
  return qobject_cast<QCheckBox*>(sheet.control(id));
}

TEST(FilterSheetTest, ASlidersDecimalsFollowItsSpan) {
  struct Case {
    double min, max;
    const char* format;
  };
  // The span is max minus min, not the maximum: -1 to 1 spans 2 and gets two decimals, while -180
  // to 180 spans 360 and gets none. Both limits belong to the finer side, so 2.5 still has two
  // decimals and 2.51 one, and 60 has one and 60.5 none.
  const Case cases[] = {{0, 1, "%.2f"},  {0, 2.5, "%.2f"},  {0, 2.51, "%.1f"}, {0, 50, "%.1f"},
                        {0, 60, "%.1f"}, {0, 60.5, "%.0f"}, {0, 100, "%.0f"},  {-180, 180, "%.0f"},
                        {-1, 1, "%.2f"}, {1, 100, "%.0f"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FilterSheet::formatFor(c.min, c.max), c.format) << c.min << "..." << c.max;
  }
  // As the rows print them.
  LivePictureFixture f;
  // Starting a filter also sets the model's sheet, which the next line reads to open the view.
  f.model.startFilter(*FilterCatalog::named("reduceNoise"));
  Opened<FilterSheet> sheet(f.model, *f.model.sheet());
  EXPECT_EQ(sliderOf(*sheet.view, "inputSharpness")->valueText(), "0.40");
  f.model.startFilter(*FilterCatalog::named("addNoise"));
  Opened<FilterSheet> noise(f.model, *f.model.sheet());
  EXPECT_EQ(sliderOf(*noise.view, "amount")->valueText(), "12");
}

TEST(FilterSheetTest, AToggleIsOnFromOneHalfAndWritesExactlyOneOrZero) {
  LivePictureFixture f;
  HeldScheduler scheduler;
  f.model.startFilter(*FilterCatalog::named("addNoise"));
  Opened<FilterSheet> sheet(f.model, *f.model.sheet());
  QCheckBox* mono = toggleOf(*sheet.view, "mono");
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->text(), "Monochromatic");
  struct Case {
    double stored;
    bool on;
  };
  for (const Case& c : {Case{0.5, true}, Case{0.49, false}, Case{1, true}, Case{0, false}}) {
    // Writes past the checkbox, as the stored value need not be 0 or 1. The checkbox shows it
    // after the sync.
    f.model.updatePreview([&](auto& p) { p->values["mono"] = c.stored; });
    sheet.view->syncNow();
    EXPECT_EQ(mono->isChecked(), c.on) << c.stored;
  }
  // 0.3 is below one half and shows as off, so the first click turns the toggle on and must store
  // 1.0, and the second stores 0.0. The 0.3 does not come back.
  f.model.updatePreview([](auto& p) { p->values["mono"] = 0.3; });
  sheet.view->syncNow();
  mono->click();
  EXPECT_EQ(f.model.preview()->values.at("mono"), 1.0);
  mono->click();
  EXPECT_EQ(f.model.preview()->values.at("mono"), 0.0);
}

TEST(FilterSheetTest, FiltersWithoutSettingsAndUnknownIds) {
  LivePictureFixture f;
  f.model.startFilter(*FilterCatalog::named("median"));
  {
    // In a scope of its own, so this view is gone before the next one opens. The preview of the
    // median filter stays live in the model.
    Opened<FilterSheet> sheet(f.model, *f.model.sheet());
    const auto labels = sheet.view->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
      return l->text() == QString::fromUtf8("No settings \u2014 press Apply.");
    }));
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
      return l->text().toStdString() == FilterCatalog::named("median")->help;
    }));
  }
  // An id the catalogue does not know: no controls and no note; Reset does nothing, but the
  // switch, Cancel and Apply still reach the model.
  Opened<FilterSheet> sheet(f.model, Sheet::filter("noSuchFilter"));
  const auto labels = sheet.view->findChildren<QLabel*>();
  EXPECT_FALSE(std::any_of(labels.begin(), labels.end(),
                           [](QLabel* l) { return l->text().startsWith("No settings"); }));
  EXPECT_EQ(sheet.view->findChildren<SliderRow*>().size(), 0);
  // The preview still belongs to the median filter, so it can be read here, and Cancel has
  // something to end below. This is a copy, to compare with after Reset.
  const auto values = f.model.preview()->values;
  f.canvas->take();
  paneltest::click(*sheet.view->resetButton());
  EXPECT_EQ(redraws(*f.canvas), 0);
  EXPECT_EQ(f.model.preview()->values, values);
  paneltest::click(*sheet.view->cancelButton());
  EXPECT_EQ(f.model.preview(), std::nullopt);
  EXPECT_EQ(f.model.sheet(), std::nullopt);
}

TEST(FilterSheetTest, WithoutALivePreviewTheControlsShowTheDefaultsAndStoreNothing) {
  LivePictureFixture f;
  HeldScheduler scheduler;
  // Opened without startFilter, so the model has no preview and the controls have to take their
  // values from the filter's defaults.
  Opened<FilterSheet> sheet(f.model, Sheet::filter("addNoise"));
  EXPECT_EQ(sliderOf(*sheet.view, "amount")->valueText(), "12");
  EXPECT_TRUE(toggleOf(*sheet.view, "mono")->isChecked());
  EXPECT_TRUE(sheet.view->previewToggle()->isChecked());
  moveTo(*sliderOf(*sheet.view, "amount"), 50);
  EXPECT_EQ(f.model.preview(), std::nullopt);
  // The change still schedules a draw. Running it must cope with the missing preview and must not
  // create one.
  EXPECT_EQ(scheduler.waiting(), 1);
  scheduler.runAll();
  EXPECT_EQ(f.model.preview(), std::nullopt);
}

TEST(FilterSheetTest, FiveChangesDrawOnceAfterTheLastAndEachValueShowsAtOnce) {
  LivePictureFixture f;
  HeldScheduler scheduler;
  f.startBlur();
  Opened<FilterSheet> sheet(f.model, *f.model.sheet());
  SliderRow* radius = sliderOf(*sheet.view, "inputRadius");
  f.canvas->take();
  for (double value : {10.0, 20.0, 30.0, 40.0, 50.0}) {
    moveTo(*radius, value);
    // The tolerance allows for rounding between the value and the slider's position.
    EXPECT_NEAR(f.model.preview()->values.at("inputRadius"), value, 1e-9);
    EXPECT_EQ(radius->valueText(), QString::number(value));
  }
  EXPECT_EQ(redraws(*f.canvas), 0);
  // Five changes leave one draw waiting, because each new change takes the place of the one
  // before. The value itself does not wait, as the loop has just shown.
  EXPECT_EQ(scheduler.waiting(), 1);
  // Guards the call to back, which is undefined on an empty container.
  ASSERT_FALSE(scheduler.held.empty());
  EXPECT_DOUBLE_EQ(scheduler.held.back().seconds, 0.18);
  scheduler.runAll();
  EXPECT_EQ(redraws(*f.canvas), 1);
  // A block that comes after the sheet has closed draws nothing.
  moveTo(*radius, 60);
  paneltest::click(*sheet.view->cancelButton());
  f.canvas->take();
  scheduler.runAll();
  EXPECT_EQ(redraws(*f.canvas), 0);
}

TEST(FilterSheetTest, ApplyStraightAfterAChangeUsesTheLatestValue) {
  // The picture a radius of 30 gives, applied through the model itself.
  const RGBABuffer expected = [] {
    LivePictureFixture reference;
    reference.startBlur();
    reference.model.updatePreview([](auto& p) { p->values["inputRadius"] = 30; });
    reference.model.finishPreview(true);
    return reference.photoPixels();
  }();
  LivePictureFixture f;
  HeldScheduler scheduler;
  f.startBlur();
  Opened<FilterSheet> sheet(f.model, *f.model.sheet());
  moveTo(*sliderOf(*sheet.view, "inputRadius"), 30);
  // The delayed draw has not run, so the picture on screen may be older than the value. Apply must
  // work from the stored 30, not from what was last drawn.
  paneltest::click(*sheet.view->applyButton());
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_EQ(f.steps().back(), "Gaussian Blur");
  EXPECT_TRUE(sameBytes(f.photoPixels(), expected));
}

TEST(FilterSheetTest, ResetAndThePreviewSwitchDrawAtOnce) {
  LivePictureFixture f;
  HeldScheduler scheduler;
  // Taken before the blur starts, as the pixels read later include the preview while it is on.
  const RGBABuffer committed = f.photoPixels();
  f.startBlur();
  Opened<FilterSheet> sheet(f.model, *f.model.sheet());
  SliderRow* radius = sliderOf(*sheet.view, "inputRadius");
  moveTo(*radius, 100);
  f.canvas->take();
  paneltest::click(*sheet.view->resetButton());
  // The scheduler has not been run, so this draw came directly from Reset, although the move to
  // 100 had left a delayed one waiting.
  EXPECT_EQ(redraws(*f.canvas), 1);
  EXPECT_EQ(f.model.preview()->values.at("inputRadius"), 8);
  sheet.view->syncNow();
  EXPECT_EQ(radius->valueText(), "8");

  QCheckBox* preview = sheet.view->previewToggle();
  EXPECT_TRUE(preview->isChecked());
  preview->click();
  EXPECT_FALSE(f.model.preview()->on);
  EXPECT_EQ(redraws(*f.canvas), 1);
  // Switching off shows the committed picture but keeps the preview, so the second click can bring
  // the blur back without any new settings.
  EXPECT_TRUE(sameBytes(f.photoPixels(), committed));
  preview->click();
  EXPECT_TRUE(f.model.preview()->on);
  EXPECT_EQ(redraws(*f.canvas), 1);
  EXPECT_FALSE(sameBytes(f.photoPixels(), committed));
}

TEST(FilterSheetTest, TheSelectionNoteShowsOnlyWithASelection) {
  LivePictureFixture f;
  f.startBlur();
  Opened<FilterSheet> sheet(f.model, *f.model.sheet());
  // Asks whether the note would show if the sheet did, so the answer does not depend on the window
  // being on screen.
  EXPECT_FALSE(sheet.view->selectionNote()->isVisibleTo(sheet.view));
  f.model.selectAll();
  sheet.view->syncNow();
  EXPECT_TRUE(sheet.view->selectionNote()->isVisibleTo(sheet.view));
}

TEST(FilterSheetTest, EscapeDiscardsAndReturnApplies) {
  LivePictureFixture f;
  const RGBABuffer committed = f.photoPixels();
  // Counted before the preview starts, so a history step added by starting or by discarding would
  // be noticed.
  const std::size_t steps = f.steps().size();
  f.startBlur();
  Opened<FilterSheet> cancelled(f.model, *f.model.sheet());
  cancelled.escape();
  EXPECT_EQ(f.model.preview(), std::nullopt);
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_TRUE(sameBytes(f.photoPixels(), committed));
  EXPECT_EQ(f.steps().size(), steps);
  // Escape ended the first preview, so Return needs a new one to apply.
  f.startBlur();
  Opened<FilterSheet> applied(f.model, *f.model.sheet());
  applied.enter();
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_EQ(f.steps().back(), "Gaussian Blur");
  EXPECT_FALSE(sameBytes(f.photoPixels(), committed));
}

TEST(SmoothSkinSheetTest, OpensAtFortyFiveAndDebouncesAQuarterSecond) {
  LivePictureFixture f;
  HeldScheduler scheduler;
  f.model.startSmoothSkin();
  ASSERT_EQ(f.model.sheet(), Sheet::of(Sheet::Kind::smoothSkin));
  Opened<SmoothSkinSheet> sheet(f.model, *f.model.sheet());
  SliderRow* strength = sheet.view->strengthRow();
  EXPECT_EQ(strength->valueText(), "45");
  EXPECT_EQ(strength->slider()->lower(), 0);
  EXPECT_EQ(strength->slider()->upper(), 100);
  EXPECT_TRUE(sheet.view->previewToggle()->isChecked());
  f.canvas->take();
  // The last value is lower than the one before it, so the row must follow the latest change and
  // not the highest.
  for (double value : {10.0, 20.0, 30.0, 40.0, 35.0}) {
    moveTo(*strength, value);
    EXPECT_NEAR(f.model.preview()->values.at("strength"), value, 1e-9);
  }
  EXPECT_EQ(redraws(*f.canvas), 0);
  EXPECT_EQ(scheduler.waiting(), 1);
  // The pause is longer than the 0.18 seconds of the filter sheet.
  EXPECT_DOUBLE_EQ(scheduler.held.back().seconds, 0.25);
  scheduler.runAll();
  EXPECT_EQ(redraws(*f.canvas), 1);
  sheet.view->previewToggle()->click();
  EXPECT_FALSE(f.model.preview()->on);
  // The switch draws without going through the scheduler, as on the filter sheet.
  EXPECT_EQ(redraws(*f.canvas), 1);
}

TEST(SmoothSkinSheetTest, WithoutALivePreviewItShowsTheStartAndStoresNothing) {
  LivePictureFixture f;
  HeldScheduler scheduler;
  // Opened without startSmoothSkin, so there is no preview to read and 45 comes from the sheet's
  // own start value.
  Opened<SmoothSkinSheet> sheet(f.model, Sheet::of(Sheet::Kind::smoothSkin));
  EXPECT_EQ(sheet.view->strengthRow()->valueText(), "45");
  EXPECT_TRUE(sheet.view->previewToggle()->isChecked());
  moveTo(*sheet.view->strengthRow(), 80);
  EXPECT_EQ(f.model.preview(), std::nullopt);
  EXPECT_EQ(scheduler.waiting(), 1);
  // The late draw finds no preview and must leave it that way.
  scheduler.runAll();
  EXPECT_EQ(f.model.preview(), std::nullopt);
}

TEST(SmoothSkinSheetTest, EscapeDiscardsAndReturnApplies) {
  LivePictureFixture f;
  const std::size_t steps = f.steps().size();
  f.model.startSmoothSkin();
  Opened<SmoothSkinSheet> cancelled(f.model, *f.model.sheet());
  cancelled.escape();
  EXPECT_EQ(f.model.preview(), std::nullopt);
  EXPECT_EQ(f.model.sheet(), std::nullopt);
  EXPECT_EQ(f.steps().size(), steps);
  f.model.startSmoothSkin();
  Opened<SmoothSkinSheet> applied(f.model, *f.model.sheet());
  applied.enter();
  // The photo has no face: the model says so, and the preview has ended.
  EXPECT_EQ(f.model.preview(), std::nullopt);
  EXPECT_EQ(f.model.sheet(), std::nullopt);
}

// A canvas that notes, each time the model draws the picture, whether the busy mark shows.
struct MarkWatchingCanvas : RecordingCanvasView {
  // Empty until a test sets it, so draws made while the sheet opens are not noted.
  std::function<bool()> markShown;
  std::vector<bool> atDraws;
  void refresh() override {
    // The base class still records the draw. The mark is then sampled inside the model's call,
    // which is the one moment a test could not observe from outside, since drawing starts and ends
    // within a single call.
    RecordingCanvasView::refresh();
    if (markShown) atDraws.push_back(markShown());
  }
};

TEST(PreviewBusyMarkTest, ShowsFromAChangeUntilThePictureIsDrawnWithItAndNotAfter) {
  struct Case {
    const char* name;
    std::function<void(LumatelModel&)> start;
    std::string slider;
    double value;
  };
  // Both sheets are opened through their common PreviewSheet type and must pass the same steps;
  // only the way to start, the slider's name and its value differ.
  const Case cases[] = {
      {"filter", [](LumatelModel& m) { m.startFilter(gaussianBlur()); }, "inputRadius", 40},
      {"smooth skin", [](LumatelModel& m) { m.startSmoothSkin(); }, "strength", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LivePictureFixture f;
    HeldScheduler scheduler;
    const auto canvas = std::make_shared<MarkWatchingCanvas>();
    // Replaces the fixture's canvas before the preview starts, so that the draws of this test
    // arrive at the watching one.
    f.model.setCanvas(canvas);
    c.start(f.model);
    Opened<PreviewSheet> sheet(f.model, *f.model.sheet(), true);
    const auto shown = [&] { return sheet.view->busyMark()->isVisibleTo(sheet.host.get()); };
    // Set after opening, which leaves atDraws empty for the exact comparisons below.
    canvas->markShown = shown;
    EXPECT_FALSE(shown()) << "the opening drew the picture already";
    // The mark keeps its room while hidden: nothing beside it moves.
    EXPECT_TRUE(sheet.view->busyMark()->sizePolicy().retainSizeWhenHidden());

    // A slider change: shown while the pause runs and while the model draws, gone after.
    auto* row = sheet.view->findChild<SliderRow*>(QString::fromStdString(c.slider));
    ASSERT_NE(row, nullptr);
    moveTo(*row, c.value);
    // The pause has not ended yet, so the mark is already up before any drawing starts.
    EXPECT_TRUE(shown());
    scheduler.runAll();
    // Comparing the whole list checks two things at once: there was one draw, and the mark was
    // showing during it.
    EXPECT_EQ(canvas->atDraws, std::vector<bool>{true});
    EXPECT_FALSE(shown());

    // The switch draws at once, with the mark up while it draws.
    canvas->atDraws.clear();
    sheet.view->previewToggle()->click();
    EXPECT_EQ(canvas->atDraws, std::vector<bool>{true});
    EXPECT_FALSE(shown());
  }

  // Reset draws at once as well.
  LivePictureFixture f;
  HeldScheduler scheduler;
  const auto canvas = std::make_shared<MarkWatchingCanvas>();
  f.model.setCanvas(canvas);
  f.startBlur();
  Opened<FilterSheet> sheet(f.model, *f.model.sheet(), true);
  canvas->markShown = [&] { return sheet.view->busyMark()->isVisibleTo(sheet.host.get()); };
  paneltest::click(*sheet.view->resetButton());
  // No scheduler run comes before this, so the single entry is Reset's own draw, made with the
  // mark up.
  EXPECT_EQ(canvas->atDraws, std::vector<bool>{true});
  EXPECT_FALSE(sheet.view->busyMark()->isVisibleTo(sheet.host.get()));
}

}  // namespace
}  // namespace lumatel
