// The adjustment editor: each kind's layout, every bound field worked as a user works it, the
// fallbacks of short stored lists, the view's own channel and tonal range, Auto Levels, the
// curve reset and the photo-filter presets.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <cmath>
#include <functional>
#include <memory>

#include "app/kit/tests/KitTestSupport.h"
#include "app/panels/AdjustmentEditor.h"
#include "app/panels/CurvesEditor.h"
#include "app/panels/HistogramCache.h"
#include "app/panels/HistogramView.h"
#include "app/panels/tests/EditorTestSupport.h"
#include "engine/document/tests/RendererFixture.h"

namespace lumatel {
namespace {

using namespace editortest;

// A picture of grey levels (mostly 100, with 2 % at 20 and 2 % at 220) under one adjustment
// layer of every kind, each named by its kind's stored name.
struct AdjustEditorFixture : ModelFixture {
  // The same document the session holds, so tests can compare what was really stored with what the
  // controls show.
  std::shared_ptr<LumatelDocument> document;
  // Keyed by the kind's stored name, the string the tests pass to open() and spec(). An unknown
  // name makes at() throw.
  std::map<std::string, Uuid> ids;
  // One editor at a time. open() replaces it, so a reference returned by an earlier open() must
  // not be used afterwards.
  std::unique_ptr<AdjustmentEditor> editor;

  // The edit callback runs on the settings of every kind, not just the one a test opens, and
  // before the history is reset, so its changes are the starting state and not a step.
  explicit AdjustEditorFixture(int width = 200, int height = 100,
                         std::function<void(AdjustmentSpec&)> edit = {}) {
    const TileGrid grid(width, height);
    std::vector<LumatelLayer> layers;
    layers.push_back(
        pixelLayerOf("Photo", rasterOf(grid, [width](int x, int) {
                       // Whole-number arithmetic keeps the tails at exactly 2 %. For a width of
                       // 200, x * 50 < 200 holds for columns 0 to 3 and x * 50 >= 9800 for columns
                       // 196 to 199, four columns each. A width of 1500 gives 30 columns at each
                       // end.
                       const int g = x * 50 < width ? 20 : x * 50 >= 49 * width ? 220 : 100;
                       const auto v = static_cast<std::uint8_t>(g);
                       return RGBA8{v, v, v, 255};
                     })));
    for (const AdjustmentType type : allCases<AdjustmentType>()) {
      AdjustmentSpec spec(type);
      if (edit) edit(spec);
      LumatelLayer layer = adjustmentLayerOf(spec);
      layer.name = std::string(rawValue(type));
      layer.isVisible = false;  // the picture stays the photo's
      // The name and id are read here because the next line moves the layer away.
      ids.emplace(layer.name, layer.id);
      layers.push_back(std::move(layer));
    }
    document =
        std::make_shared<LumatelDocument>(width, height, 72, std::move(layers), std::nullopt);
    // With the test clock in place, time passes for the document only when a test advances it, so
    // edits made in a row happen at the same moment.
    document->setClock(clock.clock());
    document->resetHistory();
    auto session = std::make_shared<DocSession>(document, "Adjust", std::nullopt);
    model.updateSessions([&](LumatelModel::Sessions& sessions) { sessions.push_back(session); });
    model.setCurrentID(session->id());
  }
  ~AdjustEditorFixture() {
    // The order matters. Finishing the cache can still deliver counts to a waiting Auto Levels
    // press, so it happens while the editor is alive. The editor then goes before the model it
    // refers to, which as part of the base class outlives this destructor's body.
    HistogramCache::shared().finish();
    editor.reset();
    testing::settle();
  }

