/*
 * Checks the bar of tool settings against the model it is bound to, in both directions: a click or
 * drag must change the model, and a change of the model must show in the bar. Tests of the whole
 * bar set up the model, call bar(), and compare the items as text lines from describe() or find
 * one control with itemOf() or pendingButton(). Item pointers stay good while the bar's structure
 * stays the same, but a change of tool can remake the content and delete the old items. The slider
 * and binding tests work on those parts without a whole bar.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/ChromeButton.h"
#include "app/kit/DoubleSlider.h"
#include "app/kit/LookText.h"
#include "app/kit/MiniSwitch.h"
#include "app/kit/PrintfNumber.h"
#include "app/kit/SegmentedControl.h"
#include "app/kit/tests/KitTestSupport.h"
#include "app/window/OptionBindings.h"
#include "app/window/OptionsBar.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/paint/Selection.h"
#include "engine/tools/TransformSession.h"

namespace lumatel {
namespace {

using kittest::clickAt;
using lumatel::testing::settle;

// One item of the bar as the tests compare it: its kind and text, and for a slider its range,
// width in points and value text, for a checkbox whether it is ticked.
std::string describe(const QWidget* item) {
  // The ends of the range and the width are put down as plain integers, so the wand's slider reads
  // "slider Tolerance 0..255 w100 32": label, range, maximum width, value text. A fraction in
  // either end would be cut off and go unseen.
  if (const auto* slider = qobject_cast<const OptionSlider*>(item)) {
    const DoubleSlider* knob = slider->slider();
    return "slider " + slider->label().toStdString() + " " + std::to_string(int(knob->lower())) +
           ".." + std::to_string(int(knob->upper())) + " w" + std::to_string(knob->maximumWidth()) +
           " " + slider->valueText().toStdString();
  }
  if (const auto* box = qobject_cast<const QCheckBox*>(item)) {
    return "checkbox " + box->text().toStdString() + (box->isChecked() ? " on" : " off");
  }
  if (const auto* button = qobject_cast<const ChromeButton*>(item)) {
    return std::string(button->isProminent() ? "prominent " : "button ") +
           button->text().toStdString() + (button->isEnabled() ? "" : " (disabled)");
  }
  if (const auto* picker = qobject_cast<const SegmentedControl*>(item)) {
    std::string text = "picker w" + std::to_string(picker->maximumWidth());
    for (const SegmentedControl::Segment& segment : picker->segments()) {
      // A symbol wins over the text, so the selection modes are listed by symbol and the transform
      // modes by name.
      text += " " + (segment.symbol.empty() ? segment.text.toStdString() : segment.symbol);
    }
    return text;
  }
  if (const auto* hint = qobject_cast<const LookText*>(item)) {
    return "hint " + hint->shownText().toStdString();
  }
  // An item of any other kind matches no expected line, so a new kind of control fails the
  // comparison until it is described above.
  return "unknown";
}

std::vector<std::string> describe(const std::vector<QWidget*>& items) {
  std::vector<std::string> all;
  for (const QWidget* item : items) all.push_back(describe(item));
  return all;
}

// Searches the tool's own items in bar order, not the pending ones. Sliders are matched by label
// and other controls by text, while for a SegmentedControl the text is ignored and the first
// picker is returned, so callers pass an empty string. Returns null without a match; the pointer
// is good as long as the bar keeps that item.
template <class Control>
Control* itemOf(const OptionsBar& bar, const QString& text) {
  for (QWidget* item : bar.contentItems()) {
    auto* control = qobject_cast<Control*>(item);
    if (control == nullptr) continue;
    // Only the branch for the asked type is compiled, so the control types need not share a text
    // accessor.
    if constexpr (std::is_same_v<Control, OptionSlider>) {
      if (control->label() == text) return control;
    } else if constexpr (std::is_same_v<Control, SegmentedControl>) {
      return control;
    } else {
      if (control->text() == text) return control;
    }
  }
  return nullptr;
}

// Looks among the pending items, the buttons for an open transform or crop, which itemOf() does
// not see. Both sets have a Cancel, so which action it ends depends on the model's state at the
// last sync.
ChromeButton* pendingButton(const OptionsBar& bar, const QString& text) {
  for (QWidget* item : bar.pendingItems()) {
    auto* button = qobject_cast<ChromeButton*>(item);
    if (button != nullptr && button->text() == text) return button;
  }
  return nullptr;
}

class OptionsBarTest : public windowtest::WindowTest {
 protected:
  // The bar was made on the fixture's model, so it is destroyed before the base class takes its
  // own state down.
  void TearDown() override {
    bar_.reset();
    WindowTest::TearDown();
  }
  // The bar, made on first use, synced to the model's state now.
  OptionsBar& bar() {
    // Made late, so a test can set the model up first; later calls keep the same bar, and with it
    // the items a test already holds.
    if (!bar_) {
      bar_ = std::make_unique<OptionsBar>(model);
      bar_->resize(1400, bar_->height());
    }
    // Syncs here and now instead of waiting for the event loop, so a bare bar() line in a test
    // means that the bar must catch up with the model.
    bar_->syncNow();
    return *bar_;
  }
  // A picture of one opaque layer, current.
  std::shared_ptr<LumatelDocument> openPhoto() {
    RGBABuffer pixels(64, 48);
    std::fill(pixels.data(), pixels.data() + pixels.byteCount(), std::uint8_t{200});
    auto document = std::make_shared<LumatelDocument>(pixels, 72, "Photo");
    auto session = std::make_shared<DocSession>(document, "Photo", std::nullopt);
    // The session joins the model's list first and then becomes current by its id. Earlier
    // sessions stay, so tests that need a single picture empty the list beforehand.
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
    return document;
  }

  std::unique_ptr<OptionsBar> bar_;
};

TEST_F(OptionsBarTest, EachToolOfTheFirstGroupShowsItsItemsInOrder) {
  // The two literals join into one string, a single item: the width of 150 followed by the symbols
  // of the four modes.
  const std::string picker =
      "picker w150 square plus.square minus.square "
      "square.on.square.intersection.dashed";
  const std::vector<std::string> shapes = {picker, "button Select Subject", "button Select Sky"};
  struct Case {
    Tool tool;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {Tool::move,
       {"hint Drag to move the current layer", "button Free Transform", "button Perspective",
        "button Warp"}},
      {Tool::marquee, shapes},
      {Tool::ellipse, shapes},
      {Tool::lasso, shapes},
      {Tool::polygonLasso, shapes},
      {Tool::magicWand,
       {picker, "slider Tolerance 0..255 w100 32", "checkbox Contiguous on",
        "checkbox All layers on"}},
      {Tool::quickSelect,
       {"slider Brush 4..300 w110 30px", "checkbox All layers on", "button Select Subject"}},
      {Tool::crop,
       {"hint Drag the area to keep \u00B7 Return applies \u00B7 Esc cancels",
        "button Crop to Selection (disabled)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.tool)));
    model.setTool(c.tool);
    OptionsBar& shown = bar();
    EXPECT_EQ(describe(shown.contentItems()), c.items);
    EXPECT_EQ(shown.nameText()->shownText().toStdString(), std::string(toolName(c.tool)));
    EXPECT_TRUE(shown.pendingItems().empty());
    EXPECT_EQ(shown.editMaskSwitch(), nullptr);
  }
}

TEST_F(OptionsBarTest, TheSelectionModePickerWritesTheModelAndExplainsTheModifiers) {
  model.setTool(Tool::marquee);
  auto* picker = itemOf<SegmentedControl>(bar(), {});
  ASSERT_NE(picker, nullptr);
  std::vector<std::string> helps;
  for (const SegmentedControl::Segment& segment : picker->segments()) {
    helps.push_back(segment.help.toStdString());
  }
  EXPECT_EQ(helps, (std::vector<std::string>{"New selection", "Add (or hold Shift)",
                                             "Subtract (or hold Alt)", "Intersect (Shift + Alt)"}));
  // The bar was never shown, so the picker gets a size before a click point is computed from its
  // segments. Counting from 0, segment 2 is Subtract.
  picker->resize(picker->sizeHint());
  clickAt(*picker, picker->segmentRect(2).center());
  EXPECT_EQ(model.selectionMode(), SelectionOp::subtract);
  // The mode lasts across tools, and a change made elsewhere shows.
  model.setTool(Tool::magicWand);
  picker = itemOf<SegmentedControl>(bar(), {});
  EXPECT_EQ(picker->selectedIndex(), 2);
  model.setSelectionMode(SelectionOp::intersect);
  // Syncs the bar; the picker taken above must follow in place, without being replaced.
  bar();
  EXPECT_EQ(picker->selectedIndex(), 3);
}

TEST_F(OptionsBarTest, ThePendingActionsFollowTransformThenCropAndTheSwitchFollowsTheMask) {
  struct Case {
    const char* name;
    bool transform, crop, mask, maskEnabled;
    std::vector<std::string> pending;
  };
  // The picker's width (230 points, or what its texts need) is the mode picker test's.
  const std::vector<std::string> transform = {"picker Free Perspective Warp", "prominent Apply",
                                              "button Cancel"};
  const auto withoutWidth = [](std::vector<std::string> items) {
    // Cuts the width out of the first item: in "picker w230 Free" the w stands at 7 and the next
    // space at 11, so 11 - 6 = 5 characters go and "picker Free" is left.
    if (!items.empty() && items.front().rfind("picker w", 0) == 0) {
      items.front().erase(7, items.front().find(' ', 7) - 6);
    }
    return items;
  };
  const std::vector<std::string> crop = {"prominent Apply Crop", "button Cancel"};
  // Each row gives the states and the lines expected for them. A transform wins over a crop
  // rectangle, and a mask adds nothing to the pending items, whether it is on or off.
  const Case cases[] = {
      {"nothing pending", false, false, false, true, {}},
      {"a mask alone", false, false, true, true, {}},
      {"a mask switched off", false, false, true, false, {}},
      {"a crop rectangle", false, true, false, true, crop},
      {"a crop rectangle and a mask", false, true, true, true, crop},
      {"a transform", true, false, false, true, transform},
      {"a transform and a crop rectangle", true, true, false, true, transform},
      {"all three", true, true, true, false, transform},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from no picture, so the mask of the case before cannot carry over.
    model.setSessions({});
    model.setCurrentID(std::nullopt);
    openPhoto();
    if (c.mask) {
      model.addMask(NewMask::revealAll);
      // A new mask starts enabled, so one toggle turns it off; the edit-mask switch must still be
      // there for it.
      if (!c.maskEnabled) model.toggleMaskEnabled();
    }
    model.setEditMask(false);
    if (c.transform) {
      model.beginTransform(TransformMode::free);
      ASSERT_NE(model.transform(), nullptr);
    }
    // The crop rectangle is set after the transform has begun, yet the transform's controls take
    // the place when both are open.
    model.setCropRect(c.crop ? std::optional(RectF{4, 4, 20, 20}) : std::nullopt);
    // The tool plays no part.
    model.setTool(c.crop ? Tool::crop : Tool::brush);
    EXPECT_EQ(withoutWidth(describe(bar().pendingItems())), c.pending);
    EXPECT_EQ(bar().editMaskSwitch() != nullptr, c.mask);
    if (c.transform) model.cancelTransform();
  }
}

TEST_F(OptionsBarTest, CancelDropsTheCropRectangleWithOrWithoutACanvas) {
  // The pass without a canvas comes first, since the one set in the second pass stays on the
  // model.
  for (const bool withCanvas : {false, true}) {
    SCOPED_TRACE(withCanvas ? "with a canvas" : "without a canvas");
    auto canvas = std::make_shared<RecordingCanvasView>();
    if (withCanvas) model.setCanvas(canvas);
    model.setTool(Tool::crop);
    model.setCropRect(RectF{1, 2, 30, 20});
    ChromeButton* cancel = pendingButton(bar(), QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    // Empties the record, so the next take() holds the click's calls and not those made by setting
    // the rectangle above.
    canvas->take();
    cancel->click();
    EXPECT_FALSE(model.cropRect());
    EXPECT_EQ(canvas->take(),
              withCanvas ? std::vector<std::string>{"updateOverlay"} : std::vector<std::string>{});
    EXPECT_TRUE(describe(bar().pendingItems()).empty());
  }
}

TEST_F(OptionsBarTest, ApplyCropCropsThePictureToTheRectangle) {
  const auto document = openPhoto();
  model.setTool(Tool::crop);
  // The rectangle is x, y, width, height: an area of 20 x 10 at (4, 6) of the 64 x 48 picture
  // leaves a picture of 20 x 10.
  model.setCropRect(RectF{4, 6, 20, 10});
  pendingButton(bar(), QStringLiteral("Apply Crop"))->click();
  EXPECT_EQ(document->width(), 20);
  EXPECT_EQ(document->height(), 10);
  EXPECT_FALSE(model.cropRect());
  EXPECT_TRUE(bar().pendingItems().empty());
}

TEST_F(OptionsBarTest, TheEditMaskSwitchWritesTheModelAndHidingItChangesNothing) {
  openPhoto();
  model.addMask(NewMask::revealAll);
  model.setEditMask(false);
  MiniSwitch* toggle = bar().editMaskSwitch();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->toolTip(),
            "On: brushes and filters change the layer mask (black hides, white shows)");
  toggle->resize(toggle->sizeHint());
  clickAt(*toggle, toggle->trackRect().center().toPoint());
  EXPECT_TRUE(model.editMask());
  model.setEditMask(false);
  EXPECT_FALSE(bar().editMaskSwitch()->isChecked());
  model.setEditMask(true);
  EXPECT_TRUE(bar().editMaskSwitch()->isChecked());
  // Another picture without a mask: the switch goes, the flag stays as it was.
  model.setSessions({});
  model.setCurrentID(std::nullopt);
  EXPECT_EQ(bar().editMaskSwitch(), nullptr);
  EXPECT_TRUE(model.editMask());
}

TEST_F(OptionsBarTest, CropToSelectionIsEnabledExactlyWhileThePictureHasASelection) {
  model.setTool(Tool::crop);
  // Taken once and used up to the click below: opening a picture and selecting an area must enable
  // this same button, not make another.
  ChromeButton* crop = itemOf<ChromeButton>(bar(), QStringLiteral("Crop to Selection"));
  EXPECT_FALSE(crop->isEnabled()) << "no picture";
  const auto document = openPhoto();
  bar();
  EXPECT_FALSE(crop->isEnabled()) << "no selection";
  document->setSelection(Selection::make(Path::rect(IRect{4, 4, 10, 8}.cgRect()),
                                         SelectionOp::replace, nullptr, 64, 48, false));
  // The selection was set on the document itself, so the model is refreshed before the bar syncs.
  model.refresh();
  bar();
  EXPECT_TRUE(crop->isEnabled());
  crop->click();
  EXPECT_EQ(document->width(), 10);
  EXPECT_EQ(document->height(), 8);
  // Nothing else is ever disabled, also without a picture.
  model.setSessions({});
  model.setCurrentID(std::nullopt);
  for (const Tool tool : {Tool::move, Tool::marquee, Tool::quickSelect}) {
    model.setTool(tool);
    for (QWidget* item : bar().contentItems()) EXPECT_TRUE(item->isEnabled()) << describe(item);
  }
}

TEST_F(OptionsBarTest, AllLayersIsOneFlagForTheWandAndQuickSelect) {
  model.setTool(Tool::magicWand);
  // The box starts ticked, so the click turns the shared flag off; Quick Select must then show it
  // off as well.
  itemOf<QCheckBox>(bar(), QStringLiteral("All layers"))->click();
  EXPECT_FALSE(model.sampleAllLayers());
  itemOf<QCheckBox>(bar(), QStringLiteral("Contiguous"))->click();
  EXPECT_FALSE(model.wandContiguous());
  model.setTool(Tool::quickSelect);
  EXPECT_FALSE(itemOf<QCheckBox>(bar(), QStringLiteral("All layers"))->isChecked());
}

TEST_F(OptionsBarTest, TheLabelledSliderPrintsTheBoundValueAsPrintfDoes) {
  struct Case {
    double value;
    const char* format;
    const char* suffix;
    const char* text;
    int knob;  // where the knob rests, in ticks
  };
  // The expected knob place is value / 255 of the full travel, worked out in integers: 12.4
  // becomes end * 124 / 2550. The division cuts off the fraction, which the allowance of one tick
  // below covers.
  const int end = DoubleSlider::kContinuousTicks;
  const Case cases[] = {
      {40, "%.0f", "", "40", end * 40 / 255},
      {75, "%.0f", "%", "75%", end * 75 / 255},
      {12.4, "%.0f", "%", "12%", end * 124 / 2550},
      // Exact ties go to the even neighbour, as printf rounds them.
      {2.5, "%.0f", "", "2", end * 25 / 2550},
      {3.5, "%.0f", "", "4", end * 35 / 2550},
      {12.25, "%.1f", "", "12.2", end * 1225 / 25500},
      // Outside the range: printed as it is, the knob at the end.
      {300, "%.0f", "px", "300px", end},
      {-5, "%.0f", "", "-5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The slider is bound to this copy, so a write it made while showing 300 or -5, such as a
    // clamp to 0..255, would show as a changed value.
    double value = c.value;
    OptionSlider slider({.label = QStringLiteral("Amount"),
                         .value = Binding<double>::to(value),
                         .range = {0, 255},
                         .format = c.format,
                         .suffix = QString::fromUtf8(c.suffix)});
    EXPECT_EQ(slider.valueText().toStdString(), c.text);
    EXPECT_NEAR(slider.slider()->value(), c.knob, 1);
    EXPECT_EQ(value, c.value) << "showing never writes";
  }
}

TEST_F(OptionsBarTest, BrushBindingsFollowTheCurrentToolAndNeverMakeAnEntry) {
  model.setTool(Tool::eraser);
  // The binding looks up the current tool's brush at each read and write instead of keeping the
  // one it was made under: with the eraser it reads 60, and the same binding with the brush reads
  // 40.
  const Binding<double> size = brushBinding(model, &BrushSettings::size);
  EXPECT_EQ(size.get(), 60);
  size.set(5000);  // no clamp: the slider's range is the only bound
  EXPECT_EQ(model.brushes().at("eraser").size, 5000);
  // The same binding under another tool reads and writes that tool's brush.
  model.setTool(Tool::brush);
  EXPECT_EQ(size.get(), 40);
  // A tool without an entry reads 0 and ignores writes.
  model.setTool(Tool::move);
  const auto before = model.brushes();
  EXPECT_EQ(size.get(), 0);
  size.set(12);
  EXPECT_EQ(model.brushes(), before);
  EXPECT_FALSE(model.brushes().contains("move"));
  // Percent wrapping reads times 100 and writes a hundredth.
  model.setTool(Tool::brush);
  const Binding<double> opacity = percent(brushBinding(model, &BrushSettings::opacity));
  EXPECT_EQ(opacity.get(), 100);
  opacity.set(25);
  EXPECT_EQ(model.brushes().at("brush").opacity, 0.25);
}

TEST_F(OptionsBarTest, ARetouchBindingKeepsTheKindOfTheToolItWasMadeUnder) {
  model.setTool(Tool::move);
  // Made under Move, which has no retouch kind, so this binding stays empty even after Clone
  // becomes current: it reads 0 and its write of 0.3 goes nowhere.
  const Binding<double> none = retouchBinding(model, &RetouchSettings::strength);
  model.setTool(Tool::clone);
  const auto before = model.retouch();
  EXPECT_EQ(none.get(), 0);
  none.set(0.3);
  EXPECT_EQ(model.retouch(), before);

  // Built inside the lambda so that Dodge is current at that moment. The kind is fixed there, and
  // the later write must go to Dodge although Burn is current by then.
  const Binding<double> dodge = [&] {
    model.setTool(Tool::dodge);
    return retouchBinding(model, &RetouchSettings::strength);
  }();
  model.setTool(Tool::burn);
  dodge.set(0.7);
  EXPECT_EQ(model.retouch().at("dodge").strength, 0.7);
  EXPECT_EQ(model.retouch().at("burn").strength, before.at("burn").strength);
  EXPECT_EQ(dodge.get(), 0.7);
  // Without an entry for its kind it reads 0 and makes none.
  model.updateRetouch([](LumatelModel::RetouchTable& table) { table.erase("dodge"); });
  EXPECT_EQ(dodge.get(), 0);
  dodge.set(0.2);
  EXPECT_FALSE(model.retouch().contains("dodge"));
}

TEST_F(OptionsBarTest, ABindingWriteReachesTheDictionaryAtOnceAndTheStoreAtTheNextToolChange) {
  model.setTool(Tool::brush);
  // Starts recording after the tool is set, because a tool change is itself what saves the
  // brushes.
  WrittenKeys written;
  brushBinding(model, &BrushSettings::size).set(77.5);
  EXPECT_EQ(model.brushes().at("brush").size, 77.5);
  EXPECT_TRUE(written.keys.empty());
  model.setTool(Tool::eraser);
  EXPECT_NE(
      std::find(written.keys.begin(), written.keys.end(), LumatelModel::kBrushesKey.toStdString()),
      written.keys.end());
  // A second model, made from what was stored, plays the next launch and must find the size of
  // 77.5.
  const LumatelModel relaunched(true);
  EXPECT_EQ(relaunched.brushes().at("brush").size, 77.5);
}

TEST_F(OptionsBarTest, DraggingTheToleranceWritesEveryStepWithoutRebuilding) {
  model.setTool(Tool::magicWand);
  OptionsBar& shown = bar();
  shown.show();
  settle();
  // The drag works on this one widget. If a write of the tolerance remade the content, the slider
  // would be deleted under the mouse and this pointer would turn null.
  const QPointer<DoubleSlider> slider =
      itemOf<OptionSlider>(shown, QStringLiteral("Tolerance"))->slider();
  const int rebuilds = shown.rebuildCount();
  QStyleOptionSlider option;
  // The style is asked where the handle lies, and it needs the range and position filled in by
  // hand, as initFrom() copies just the general widget state.
  option.initFrom(slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = option.sliderValue = slider->value();
  const QPoint handle =
      slider->style()
          ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
          .center();
  // The press has to land on the handle itself; beside it a style may page or jump instead of
  // starting a drag.
  QTest::mousePress(slider, Qt::LeftButton, {}, handle);
  ASSERT_TRUE(slider->isSliderDown());
  std::vector<double> written;
  for (int step = 1; step <= 6; ++step) {
    // Moves 7 pixels further each step, up to 42. On a slider at most 100 wide, 7 pixels cover
    // about 18 of the 255 units or more, so neighbouring steps give different values.
    QTest::mouseMove(slider, handle + QPoint(7 * step, 0));
    settle();
    ASSERT_FALSE(slider.isNull()) << "the slider was made anew at step " << step;
    written.push_back(model.wandTolerance());
    EXPECT_EQ(model.wandTolerance(), slider->doubleValue()) << "step " << step;
    EXPECT_EQ(itemOf<OptionSlider>(shown, QStringLiteral("Tolerance"))->valueText(),
              printfNumber("%.0f", model.wandTolerance()));
  }
  QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(42, 0));
  settle();
  // Sorted here and without equal neighbours below means strictly rising values, from a start of
  // 32.
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
  EXPECT_GT(written.back(), 32);
  EXPECT_EQ(std::adjacent_find(written.begin(), written.end()), written.end())
      << "every step wrote a new value";
  EXPECT_EQ(shown.rebuildCount(), rebuilds);
  EXPECT_FALSE(slider.isNull());
  // A later change of tool makes the content once, and the old slider goes.
  model.setTool(Tool::quickSelect);
  settle();
  EXPECT_EQ(shown.rebuildCount(), rebuilds + 1);
  EXPECT_TRUE(slider.isNull());
}

TEST_F(OptionsBarTest, TheModePickerAsksTheModelAndShowsTheModelsMode) {
  openPhoto();
  model.beginTransform(TransformMode::free);
  ASSERT_NE(model.transform(), nullptr);
  auto* picker = qobject_cast<SegmentedControl*>(bar().pendingItems().at(0));
  ASSERT_NE(picker, nullptr);
  // 230 points wide, or as much wider as "Perspective" needs to show whole.
  EXPECT_GE(picker->maximumWidth(), 230);
  EXPECT_EQ(picker->cutTexts(), QStringList{});
  QSignalSpy chosen(picker, &SegmentedControl::activated);
  clickAt(*picker, picker->segmentRect(2).center());
  EXPECT_EQ(chosen.count(), 1);
  // The model's mode and the one inside the running transform are read separately, and the click
  // must change both.
  EXPECT_EQ(model.transformMode(), TransformMode::warp);
  EXPECT_EQ(model.transform()->mode(), TransformMode::warp);
  EXPECT_EQ(picker->selectedIndex(), 2);
  // It shows what the model holds, however the model came to it.
  model.setTransformMode(TransformMode::perspective);
  bar();
  EXPECT_EQ(picker->selectedIndex(), 1);
  EXPECT_EQ(bar().pendingItems().at(0), picker) << "a change of mode is no change of structure";
}

TEST_F(OptionsBarTest, ApplyAndCancelEachEndTheTransform) {
  for (const char* action : {"Apply", "Cancel"}) {
    SCOPED_TRACE(action);
    const auto document = openPhoto();
    // Counted per picture, as Apply must add one history step and Cancel none.
    const std::size_t steps = document->history().size();
    model.setTool(Tool::crop);
    model.beginTransform(TransformMode::free);
    ASSERT_NE(model.transform(), nullptr);
    // Set while the transform runs, so the crop's own buttons stay hidden until the transform
    // ends.
    model.setCropRect(RectF{2, 2, 10, 10});
    EXPECT_EQ(describe(bar().pendingItems()).size(), 3u) << "the transform's controls first";
    pendingButton(bar(), QString::fromUtf8(action))->click();
    EXPECT_EQ(model.transform(), nullptr);
    EXPECT_EQ(document->history().size(), steps + (std::string(action) == "Apply" ? 1 : 0));
    // The crop rectangle is still there: its buttons take the transform's place.
    EXPECT_EQ(describe(bar().pendingItems()),
              (std::vector<std::string>{"prominent Apply Crop", "button Cancel"}));
    model.setCropRect(std::nullopt);
  }
}

TEST_F(OptionsBarTest, SelectSubjectAndSelectSkySetTheBusyText) {
  struct Case {
    Tool tool;
    const char* button;
    const char* busy;
  };
  const Case cases[] = {
      {Tool::marquee, "Select Subject", "Finding the subject\u2026"},
      {Tool::lasso, "Select Sky", "Finding the sky\u2026"},
      {Tool::quickSelect, "Select Subject", "Finding the subject\u2026"},
  };
  openPhoto();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    model.setTool(c.tool);
    itemOf<ChromeButton>(bar(), QString::fromUtf8(c.button))->click();
    EXPECT_EQ(model.busy(), std::optional<std::string>(c.busy));
    // The search ends on its own; the next case starts from an idle model.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }, 30000));
    // Clears an alert the search may have left, so that the next case does not start with one.
    model.setAlert(std::nullopt);
  }
}

}  // namespace
}  // namespace lumatel
