/*
 * Checks what an assignment to the model sets off: canvas calls, ticks, status text, stored
 * settings and signals. The table tests build a fresh fixture for each case, bring it to a
 * starting state, then act and compare the effects. Other tests read the model from inside its
 * signals, build one without loading its stores, and follow what happens to the shared model and
 * the current session when a model or a session goes away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/ModelTestSupport.h"
#include "engine/paint/BrushLibrary.h"

namespace lumatel {
namespace {

using Step = std::function<void(ModelFixture&)>;

// The effects of the setup are kept out of the comparison: recorded canvas calls are emptied,
// ticks are counted as a difference, and keys are watched only from the action on.
TEST(ModelStateTest, ReactionsOfTheObservedFields) {
  const Step nothing = [](ModelFixture&) {};
  const Step showA = [](ModelFixture& f) { f.openSession("A"); };
  // One change of tool stores the brush and retouch settings along with the tool. The lists are
  // compared as vectors, so the order of the keys counts.
  const std::vector<std::string> toolKeys{"qaro.lt.brushes", "qaro.lt.retouch", "qaro.lt.tool"};
  struct Case {
    std::string name;
    Step setup, action;
    std::vector<std::string> canvasCalls;
    int ticks;
    std::string status;
    std::vector<std::string> keysWritten;
  };
  // Session and tool react only to a real change: choosing the present one again makes no canvas
  // call and no tick. Mask editing and preferences react to an equal value too. An identifier that
  // matches no open session counts as a change and clears the canvas.
  const Case cases[] = {
      {"the shown session chosen again",
       showA,
       [](ModelFixture& f) { f.model.setCurrentID(f.model.currentID()); },
       {},
       0,
       "",
       {}},
      {"none chosen while none is shown",
       nothing,
       [](ModelFixture& f) { f.model.setCurrentID(std::nullopt); },
       {},
       0,
       "",
       {}},
      {"a session chosen while none is shown",
       [](ModelFixture& f) { f.addSession("A"); },
       [](ModelFixture& f) { f.model.setCurrentID(f.model.sessions()[0]->id()); },
       {"showSession A"},
       1,
       "",
       {}},
      {"another session chosen",
       [](ModelFixture& f) {
         f.openSession("A");
         // Added but not shown, so "A" is still current and "B" waits at index 1 for the action.
         f.addSession("B");
       },
       [](ModelFixture& f) { f.model.setCurrentID(f.model.sessions()[1]->id()); },
       {"showSession B"},
       1,
       "",
       {}},
      {"none chosen while a session is shown",
       showA,
       [](ModelFixture& f) { f.model.setCurrentID(std::nullopt); },
       {"clear"},
       1,
       "",
       {}},
      {"an identifier of no open session",
       showA,
       [](ModelFixture& f) { f.model.setCurrentID(Uuid::random()); },
       {"clear"},
       1,
       "",
       {}},
      {"a canvas that is gone is skipped",
       [](ModelFixture& f) {
         f.addSession("A");
         // The model does not own its canvas. The temporary pointer is the only owner and ends
         // with this statement, so the model is left with a canvas that no longer exists.
         f.model.setCanvas(std::make_shared<RecordingCanvasView>());  // released at once
       },
       [](ModelFixture& f) {
         // The expired canvas must read as null. The change of session then goes through without a
         // canvas call but still counts one tick.
         EXPECT_EQ(f.model.canvas(), nullptr);
         f.model.setCurrentID(f.model.sessions()[0]->id());
       },
       {},
       1,
       "",
       {}},
      {"the current tool chosen again",
       nothing,
       [](ModelFixture& f) { f.model.setTool(Tool::move); },
       {},
       0,
       "",
       {}},
      {"another tool chosen",
       nothing,
       [](ModelFixture& f) { f.model.setTool(Tool::eyedropper); },
       {"toolChanged"},
       0,
       "Click to pick a color from the picture.",
       toolKeys},
      {"another tool chosen without a canvas",
       [](ModelFixture& f) { f.model.setCanvas(nullptr); },
       [](ModelFixture& f) { f.model.setTool(Tool::lasso); },
       {},
       0,
       "Draw around an area freehand.",
       toolKeys},
      {"mask editing assigned its present value",
       nothing,
       [](ModelFixture& f) { f.model.setEditMask(false); },
       {"updateOverlay"},
       0,
       "",
       {}},
      {"preferences assigned an equal value",
       nothing,
       [](ModelFixture& f) { f.model.setPrefs(f.model.prefs()); },
       {"prefsChanged"},
       0,
       "",
       {"qaro.lt.prefs"}},
      {"one preference changed in place",
       nothing,
       [](ModelFixture& f) { f.model.updatePrefs([](Prefs& prefs) { prefs.checkerSize = 16; }); },
       {"prefsChanged"},
       0,
       "",
       {"qaro.lt.prefs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    c.setup(f);
    // Drops the calls made by the setup, such as the one from showing "A", so that only the
    // action's calls are compared below.
    f.canvas->take();
    const std::int64_t tick = f.model.tick();
    // Created after the setup so that keys written while preparing the case are not listed.
    WrittenKeys written;
    c.action(f);
    EXPECT_EQ(f.canvas->take(), c.canvasCalls);
    EXPECT_EQ(f.model.tick() - tick, c.ticks);
    // Compared as it stands and not as a difference, so a setup must leave the status empty.
    EXPECT_EQ(f.model.status(), c.status);
    EXPECT_EQ(written.keys, c.keysWritten);
  }
}

TEST(ModelStateTest, LeavingTheCropToolDropsItsRectangle) {
  struct Case {
    Tool from, to;
    bool keeps;
  };
  // The rectangle goes only when crop is left for another tool. Crop to crop is no change and
  // keeps it, and going from move to crop keeps a rectangle that was already there.
  const Case cases[] = {
      {Tool::crop, Tool::move, false}, {Tool::crop, Tool::brush, false},
      {Tool::move, Tool::crop, true},  {Tool::marquee, Tool::lasso, true},
      {Tool::crop, Tool::crop, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.from)) + " to " + std::string(rawValue(c.to)));
    ModelFixture f;
    f.model.setTool(c.from);
    // Set after the first tool is chosen, so the second setTool call is the only one that can drop
    // it.
    f.model.setCropRect(RectF(10, 20, 30, 40));
    f.model.setTool(c.to);
    EXPECT_EQ(f.model.cropRect().has_value(), c.keeps);
  }
}

// Every assignment announces, changed or not, and the field's own signal comes with it; the
// pointer text announces only itself.
TEST(ModelStateTest, EveryAssignmentAnnouncesWhetherOrNotTheValueChanged) {
  using Signal = void (LumatelModel::*)();
  struct Case {
    std::string name;
    Step assign;
    Signal own;  // null: the field has no signal of its own
    // How many times the general signal must fire. A wand tolerance of 32 is what a new model
    // starts with, and assigning it again still counts 1, while the pointer text counts 0.
    int changed;
  };
  const Case cases[] = {
      {"status", [](ModelFixture& f) { f.model.setStatus(""); }, &LumatelModel::statusChanged, 1},
      {"alert", [](ModelFixture& f) { f.model.setAlert(std::nullopt); },
       &LumatelModel::alertChanged, 1},
      {"sheet", [](ModelFixture& f) { f.model.setSheet(std::nullopt); },
       &LumatelModel::sheetChanged, 1},
      {"busy", [](ModelFixture& f) { f.model.setBusy(std::nullopt); }, &LumatelModel::busyChanged,
       1},
      {"tool", [](ModelFixture& f) { f.model.setTool(Tool::move); },
       &LumatelModel::currentToolChanged, 1},
      {"currentID", [](ModelFixture& f) { f.model.setCurrentID(std::nullopt); },
       &LumatelModel::currentChanged, 1},
      {"preview", [](ModelFixture& f) { f.model.setPreview(std::nullopt); },
       &LumatelModel::previewChanged, 1},
      {"preview in place", [](ModelFixture& f) { f.model.updatePreview([](auto&) {}); },
       &LumatelModel::previewChanged, 1},
      {"transform", [](ModelFixture& f) { f.model.setTransform(nullptr); },
       &LumatelModel::transformChanged, 1},
      {"wand tolerance", [](ModelFixture& f) { f.model.setWandTolerance(32); }, nullptr, 1},
      {"brushes in place", [](ModelFixture& f) { f.model.updateBrushes([](auto&) {}); }, nullptr,
       1},
      {"text template in place",
       [](ModelFixture& f) { f.model.updateTextSpec([](TextSpec& spec) { spec.size = 12; }); },
       nullptr, 1},
      {"pointer text", [](ModelFixture& f) { f.model.setCursorInfo("12, 34"); },
       &LumatelModel::cursorInfoChanged, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    int changed = 0, own = 0;
    // Connected after the fixture is built, so the signals of its own preparation are not counted.
    QObject::connect(&f.model, &LumatelModel::changed, [&] { ++changed; });
    if (c.own != nullptr) QObject::connect(&f.model, c.own, [&] { ++own; });
    c.assign(f);
    EXPECT_EQ(changed, c.changed);
    if (c.own != nullptr) {
      // Exactly one: a field that announced twice for one assignment would fail here as well.
      EXPECT_EQ(own, 1);
    }
  }
}

// A view that reads the model from inside a signal sees the finished state: the value stored
// and the field's reaction done.
TEST(ModelStateTest, ValuesAreCurrentWhenASignalFires) {
  ModelFixture f;
  const DocSessionPtr a = f.addSession("A");
  std::vector<std::string> seen;
  // Reads the tool and the status together. If the signal came before the tool's reaction, the new
  // tool would be recorded with the old, empty status.
  QObject::connect(&f.model, &LumatelModel::currentToolChanged, [&] {
    seen.push_back(std::string(rawValue(f.model.tool())) + " / " + f.model.status());
  });
  // Checks that the canvas already shows the session when the signal comes, not only that the
  // model returns it.
  QObject::connect(&f.model, &LumatelModel::currentChanged, [&] {
    seen.push_back((f.model.current() == a ? "A" : "none") + std::string(" shown: ") +
                   (f.canvas->shown == a ? "yes" : "no"));
  });
  f.model.setTool(Tool::hand);
  f.model.setCurrentID(a->id());
  // Two entries for two assignments, so neither signal may fire early, twice, or for the other
  // field.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "hand / Drag to scroll the canvas (or hold Space with any tool).",
                      "A shown: yes"}));
}

// Passing false skips loading the tool and brush settings. The stored values differ from the
// starting ones on purpose: the stored tool is "brush" but move is expected, and the stored eraser
// size is 12 but 60 is expected.
TEST(ModelStateTest, AModelBuiltWithoutItsStoresHoldsTheStartingValues) {
  // Must come before the writes below, so that the test starts from settings of its own and the
  // model then reads exactly what is stored here.
  FreshSettings settings;
  // Stored settings that loading would bring in, and preferences, which are always read.
  UserDefaults::standard().setString("qaro.lt.tool", "brush");
  UserDefaults::standard().setData("qaro.lt.brushes", R"({"eraser":{"size":12}})");
  UserDefaults::standard().setData(
      "qaro.lt.prefs", R"({"autosaveSeconds":30,"checkerSize":16,"showRulersHint":false})");
  const LumatelModel model(false);

  EXPECT_TRUE(model.sessions().empty());
  EXPECT_EQ(model.currentID(), std::nullopt);
  EXPECT_EQ(model.tool(), Tool::move);
  EXPECT_EQ(model.primary(), OmbrelColor(0.08, 0.08, 0.1, 1));
  EXPECT_EQ(model.secondary(), OmbrelColor::white);
  EXPECT_FALSE(model.editMask());
  EXPECT_EQ(model.wandTolerance(), 32);
  EXPECT_TRUE(model.wandContiguous());
  EXPECT_TRUE(model.sampleAllLayers());
  EXPECT_EQ(model.selectionMode(), SelectionOp::replace);
  EXPECT_EQ(model.gradientKind(), GradientKind::linear);
  EXPECT_EQ(model.shapeSpec(), ShapeSpec(ShapeKind::roundedRectangle));
  EXPECT_EQ(model.textSpec(), TextSpec("Your text here"));
  EXPECT_EQ(model.redEyeSize(), 28);
  EXPECT_EQ(model.quickSize(), 30);
  EXPECT_EQ(model.bucketTolerance(), 32);
  EXPECT_EQ(model.transformMode(), TransformMode::free);
  EXPECT_EQ(model.tick(), 0);
  EXPECT_EQ(model.status(), "");
  EXPECT_EQ(model.cursorInfo(), "");
  // One check for everything that starts unset; a failure does not tell which of them had a value.
  EXPECT_FALSE(model.sheet() || model.alert() || model.busy() || model.preview() ||
               model.cropRect() || model.transform() || model.cloneSource() ||
               model.cloneOffset() || model.canvas());
  // The three values are those of the stored preferences, which shows that they are read even when
  // the other stores are not loaded.
  EXPECT_EQ(model.prefs(), (Prefs{30, 16, false}));

  std::vector<std::string> brushKeys, retouchKeys;
  for (const auto& [key, brush] : model.brushes()) brushKeys.push_back(key);
  for (const auto& [key, settings] : model.retouch()) retouchKeys.push_back(key);
  // Compared in the order the container gives them, so the list is written in alphabetical order.
  EXPECT_EQ(brushKeys, (std::vector<std::string>{"brush", "eraser", "smudge"}));
  EXPECT_EQ(model.brushes().at("brush").size, 40);
  EXPECT_EQ(model.brushes().at("eraser").size, 60);
  EXPECT_EQ(model.brushes().at("smudge"), BrushLibrary::named("Smudge"));
  EXPECT_EQ(retouchKeys.size(), 8u);
  for (RetouchKind kind : allCases<RetouchKind>()) {
    // at() throws for a kind that has no entry, so a missing kind fails the test instead of
    // passing unseen.
    EXPECT_EQ(model.retouch().at(std::string(rawValue(kind))), RetouchSettings::starting(kind));
  }
}

TEST(ModelStateTest, TheSharedReferenceNeverKeepsTheModelAlive) {
  FreshSettings settings;
  auto model = std::make_unique<LumatelModel>(false);
  LumatelModel::setShared(model.get());
  EXPECT_EQ(LumatelModel::shared(), model.get());
  // Destroys the model at a known point. The shared reference must then read as null and not point
  // to the destroyed model.
  model.reset();
  EXPECT_EQ(LumatelModel::shared(), nullptr);
}

TEST(ModelStateTest, CurrentFindsOnlyAnOpenSession) {
  ModelFixture f;
  EXPECT_EQ(f.model.current(), nullptr);
  EXPECT_EQ(f.model.doc(), nullptr);
  EXPECT_EQ(f.model.activeLayer(), std::nullopt);

  const DocSessionPtr a = f.openSession("A");
  EXPECT_EQ(f.model.current(), a);
  EXPECT_EQ(f.model.doc(), a->doc());
  EXPECT_EQ(f.model.activeLayer()->name, "Background");

  // Empties the list without choosing another session. The pointer held by this test keeps "A"
  // alive, yet current() must return null, because it looks among the open sessions only.
  f.model.updateSessions([](LumatelModel::Sessions& sessions) { sessions.clear(); });
  EXPECT_EQ(f.model.current(), nullptr);
  EXPECT_EQ(f.model.activeLayer(), std::nullopt);
}

}  // namespace
}  // namespace lumatel