  // Builds a fresh editor on the layer of the given kind. The new one is constructed before the
  // assignment destroys the old one. The fixed size gives the controls room to be clicked, and
  // syncNow() fills the layout so that a test can look up controls at once.
  AdjustmentEditor& open(const std::string& kind) {
    editor = std::make_unique<AdjustmentEditor>(model, ids.at(kind));
    editor->resize(300, 900);
    editor->show();
    editor->syncNow();
    return *editor;
  }
  // Returns a copy, so a result taken before an edit stays a snapshot to compare with. The
  // unchecked dereference relies on ids holding adjustment layers only.
  AdjustmentSpec spec(const std::string& kind) const {
    return *document->layer(ids.at(kind))->adjustment;
  }
  // Needed between a change and a reading of the controls: the stored settings can be read
  // straight after an edit, but the rows are read only once the editor has caught up.
  void sync() {
    testing::settle();
    editor->syncNow();
  }
  // Tests compare this with a count taken earlier rather than with a fixed number, so the
  // history's starting size does not matter.
  std::size_t steps() const { return document->history().size(); }
  std::string lastStep() const { return document->history().back().name; }
};

// The named controls of the editor's current layout, in order.
std::vector<std::string> controlNames(const AdjustmentEditor& editor) {
  std::vector<std::string> names;
  if (!editor.body()) return names;
  for (const QWidget* widget : editor.body()->findChildren<QWidget*>()) {
    // isVisibleTo() asks whether the widget would show if the body did, so a control hidden within
    // the layout is left out whatever the state of the window. Unnamed helper widgets are dropped
    // too.
    if (!widget->isVisibleTo(editor.body()) || widget->objectName().isEmpty()) continue;
    // Only these types count as controls, so a named label or container does not appear in the
    // list. QAbstractButton takes in check boxes as well as push buttons.
    if (qobject_cast<const SliderRow*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
        qobject_cast<const SegmentedControl*>(widget) ||
        qobject_cast<const HistogramView*>(widget) || qobject_cast<const CurvesEditor*>(widget)) {
      names.push_back(widget->objectName().toStdString());
    }
  }
  return names;
}

// Joins with single spaces and none at the start. An empty list gives an empty string, which is
// what the layout without controls is compared with.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
  return out;
}

// The value text of a slider row, without its tick.
std::string valueOf(AdjustmentEditor& editor, const char* name) {
  return control<SliderRow>(editor, name)->valueText().toStdString();
}

TEST(AdjustmentEditorTest, EachKindHasItsLayout) {
  // The order of the names is part of the expectation, since the joined text is compared whole. A
  // control that is added, hidden, renamed or moved changes it.
  const struct {
    const char* kind;
    const char* controls;
  } cases[] = {
      {"levels",
       "channel histogram levels.inBlack levels.inWhite levels.gamma levels.outBlack "
       "levels.outWhite autoLevels"},
      {"curves", "channel curves resetCurve"},
      {"hueSaturation", "colorize hue saturation lightness"},
      {"colorBalance",
       "tone balance.cyanRed balance.magentaGreen balance.yellowBlue preserveLuminosity"},
      {"vibrance", "vibrance vibranceSaturation"},
      {"blackWhite", "bw.reds bw.yellows bw.greens bw.cyans bw.blues bw.magentas bwTint"},
      {"photoFilter", "filterColor presets density preserveLuminosity"},
      {"gradientMap", "stops.first stops.last reverse"},
      {"posterize", "posterizeLevels"},
      {"threshold", "thresholdLevel"},
      {"brightnessContrast", "brightness contrast"},
      {"exposure", "exposure offset gammaCorrection"},
      {"invert", ""},
  };
  // One fixture serves all the kinds because this test only reads; no layer is edited between
  // rows.
  AdjustEditorFixture f;
  for (const auto& c : cases) {
    AdjustmentEditor& editor = f.open(c.kind);
    EXPECT_EQ(joined(controlNames(editor)), c.controls) << c.kind;
    // The note on adjustment layers closes every layout.
    const QList<QLabel*> labels = editor.body()->findChildren<QLabel*>();
    // Stops the test here because back() on an empty list is not allowed.
    ASSERT_FALSE(labels.isEmpty()) << c.kind;
    EXPECT_TRUE(labels.back()->text().startsWith("Adjustment layers never change pixels"))
        << c.kind;
  }
  AdjustmentEditor& invert = f.open("invert");
  EXPECT_EQ(invert.body()->findChildren<QLabel*>().front()->text().toStdString(),
            "Turns every color into its opposite. Lower the layer's opacity for a softer look.");
  AdjustmentEditor& levels = f.open("levels");
  // The starting choices: channel 0 is the composite, and tone 1 is the midtones, the middle row
  // of the balance table.
  EXPECT_EQ(levels.channel(), 0);
  EXPECT_EQ(levels.tone(), 1);
  EXPECT_EQ(levels.histogram()->height(), 70);
  EXPECT_EQ(f.open("curves").curvesEditor()->height(), 240);
  EXPECT_EQ(shown(f.open("colorBalance").tonePicker()), "1");
}

TEST(AdjustmentEditorTest, EveryFieldShowsItsValueAndWritesAnAdjustStep) {
  using Read = std::function<double(const AdjustmentSpec&)>;
  // Sliders work in display units while some settings are stored as fractions. A black point moved
  // to 51 is stored as 51 / 255 = 0.2, a white point of 204 as 0.8, and a density of 50 as 0.5.
  // Check boxes are read as 1 or 0 so that all rows share one comparison.
  const struct {
    const char* kind;
    const char* control;
    const char* shownBefore;
    double moveTo;  // the slider's value; NaN: a click on the box
    Read stored;
    double expected;
  } cases[] = {
      {"levels", "levels.inBlack", "0", 51, [](auto& s) { return s.levels[0].inBlack; }, 0.2},
      {"levels", "levels.inWhite", "255", 204, [](auto& s) { return s.levels[0].inWhite; }, 0.8},
      {"levels", "levels.gamma", "1.00", 2.5, [](auto& s) { return s.levels[0].gamma; }, 2.5},
      {"levels", "levels.outBlack", "0", 51, [](auto& s) { return s.levels[0].outBlack; }, 0.2},
      {"levels", "levels.outWhite", "255", 102, [](auto& s) { return s.levels[0].outWhite; }, 0.4},
      {"hueSaturation", "colorize", "off", NAN, [](auto& s) { return s.colorize ? 1.0 : 0.0; }, 1},
      {"hueSaturation", "hue", "0\u00B0", 90, [](auto& s) { return s.hue; }, 90},
      {"hueSaturation", "saturation", "0", -50, [](auto& s) { return s.saturation; }, -50},
      {"hueSaturation", "lightness", "0", 20, [](auto& s) { return s.lightness; }, 20},
      {"colorBalance", "balance.cyanRed", "0", 30, [](auto& s) { return s.balance[1][0]; }, 30},
      {"colorBalance", "balance.magentaGreen", "0", -30, [](auto& s) { return s.balance[1][1]; },
       -30},
      {"colorBalance", "balance.yellowBlue", "0", 60, [](auto& s) { return s.balance[1][2]; }, 60},
      {"colorBalance", "preserveLuminosity", "on", NAN,
       [](auto& s) { return s.preserveLuminosity ? 1.0 : 0.0; }, 0},
      {"vibrance", "vibrance", "0", 40, [](auto& s) { return s.vibrance; }, 40},
      {"vibrance", "vibranceSaturation", "0", -40, [](auto& s) { return s.vibranceSaturation; },
       -40},
      {"blackWhite", "bw.reds", "40%", 100, [](auto& s) { return s.bw[0]; }, 100},
      {"blackWhite", "bw.yellows", "60%", -100, [](auto& s) { return s.bw[1]; }, -100},
      {"blackWhite", "bw.greens", "40%", 0, [](auto& s) { return s.bw[2]; }, 0},
      {"blackWhite", "bw.cyans", "60%", 200, [](auto& s) { return s.bw[3]; }, 200},
      {"blackWhite", "bw.blues", "20%", 250, [](auto& s) { return s.bw[4]; }, 250},
      {"blackWhite", "bw.magentas", "80%", 10, [](auto& s) { return s.bw[5]; }, 10},
      {"blackWhite", "bwTint", "off", NAN, [](auto& s) { return s.bwTint ? 1.0 : 0.0; }, 1},
      {"photoFilter", "density", "25%", 50, [](auto& s) { return s.density; }, 0.5},
      {"photoFilter", "preserveLuminosity", "on", NAN,
       [](auto& s) { return s.preserveLuminosity ? 1.0 : 0.0; }, 0},
      {"gradientMap", "reverse", "off", NAN, [](auto& s) { return s.reverse ? 1.0 : 0.0; }, 1},
      {"posterize", "posterizeLevels", "4", 9,
       [](auto& s) { return static_cast<double>(s.posterizeLevels); }, 9},
      {"threshold", "thresholdLevel", "128", 200, [](auto& s) { return s.thresholdLevel; }, 200},
      {"brightnessContrast", "brightness", "0", -75, [](auto& s) { return s.brightness; }, -75},
      {"brightnessContrast", "contrast", "0", 25, [](auto& s) { return s.contrast; }, 25},
      {"exposure", "exposure", "+0.00", 1.5, [](auto& s) { return s.exposure; }, 1.5},
      {"exposure", "offset", "+0.000", 0.25, [](auto& s) { return s.offset; }, 0.25},
      {"exposure", "gammaCorrection", "1.00", 2, [](auto& s) { return s.gammaCorrection; }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.control);
    // A fresh fixture for each row keeps the shown defaults intact and stops an edit from folding
    // into the step of the row before it.
    AdjustEditorFixture f;
    AdjustmentEditor& editor = f.open(c.kind);
    QWidget* widget = editor.findChild<QWidget*>(c.control);
    ASSERT_NE(widget, nullptr);
    const std::string before = shown(widget);
    // Cuts off whatever follows " @" in the shown text, such as a slider's tick. Without that mark
    // find() returns npos and substr() keeps the whole text.
    EXPECT_EQ(before.substr(0, before.find(" @")), c.shownBefore);
    const std::size_t steps = f.steps();
    // NaN equals nothing, itself included, so the marker for a click has to be tested with
    // isnan().
    if (std::isnan(c.moveTo)) {
      clickBox(*control<QCheckBox>(editor, c.control));
    } else {
      dragTo(*control<SliderRow>(editor, c.control), c.moveTo);
    }
    // The tolerance grows with the value because a slider lands on a pixel, not on an exact
    // number: 0.001 for an expected 0.2, but 0.25 for an expected 250.
    EXPECT_NEAR(c.stored(f.spec(c.kind)), c.expected, 1e-3 * std::max(1.0, std::abs(c.expected)));
    // A whole drag has to leave one step, however many moves it is made of.
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), "Adjust");
    if (std::string(c.kind) == "posterize") {
      EXPECT_EQ(f.spec(c.kind).posterizeLevels, 9);
    }
  }
}

