// The options of the brushes, the retouch brushes, red eye, gradient, bucket, text, shape and
// the view tools.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/ChromeButton.h"
#include "app/kit/DoubleSlider.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/FontMenu.h"
#include "app/kit/LookText.h"
#include "app/kit/PopupMenuButton.h"
#include "app/kit/SegmentedControl.h"
#include "app/model/tests/RecordingCanvasView.h"
#include "app/window/OptionsBar.h"
#include "app/window/tests/WindowTestSupport.h"
#include "engine/paint/BrushLibrary.h"

namespace lumatel {
namespace {

// One item of the bar as the tests compare it: its kind, texts, width in points and the value
// it shows.
std::string describe(const QWidget* item) {
  // The kinds are tried in turn and the first match names the item. A slider's bounds are cut to
  // whole numbers, while its value is the text the row shows with its unit, as in "slider Size
  // 1..500 w110 40px".
  if (const auto* slider = qobject_cast<const OptionSlider*>(item)) {
    const DoubleSlider* knob = slider->slider();
    return "slider " + slider->label().toStdString() + " " + std::to_string(int(knob->lower())) +
           ".." + std::to_string(int(knob->upper())) + " w" + std::to_string(knob->maximumWidth()) +
           " " + slider->valueText().toStdString();
  }
  if (const auto* font = qobject_cast<const FontMenu*>(item)) {
    return "font w" + std::to_string(font->maximumWidth()) + " " + font->title().toStdString();
  }
  // A preset menu is recognized by a button inside the item, since findChild looks only below the
  // widget it is called on. The width is therefore the outer item's, and the title the inner
  // button's.
  if (const auto* menu = item->findChild<PopupMenuButton*>()) {
    return "menu w" + std::to_string(item->maximumWidth()) + " " + menu->title().toStdString();
  }
  if (const auto* box = qobject_cast<const QCheckBox*>(item)) {
    return "checkbox " + box->text().toStdString() + (box->isChecked() ? " on" : " off");
  }
  if (const auto* combo = qobject_cast<const QComboBox*>(item)) {
    std::string text = "choice w" + std::to_string(combo->maximumWidth());
    for (int index = 0; index < combo->count(); ++index) {
      // Brackets mark the current entry, so one string covers the entries, their order and the
      // choice: "Shadows [Midtones] Highlights" has index 1 current. With no current entry nothing
      // is bracketed.
      text += (index == combo->currentIndex() ? " [" : " ") + combo->itemText(index).toStdString() +
              (index == combo->currentIndex() ? "]" : "");
    }
    return text;
  }
  if (const auto* button = qobject_cast<const ChromeButton*>(item)) {
    return std::string(button->isProminent() ? "prominent " : "button ") +
           button->text().toStdString();
  }
  if (const auto* picker = qobject_cast<const SegmentedControl*>(item)) {
    std::string text = "picker w" + std::to_string(picker->maximumWidth());
    for (int index = 0; index < int(picker->segments().size()); ++index) {
      const std::string name = picker->segments()[std::size_t(index)].text.toStdString();
      text += picker->selectedIndex() == index ? " [" + name + "]" : " " + name;
    }
    return text;
  }
  if (const auto* tip = qobject_cast<const ElidedLabel*>(item)) {
    return "tip " + tip->text().toStdString();
  }
  if (const auto* text = qobject_cast<const LookText*>(item)) {
    return "text " + text->shownText().toStdString();
  }
  // No expected list holds this word, so an item of a kind not handled above makes the comparison
  // fail instead of being skipped.
  return "unknown";
}

std::vector<std::string> describe(const std::vector<QWidget*>& items) {
  std::vector<std::string> all;
  for (const QWidget* item : items) all.push_back(describe(item));
  return all;
}

// Drives an options bar built directly on the fixture's model. Tests change the model or work a
// control, then compare the other side. Controls are looked up by their position in the bar, so a
// changed item order also breaks the indexes used below.
class ToolOptionsTest : public windowtest::WindowTest {
 protected:
  void TearDown() override {
    // The bar was built on the model, so it goes before the base fixture takes down its own state.
    bar_.reset();
    WindowTest::TearDown();
  }
  OptionsBar& bar() {
    // Built on first use and kept for the whole test, so a test can prepare the model beforehand.
    if (!bar_) {
      bar_ = std::make_unique<OptionsBar>(model);
      bar_->resize(1600, bar_->height());
    }
    // Each call brings the bar up to date at once, without the event loop. After setTool, a call
    // to this or to a helper that uses it is enough to see the new tool's items. A test about the
    // delayed sync has to use bar_ directly.
    bar_->syncNow();
    return *bar_;
  }
  template <class Control>
  Control* item(int index) {
    // An item of another kind gives null, and an index past the end throws from at().
    return qobject_cast<Control*>(bar().contentItems().at(std::size_t(index)));
  }
  OptionSlider* slider(int index) { return item<OptionSlider>(index); }
  // Moves the slider as a user does: the knob moves and the slider announces the value.
  static void move(OptionSlider* row, double value) {
    // Setting the value and announcing it are separate steps here. The signal carries what the
    // slider holds afterwards, not the number asked for, so any rounding in the slider reaches the
    // model as well.
    row->slider()->setDoubleValue(value);
    Q_EMIT row->slider()->doubleValueChanged(row->slider()->doubleValue());
  }
  // The slider's own keyboard: Home and End take it to its ends.
  static void key(OptionSlider* row, Qt::Key end) { QTest::keyClick(row->slider(), end); }
  // Works for tools whose first item is the preset menu. For a tool that starts with something
  // else, findChild gives null.
  PopupMenuButton* presets() { return bar().contentItems().at(0)->findChild<PopupMenuButton*>(); }
  // Chooses the preset of that name from the menu, opened as a user opens it.
  void choosePreset(const std::string& name) {
    PopupMenuButton* menu = presets();
    ASSERT_NE(menu, nullptr);
    // The menu stays empty until it is built, so without this call the loops below would find no
    // preset.
    menu->buildMenu();
    for (QAction* submenu : menu->popupMenu()->actions()) {
      for (QAction* preset : submenu->menu()->actions()) {
        // Names must match exactly. The return leaves both loops, so the failure below is reached
        // only when no preset has the name.
        if (preset->text().toStdString() == name) return preset->trigger();
      }
    }
    FAIL() << "no preset " << name;
  }
  // Throws when the tool has no entry, so a test that erased one asks contains() instead. It
  // returns a reference: to compare before and after, copy the result into a value first.
  const BrushSettings& entry(Tool tool) { return model.brushes().at(std::string(rawValue(tool))); }
  const RetouchSettings& retouchEntry(RetouchKind kind) {
    return model.retouch().at(std::string(rawValue(kind)));
  }

  std::unique_ptr<OptionsBar> bar_;
};

TEST_F(ToolOptionsTest, EachToolShowsItsItemsInOrderWithTheStartingValues) {
  struct Case {
    Tool tool;
    std::vector<std::string> items;
  };
  // The retouch brushes share these two sliders, with the same ranges and widths, and differ only
  // in their starting values.
  const auto retouchPair = [](const char* size, const char* hardness) {
    return std::vector<std::string>{std::string("slider Size 2..400 w110 ") + size,
                                    std::string("slider Hardness 0..100 w70 ") + hardness};
  };
  const auto with = [](std::vector<std::string> items, std::vector<std::string> more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
  };
  const std::string tones = "choice w110 Shadows [Midtones] Highlights";
  // Move, crop and the selection tools have no row here. Fractions appear as whole percents, so an
  // opacity of 1 reads "100%".
  const Case cases[] = {
      {Tool::brush,
       {"menu w140 Soft Round", "slider Size 1..500 w110 40px", "slider Opacity 1..100 w80 100%",
        "slider Hardness 0..100 w80 0%"}},
      {Tool::eraser,
       {"menu w140 Soft Eraser", "slider Size 1..500 w110 60px", "slider Opacity 1..100 w80 100%",
        "slider Hardness 0..100 w80 0%"}},
      {Tool::smudge,
       {"menu w140 Smudge", "slider Size 1..500 w110 40px", "slider Opacity 1..100 w80 100%",
        "slider Hardness 0..100 w80 40%", "slider Strength 0..100 w80 60%"}},
      {Tool::clone, with(retouchPair("40px", "60%"), {"text Alt-click a source first"})},
      {Tool::heal, with(retouchPair("40px", "60%"), {"text Alt-click a source first"})},
      {Tool::spotHeal, retouchPair("30px", "50%")},
      {Tool::dodge, with(retouchPair("40px", "50%"), {"slider Exposure 1..100 w80 35%", tones})},
      {Tool::burn, with(retouchPair("40px", "50%"), {"slider Exposure 1..100 w80 35%", tones})},
      {Tool::sponge, with(retouchPair("40px", "50%"), {"slider Strength 1..100 w80 50%",
                                                       "choice w130 [Remove color] Add color"})},
      {Tool::blur, with(retouchPair("50px", "50%"), {"slider Strength 1..100 w80 50%"})},
      {Tool::sharpen, with(retouchPair("50px", "50%"), {"slider Strength 1..100 w80 50%"})},
      {Tool::redEye, {"slider Pupil size 4..200 w110 28px", "button Auto Red Eye"}},
      {Tool::gradient,
       {"picker w210 [Linear] Radial Reflected", "text Paint color \u2192 second color"}},
      {Tool::bucket, {"slider Tolerance 0..255 w100 32"}},
      {Tool::text,
       {"font w150 Helvetica Neue", "slider Size 6..600 w90 72pt", "checkbox Bold on",
        "checkbox Italic off"}},
      {Tool::shape,
       {"choice w130 Rectangle [Rounded Rect] Ellipse Line Polygon Star Arrow",
        "checkbox Outline off", "slider Line 1..60 w70 4px"}},
      {Tool::eyedropper, {"tip Click to pick a color from the picture."}},
      {Tool::hand, {"tip Drag to scroll the canvas (or hold Space with any tool)."}},
      {Tool::zoom, {"tip Click to zoom in, Alt-click to zoom out."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.tool)));
    model.setTool(c.tool);
    // Comparing whole lists catches a missing, extra or misplaced item as well as a wrong range,
    // width or value.
    EXPECT_EQ(describe(bar().contentItems()), c.items);
  }
}

TEST_F(ToolOptionsTest, ThePresetMenuListsTheLibraryByCategoryAndBuildsOnFirstOpening) {
  model.setTool(Tool::eraser);
  PopupMenuButton* menu = presets();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->isMenuBuilt());
  EXPECT_TRUE(menu->popupMenu()->actions().isEmpty());
  // popup() returns at once, where exec() would wait for the user. Opening the menu must fill it,
  // and the actions must still be there after it is hidden.
  menu->popupMenu()->popup(QPoint(0, 0));
  menu->popupMenu()->hide();
  EXPECT_TRUE(menu->isMenuBuilt());