TEST(AdjustmentEditorTest, TheChosenChannelPicksTheLevelsAndTheHistogram) {
  AdjustEditorFixture f;
  AdjustmentEditor& editor = f.open("levels");
  // Segment 1 is the first channel after the composite. The click has to reach both the editor's
  // own channel and the histogram's.
  kittest::clickAt(*editor.channelPicker(), editor.channelPicker()->segmentRect(1).center());
  EXPECT_EQ(editor.channel(), 1);
  EXPECT_EQ(editor.histogram()->channel(), 1);
  dragTo(*control<SliderRow>(editor, "levels.inBlack"), 51);
  EXPECT_NEAR(f.spec("levels").levels[1].inBlack, 0.2, 1e-3);
  // The composite entry must stay at its default, which shows that the drag went to the chosen
  // channel alone.
  EXPECT_EQ(f.spec("levels").levels[0].inBlack, 0);
  // The row is read after a sync so that its text comes from the stored value: 0.2 * 255 = 51.
  f.sync();
  EXPECT_EQ(valueOf(editor, "levels.inBlack"), "51");
}

TEST(AdjustmentEditorTest, ChannelAndToneSurviveARebuild) {
  AdjustEditorFixture f;
  AdjustmentEditor& editor = f.open("colorBalance");
  kittest::clickAt(*editor.tonePicker(), editor.tonePicker()->segmentRect(2).center());
  EXPECT_EQ(editor.tone(), 2);
  // Taken after the tone is chosen, so that only the change of settings below can account for a
  // higher count.
  const int rebuilds = editor.rebuildCount();
  // Colorize is part of the layout's key whatever the kind.
  f.model.setLayer(f.ids.at("colorBalance"), "Adjust", true,
                   [](LumatelLayer& layer) { layer.adjustment->colorize = true; });
  f.sync();
  EXPECT_GT(editor.rebuildCount(), rebuilds);
  EXPECT_EQ(editor.tone(), 2);
  EXPECT_EQ(shown(editor.tonePicker()), "2");
  // The picker showing 2 is not enough. Dragging a rebuilt slider proves that it writes to row 2
  // and not to the default row 1.
  dragTo(*control<SliderRow>(editor, "balance.cyanRed"), 40);
  EXPECT_NEAR(f.spec("colorBalance").balance[2][0], 40, 0.1);
}