  // Both sides are flattened to "category/name", so a single comparison covers the grouping, the
  // names and the order.
  std::vector<std::string> shown, library;
  for (QAction* submenu : menu->popupMenu()->actions()) {
    ASSERT_NE(submenu->menu(), nullptr);
    // An ampersand in a category is shown, not taken as a mnemonic.
    const std::string category = submenu->menu()->title().replace("&&", "&").toStdString();
    for (QAction* preset : submenu->menu()->actions()) {
      EXPECT_FALSE(preset->isCheckable());
      shown.push_back(category + "/" + preset->text().replace("&&", "&").toStdString());
    }
  }
  // The expected order is that of the categories first, then the library's own order within each
  // category.
  for (const std::string& category : BrushLibrary::categories()) {
    for (const BrushSettings& brush : BrushLibrary::builtIn()) {
      if (brush.category == category) library.push_back(category + "/" + brush.name);
    }
  }
  EXPECT_EQ(shown, library);
}

TEST_F(ToolOptionsTest, APresetReplacesTheCurrentToolsEntryAlone) {
  // Copies, not references, so that they still hold the old settings after the preset is chosen.
  const BrushSettings brushBefore = entry(Tool::brush);
  const BrushSettings smudgeBefore = entry(Tool::smudge);
  model.setTool(Tool::eraser);
  bar();
  // A size changed first is not kept: the whole entry becomes the preset.
  move(slider(1), 321);
  // Makes sure the changed size really reached the entry. Otherwise the comparison after the
  // preset would not show that the size was replaced.
  ASSERT_NEAR(entry(Tool::eraser).size, 321, 0.1);
  choosePreset("Hard Round");
  EXPECT_EQ(entry(Tool::eraser), BrushLibrary::named("Hard Round").value());
  EXPECT_EQ(entry(Tool::brush), brushBefore);
  EXPECT_EQ(entry(Tool::smudge), smudgeBefore);
  EXPECT_EQ(presets()->title(), "Hard Round");
  // The expected text is worked out from the library, so a preset given another size does not
  // break the test. The int drops any fraction.
  EXPECT_EQ(slider(1)->valueText().toStdString(),
            std::to_string(int(BrushLibrary::named("Hard Round")->size)) + "px");
}

TEST_F(ToolOptionsTest, AToolWithoutAnEntryShowsZeroIgnoresWritesAndAPresetMakesIt) {
  model.updateBrushes([](LumatelModel::Brushes& entries) { entries.erase("smudge"); });
  model.setTool(Tool::smudge);
  EXPECT_EQ(describe(bar().contentItems()),
            (std::vector<std::string>{
                "menu w140 Brush", "slider Size 1..500 w110 0px", "slider Opacity 1..100 w80 0%",
                "slider Hardness 0..100 w80 0%", "slider Strength 0..100 w80 0%"}));
  move(slider(1), 90);
  // The move was dropped and did not create an entry. Choosing a preset, next, is what creates
  // one.
  EXPECT_FALSE(model.brushes().contains("smudge"));
  choosePreset("Smudge");
  EXPECT_EQ(entry(Tool::smudge).name, "Smudge");
  EXPECT_EQ(presets()->title(), "Smudge");
}

TEST_F(ToolOptionsTest, PercentSlidersStoreFractionsAndOnlyTheLowerEndDiffers) {
  model.setTool(Tool::smudge);
  bar();
  // Items 2, 3 and 4 are Opacity, Hardness and Strength. Home takes Opacity to 1, stored as 1 /
  // 100 = 0.01, but Hardness to 0. Strength at 80 is stored as 0.8.
  key(slider(2), Qt::Key_Home);
  key(slider(3), Qt::Key_Home);
  move(slider(4), 80);
  EXPECT_DOUBLE_EQ(entry(Tool::smudge).opacity, 0.01);
  EXPECT_DOUBLE_EQ(entry(Tool::smudge).hardness, 0);
  EXPECT_DOUBLE_EQ(entry(Tool::smudge).strength, 0.8);
  // Retouch: the third slider stops at 1, so its lowest position stores 0.01, never 0.
  model.setTool(Tool::blur);
  bar();
  key(slider(2), Qt::Key_Home);
  // Hardness is item 1 for a retouch brush. Its upper end of 100 is stored as 1.
  key(slider(1), Qt::Key_End);
  EXPECT_DOUBLE_EQ(retouchEntry(RetouchKind::blur).strength, 0.01);
  EXPECT_DOUBLE_EQ(retouchEntry(RetouchKind::blur).hardness, 1);
}