TEST(AdjustmentEditorTest, ColorizeAndTintSwapTheirSliders) {
  AdjustEditorFixture f;
  AdjustmentEditor& hue = f.open("hueSaturation");
  // Leaves a hue that differs from the default, so its return after colorize is switched off again
  // shows that it was kept.
  dragTo(*control<SliderRow>(hue, "hue"), -90);
  clickBox(*control<QCheckBox>(hue, "colorize"));
  f.sync();
  EXPECT_EQ(joined(controlNames(hue)), "colorize colorizeHue colorizeSaturation lightness");
  // 30 and 25 are colorize's own starting values. The -90 just set does not carry over, because
  // the two modes store their hues separately.
  EXPECT_EQ(valueOf(hue, "colorizeHue"), "30\u00B0");
  EXPECT_EQ(valueOf(hue, "colorizeSaturation"), "25");
  // The box is looked up again instead of being kept from before, since the sync may have rebuilt
  // the layout and replaced its widgets.
  clickBox(*control<QCheckBox>(hue, "colorize"));
  f.sync();
  EXPECT_EQ(valueOf(hue, "hue"), "-90\u00B0");

  // Opening the second kind destroys the first editor, so the hue reference is dead from here on.
  AdjustmentEditor& bw = f.open("blackWhite");
  clickBox(*control<QCheckBox>(bw, "bwTint"));
  f.sync();
  EXPECT_EQ(joined(controlNames(bw)),
            "bw.reds bw.yellows bw.greens bw.cyans bw.blues bw.magentas bwTint bwTintHue "
            "bwTintSaturation");
  EXPECT_EQ(valueOf(bw, "bwTintHue"), "35\u00B0");
}