TEST_F(ToolOptionsTest, TheToneRangeIsTheCurrentToolsAndTheSpongeModeAlwaysTheSponges) {
  model.setTool(Tool::burn);
  auto* range = item<QComboBox>(3);
  ASSERT_NE(range, nullptr);
  range->setCurrentIndex(2);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it by
  // hand. Index 2 is Highlights.
  Q_EMIT range->activated(2);
  EXPECT_EQ(retouchEntry(RetouchKind::burn).range, ToneRange::highlights);
  EXPECT_EQ(retouchEntry(RetouchKind::dodge).range, ToneRange::midtones);
  model.setTool(Tool::dodge);
  EXPECT_EQ(item<QComboBox>(3)->currentText(), "Midtones");

  model.setTool(Tool::sponge);
  auto* mode = item<QComboBox>(3);
  ASSERT_NE(mode, nullptr);
  // Only the signal is sent and the box itself is not moved, so the index has to come from the
  // signal: 1 is "Add color", stored as saturate.
  Q_EMIT mode->activated(1);
  EXPECT_TRUE(retouchEntry(RetouchKind::sponge).saturate);
  model.setTool(Tool::blur);
  // Syncing on another tool in between makes the bar show different items, so coming back to the
  // sponge has to read the stored mode.
  bar();
  model.setTool(Tool::sponge);
  EXPECT_EQ(item<QComboBox>(3)->currentText(), "Add color");
}

TEST_F(ToolOptionsTest, ARetouchKindWithoutAnEntryShowsItsDefaultsAndIgnoresWrites) {
  model.updateRetouch([](LumatelModel::RetouchTable& entries) {
    entries.erase("dodge");
    entries.erase("sponge");
  });
  // A copy taken after the erasing. The comparison at the end then fails if any write below adds
  // an entry back or changes another one.
  const LumatelModel::RetouchTable before = model.retouch();
  model.setTool(Tool::dodge);
  EXPECT_EQ(describe(bar().contentItems()),
            (std::vector<std::string>{
                "slider Size 2..400 w110 0px", "slider Hardness 0..100 w70 0%",
                "slider Exposure 1..100 w80 0%", "choice w110 Shadows [Midtones] Highlights"}));
  move(slider(0), 99);
  Q_EMIT item<QComboBox>(3)->activated(0);
  model.setTool(Tool::sponge);
  // Without an entry the choices fall back to Midtones and Remove color, while the numbers fall
  // back to zero.
  EXPECT_EQ(describe(bar().contentItems()).back(), "choice w130 [Remove color] Add color");
  Q_EMIT item<QComboBox>(3)->activated(1);
  EXPECT_EQ(model.retouch(), before);
}

TEST_F(ToolOptionsTest, TheSourceTextReadsTheSourceAgainAtEverySync) {
  auto canvas = std::make_shared<RecordingCanvasView>();
  model.setCanvas(canvas);
  model.setCloneSource(std::nullopt);
  model.setTool(Tool::heal);
  auto* status = bar().findChild<LookText*>("sourceStatus");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->shownText(), "Alt-click a source first");
  // The canvas sets the source quietly, then writes the status line, which announces.
  model.setCloneSource(PointF{12, 30});
  // Runs any sync that might be waiting. The text stays old because setting the source schedules
  // none.
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar_->isSyncPending());
  EXPECT_EQ(status->shownText(), "Alt-click a source first");
  model.setStatus("Source set");
  ASSERT_TRUE(bar_->isSyncPending());
  QCoreApplication::processEvents();
  // Looked up through bar_, because bar() would sync by itself and hide a missed announcement. The
  // label is fetched again in case the sync replaced it.
  EXPECT_EQ(bar_->findChild<LookText*>("sourceStatus")->shownText(), "Source set \u2713");
  // Both source brushes share the one source.
  model.setTool(Tool::clone);
  EXPECT_EQ(bar().findChild<LookText*>("sourceStatus")->shownText(), "Source set \u2713");
}