TEST(AdjustmentEditorTest, ShortStoredListsShowTheFallbackAndIgnoreWrites) {
  AdjustEditorFixture f(200, 100, [](AdjustmentSpec& spec) {
    spec.levels.resize(1);
    spec.curves.resize(1);
    // The midtones row keeps only its first value, so balance[1][1] does not exist. The bw list,
    // cut to two entries, likewise lacks greens at index 2 and magentas at index 5.
    spec.balance = {{1, 2, 3}, {4}};
    spec.bw.resize(2);
    spec.stops.clear();
  });
  const struct {
    const char* kind;
    const char* control;
    const char* fallback;
    double moveTo;
  } cases[] = {
      {"colorBalance", "balance.magentaGreen", "0", 20},  // the midtones row has one value
      {"blackWhite", "bw.greens", "50%", 100},
      {"blackWhite", "bw.magentas", "50%", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    AdjustmentEditor& editor = f.open(c.kind);
    const AdjustmentSpec before = f.spec(c.kind);
    EXPECT_EQ(valueOf(editor, c.control), c.fallback);
    dragTo(*control<SliderRow>(editor, c.control), c.moveTo);
    // Comparing the whole settings catches a write that lands in a neighbouring entry as well as
    // one that lengthens the list.
    EXPECT_EQ(f.spec(c.kind), before);
  }
  AdjustmentEditor& levels = f.open("levels");
  // Channel 3 has no entry in a list of one, so the row shows the default white point of 255. The
  // drag must neither add entries nor fall back to changing the composite.
  kittest::clickAt(*levels.channelPicker(), levels.channelPicker()->segmentRect(3).center());
  f.sync();
  EXPECT_EQ(valueOf(levels, "levels.inWhite"), "255");
  dragTo(*control<SliderRow>(levels, "levels.inWhite"), 100);
  EXPECT_EQ(f.spec("levels").levels.size(), 1u);
  EXPECT_EQ(f.spec("levels").levels[0].inWhite, 1);

  AdjustmentEditor& map = f.open("gradientMap");
  EXPECT_EQ(shown(control<ColorWell>(map, "stops.first")), colorText(RGBA::black));
  EXPECT_EQ(shown(control<ColorWell>(map, "stops.last")), colorText(RGBA::white));
  // With no stops the wells show black and white as stand-by colours, and picking one must not
  // create a stop.
  pickColor(*control<ColorWell>(map, "stops.last"), Qt::red);
  EXPECT_TRUE(f.spec("gradientMap").stops.empty());
}

TEST(AdjustmentEditorTest, AGradientMapOfOneStopEditsItWithBothWells) {
  // With a single stop the first and the last are the same entry, so a colour picked in one well
  // has to appear in the other.
  AdjustEditorFixture f(200, 100, [](AdjustmentSpec& spec) { spec.stops.resize(1); });
  AdjustmentEditor& map = f.open("gradientMap");
  pickColor(*control<ColorWell>(map, "stops.last"), QColor::fromRgbF(1, 0, 0, 1));
  EXPECT_EQ(colorText(f.spec("gradientMap").stops[0].color), colorText({1, 0, 0, 1}));
  f.sync();
  EXPECT_EQ(shown(control<ColorWell>(map, "stops.first")), colorText({1, 0, 0, 1}));
}

TEST(AdjustmentEditorTest, APresetWritesTheFilterColourAndFoldsWithADensityDrag) {
  AdjustEditorFixture f;
  AdjustmentEditor& editor = f.open("photoFilter");
  const std::size_t steps = f.steps();
  // The drag comes first and the clock stands still until the preset is chosen, which lets both
  // edits share one step.
  dragTo(*control<SliderRow>(editor, "density"), 60);
  QMenu* menu = editor.presets()->menu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  for (QAction* action : menu->actions()) entries.push_back(action->text().toStdString());
  EXPECT_EQ(joined(entries), "Warming (amber) Cooling (blue) Sepia Green");
  // Index 2 is Sepia in the order checked above. The preset replaces the colour only, so the
  // density must still be the dragged 0.6.
  menu->actions()[2]->trigger();
  EXPECT_EQ(colorText(f.spec("photoFilter").filterColor), colorText({0.675, 0.478, 0.2, 1}));
  EXPECT_NEAR(f.spec("photoFilter").density, 0.6, 1e-3);
  EXPECT_EQ(f.steps(), steps + 1);
  EXPECT_EQ(f.lastStep(), "Adjust");
}

TEST(AdjustmentEditorTest, TheCurveResetRestoresTheShownChannelOnly) {
  AdjustEditorFixture f(200, 100, [](AdjustmentSpec& spec) {
    // Every channel starts with three points, so a reset one, with two, is easily told from an
    // untouched one.
    for (auto& curve : spec.curves) curve = {{0, 0.2}, {0.4, 0.7}, {1, 0.9}};
  });
  AdjustmentEditor& editor = f.open("curves");
  kittest::clickAt(*editor.channelPicker(), editor.channelPicker()->segmentRect(2).center());
  EXPECT_EQ(editor.curvesEditor()->channel(), 2);
  control<QAbstractButton>(editor, "resetCurve")->click();
  const AdjustmentSpec spec = f.spec("curves");
  // The reset curve is the straight line from (0, 0) to (1, 1), which maps each level to itself.
  EXPECT_EQ(spec.curves[2], (std::vector<CurvePoint>{{0, 0}, {1, 1}}));
  for (const std::size_t other : {0u, 1u, 3u}) EXPECT_EQ(spec.curves[other].size(), 3u);
  EXPECT_EQ(f.lastStep(), "Adjust");
}

TEST(AdjustmentEditorTest, WithoutPictureOrSettingsTheBodyIsEmpty) {
  AdjustEditorFixture f;
  AdjustmentEditor& editor = f.open("levels");
  ASSERT_NE(editor.body(), nullptr);
  // With no current picture the editor object lives on but drops its body, so callers must expect
  // body() to be null and spec() to be empty.
  f.model.setCurrentID(std::nullopt);
  f.sync();
  EXPECT_EQ(editor.body(), nullptr);
  EXPECT_FALSE(editor.spec().has_value());
}

// Auto Levels over the grey picture: its 2 % tails at 20 and 220 are kept.
TEST(AdjustmentEditorTest, AutoLevelsSetsTheCompositeBlackAndWhitePoints) {
  AdjustEditorFixture f;
  AdjustmentEditor& editor = f.open("levels");
  // Another channel is on view when the button is pressed, to show that Auto Levels writes the
  // composite entry whatever the picker says.
  kittest::clickAt(*editor.channelPicker(), editor.channelPicker()->segmentRect(1).center());
  const std::size_t steps = f.steps();
  control<QAbstractButton>(editor, "autoLevels")->click();
  AdjustmentSpec spec = f.spec("levels");
  // The points fall exactly on the darkest and lightest levels, 20 and 220, since tails of 2 % are
  // too large to be clipped.
  EXPECT_DOUBLE_EQ(spec.levels[0].inBlack, 20 / 255.0);
  EXPECT_DOUBLE_EQ(spec.levels[0].inWhite, 220 / 255.0);
  EXPECT_EQ(spec.levels[1], LevelsChannel());
  EXPECT_EQ(f.steps(), steps + 1);
  EXPECT_EQ(f.lastStep(), "Auto Levels");
}

TEST(AdjustmentEditorTest, ASecondAutoLevelsMeasuresTheSamePicture) {
  // The levels layer is shown, so its own stretch would change what a second press measures.
  for (const double pause : {0.0, 2.0}) {
    SCOPED_TRACE(pause);
    AdjustEditorFixture f;
    f.model.setLayer(f.ids.at("levels"), "Show / Hide", false,
                     [](LumatelLayer& layer) { layer.isVisible = true; });
    AdjustmentEditor& editor = f.open("levels");
    control<QAbstractButton>(editor, "autoLevels")->click();
    const AdjustmentSpec first = f.spec("levels");
    f.clock.advance(pause);
    control<QAbstractButton>(editor, "autoLevels")->click();
    // Had the second press measured the stretched picture, 20 would have become 0 and 220 would
    // have become 255, giving points of 0 and 1. Equal levels show that the layer's own effect is
    // left out.
    EXPECT_EQ(f.spec("levels").levels, first.levels);
    EXPECT_DOUBLE_EQ(first.levels[0].inBlack, 20 / 255.0);
  }
}

TEST(AdjustmentEditorTest, AutoLevelsOnALargePictureAppliesOnlyToWhatItMeasured) {
  // Two presses before the counts arrive: the first applies, the second finds the picture
  // changed and does nothing.
  {
    // At 1.5 million pixels the counts are not ready when the press returns, unlike the small
    // picture, where the result is there at once.
    AdjustEditorFixture f(1500, 1000);
    AdjustmentEditor& editor = f.open("levels");
    const std::size_t steps = f.steps();
    control<QAbstractButton>(editor, "autoLevels")->click();
    control<QAbstractButton>(editor, "autoLevels")->click();
    // Nothing may be written until the counts are in, so both presses are still waiting here.
    EXPECT_EQ(f.steps(), steps);
    // Delivers the counts to both waiting presses. One new step, not two, shows that the second
    // was dropped.
    HistogramCache::shared().finish();
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_DOUBLE_EQ(f.spec("levels").levels[0].inBlack, 20 / 255.0);
  }
  // A change of the layer's settings before the counts arrive cancels the press.
  {
    AdjustEditorFixture f(1500, 1000);
    AdjustmentEditor& editor = f.open("levels");
    control<QAbstractButton>(editor, "autoLevels")->click();
    dragTo(*control<SliderRow>(editor, "levels.gamma"), 2);
    // Counted after the gamma drag, which is a step of its own, so that any further step could
    // only come from the cancelled press.
    const std::size_t steps = f.steps();
    HistogramCache::shared().finish();
    EXPECT_EQ(f.steps(), steps);
    // The black point is still at its default: counts measured before the drag were not applied to
    // the changed settings.
    EXPECT_EQ(f.spec("levels").levels[0].inBlack, 0);
  }
}

}  // namespace
}  // namespace lumatel