// Whether any pixel of the image is within a small distance of `color`.
bool showsColor(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // The distance is the sum of the three channel differences, and alpha is ignored. Against
      // orange (255, 149, 0), a pixel (250, 140, 8) gives 5 + 9 + 8 = 22 and matches, while (245,
      // 140, 5) gives 24 and does not.
      if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
              std::abs(pixel.blue() - color.blue()) <
          24) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(ToolOptionsTest, TheSourceTextIsOrangeUntilASourceIsSetThenTheAccent) {
  const QColor orange(255, 149, 0);
  const QColor accent = Look::current().accent.color();
  model.setTool(Tool::clone);
  for (const bool set : {false, true}) {
    SCOPED_TRACE(set ? "set" : "not set");
    model.setCloneSource(set ? std::optional(PointF{1, 1}) : std::nullopt);
    auto* status = bar().findChild<LookText*>("sourceStatus");
    ASSERT_NE(status, nullptr);
    const QImage image = lumatel::testing::renderWidget(*status, status->sizeHint());
    // Each color must be present in one state and absent in the other. This can hold only while
    // the accent is clearly different from the orange.
    EXPECT_EQ(showsColor(image, orange), !set);
    EXPECT_EQ(showsColor(image, accent), set);
  }
}

TEST_F(ToolOptionsTest, RecordControlsWriteTheWholeRecordWithOneFieldChanged) {
  model.setTool(Tool::shape);
  // A copy of the whole record, changed field by field alongside the controls, so a control that
  // resets another field is caught.
  ShapeSpec expected = model.shapeSpec();
  item<QCheckBox>(1)->click();
  expected.strokeEnabled = true;
  EXPECT_EQ(model.shapeSpec(), expected);
  // Entries count from 0, Rectangle first, so 5 is Star.
  Q_EMIT item<QComboBox>(0)->activated(5);
  expected.kind = ShapeKind::star;
  EXPECT_EQ(model.shapeSpec(), expected);

  model.setTool(Tool::text);
  TextSpec text = model.textSpec();
  item<QCheckBox>(3)->click();
  text.italic = true;
  EXPECT_EQ(model.textSpec(), text);
  // A stored size beyond the range shows as it is.
  text.size = 800;
  model.setTextSpec(text);
  // The range ends at 600, yet the text reads 800pt and the model keeps 800: showing a value must
  // not write a clamped one back.
  EXPECT_EQ(slider(1)->valueText(), "800pt");
  EXPECT_EQ(model.textSpec().size, 800);
}

TEST_F(ToolOptionsTest, PlainSettingsAndTheFontMenuWriteTheModel) {
  model.setTool(Tool::bucket);
  key(slider(0), Qt::Key_Home);
  // The tolerance is stored as the slider's own number, not as a fraction.
  EXPECT_EQ(model.bucketTolerance(), 0);
  key(slider(0), Qt::Key_End);
  EXPECT_EQ(model.bucketTolerance(), 255);

  model.setTool(Tool::gradient);
  auto* shape = item<SegmentedControl>(0);
  // Nothing here shows the bar, so the control gets its size by hand before a segment's rectangle
  // is used to aim the click. Segment 2 is Reflected.
  shape->resize(shape->sizeHint());
  QTest::mouseClick(shape, Qt::LeftButton, {}, shape->segmentRect(2).center());
  EXPECT_EQ(model.gradientKind(), GradientKind::reflected);
  model.setTool(Tool::brush);
  bar();
  model.setTool(Tool::gradient);
  EXPECT_EQ(item<SegmentedControl>(0)->selectedIndex(), 2);

  model.setTool(Tool::text);
  auto* font = item<FontMenu>(0);
  ASSERT_NE(font, nullptr);
  // front() needs at least one family. The first action of the menu is expected to be that same
  // family.
  ASSERT_FALSE(FontMenu::families().isEmpty());
  font->buildMenu();
  const QString family = FontMenu::families().front();
  font->popupMenu()->actions().front()->trigger();
  EXPECT_EQ(model.textSpec().fontFamily, family.toStdString());
  EXPECT_EQ(item<FontMenu>(0)->title(), family);
}

TEST_F(ToolOptionsTest, AutoRedEyeAsksTheModel) {
  model.setTool(Tool::redEye);
  // Cleared after the tool is chosen, so any text found below could only come from the click.
  model.setStatus("");
  item<ChromeButton>(1)->click();
  // Without a picture the model does nothing and says nothing.
  EXPECT_EQ(model.status(), "");
}

}  // namespace
}  // namespace lumatel
