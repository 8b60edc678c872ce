/*
 * Drives edits through the model and checks what each leaves behind: history steps, canvas
 * refreshes, the tick, alerts and status text. `act` and `setLayer` run a body on the current
 * document, then commit a named step or roll back, and refresh in both cases; `pixelTarget`
 * decides beforehand which raster may be written. Every test builds its own fixture, so history,
 * clock and canvas log start fresh. The canvas log is emptied by `take`, so each check sees the
 * calls made since the previous one, and the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/ModelTestSupport.h"

namespace lumatel {
namespace {

// One pixel of the bottom layer: an edit that copies one tile.
bool touchBottom(LumatelDocument& doc) {
  // Writing the pixel and marking its rectangle go together. Repeated calls write the same colour
  // again, yet they still count as edits because the body returns true.
  doc.layers()[0].pixels->setPixel(3, 4, {1, 2, 3, 255});
  doc.markDirty(IRect{3, 4, 1, 1});
  return true;
}

// Oldest first, so a fresh picture gives just "Open" and later steps follow it.
std::vector<std::string> stepNames(const LumatelDocument& doc) {
  std::vector<std::string> names;
  for (const auto& step : doc.history()) names.push_back(step.name);
  return names;
}

TEST(CommandFunnelTest, ActRunsTheBodyCommitsWhatItChangedAndAlwaysRefreshesAndTicks) {
  ModelFixture f;
  // No picture: nothing at all happens.
  int runs = 0;
  Announcements announced(f.model);
  // The comma expression counts the run and then returns true. The body would have asked for a
  // commit, so a false result together with a count of 0 shows that it was not run.
  EXPECT_FALSE(f.model.act("Fill", [&](LumatelDocument&) { return ++runs, true; }));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(f.model.tick(), 0);
  EXPECT_EQ(announced.changed, 0);
  EXPECT_TRUE(f.canvas->calls.empty());

  const DocSessionPtr session = f.openSession("A");
  LumatelDocument& doc = *session->doc();
  // Taken after opening, so the checks below measure the two calls to `act` and not what opening
  // the picture did.
  const std::int64_t tick = f.model.tick();
  const std::int64_t changes = doc.changeCount();

  // A body that finds nothing to do: no step, but the canvas refreshes once and tick grows.
  EXPECT_FALSE(f.model.act("Fill", [&](LumatelDocument&) { return ++runs, false; }));
  // Returning false is what keeps the step out of the history; the refresh and the tick do not
  // depend on it.
  EXPECT_EQ(stepNames(doc), (std::vector<std::string>{"Open"}));
  EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"refresh"}));
  EXPECT_EQ(f.model.tick(), tick + 1);

  EXPECT_TRUE(f.model.act("Fill", touchBottom));
  EXPECT_EQ(stepNames(doc), (std::vector<std::string>{"Open", "Fill"}));
  EXPECT_EQ(doc.changeCount(), changes + 1);
  EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"refresh"}));
  // Two above the baseline: one for the body that found nothing to do and one for the edit.
  EXPECT_EQ(f.model.tick(), tick + 2);
  // Still 1, from the body that returned false. The call without a picture added nothing, and
  // `touchBottom` does not count.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(session->isDirty());
}

// A failing body never reaches the event loop: the picture goes back to its last commit, no
// step is recorded, and the alert is titled with the step.
TEST(CommandFunnelTest, ABodyThatThrowsIsUndoneAndReported) {
  // `fail` throws, and `message` is the text expected in the alert: the error's own words for a
  // `LumatelError`, a fixed sentence for `std::bad_alloc`.
  struct Case {
    std::string name;
    std::function<void()> fail;
    std::string message;
  };
  const Case cases[] = {
      {"an error of the system", [] { throw LumatelError("The filter could not run."); },
       "The filter could not run."},
      {"memory ran out", [] { throw std::bad_alloc(); },
       "There is not enough memory to finish this. The picture was left as it was before."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    const DocSessionPtr session = f.openSession("A");
    LumatelDocument& doc = *session->doc();
    // Taken before the edit, so an equal fingerprint later shows that the pixel written by the
    // failing body was put back.
    const std::uint64_t before = doc.fingerprint();
    const std::int64_t tick = f.model.tick();

    EXPECT_FALSE(f.model.act("Gaussian Blur", [&](LumatelDocument& d) {
      touchBottom(d);
      // Throws after the pixel has been written, so there is a real change to undo. The `return
      // true` below is not reached.
      c.fail();
      return true;
    }));
    EXPECT_EQ(doc.fingerprint(), before);
    EXPECT_EQ(stepNames(doc), (std::vector<std::string>{"Open"}));
    // The lines below dereference the alert, so the test must stop here if there is none.
    ASSERT_TRUE(f.model.alert());
    EXPECT_EQ(f.model.alert()->title, "Gaussian Blur");
    EXPECT_EQ(f.model.alert()->message, c.message);
    EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(f.model.tick(), tick + 1);

    // The same for one layer's settings.
    f.model.setLayer(doc.layers()[0].id, "Opacity", [&](LumatelLayer& layer) {
      // Changed before the throw, so the opacity of 1 expected below means the layer was restored
      // and not merely left alone.
      layer.opacity = 0.5;
      c.fail();
    });
    EXPECT_EQ(doc.layers()[0].opacity, 1);
    EXPECT_EQ(stepNames(doc), (std::vector<std::string>{"Open"}));
    // The title has moved on from "Gaussian Blur", so the newer alert has replaced the earlier
    // one.
    EXPECT_EQ(f.model.alert()->title, "Opacity");
    EXPECT_EQ(f.model.tick(), tick + 2);
  }
}

// Keyed steps merge while the same key and name come within two seconds, the cursor stands on
// the last step and that step is not the first; the clock is the documents' injected one.
TEST(CommandFunnelTest, CoalescingOfKeyedSteps) {
  using Call = std::function<void(ModelFixture&, const Uuid& bottom, const Uuid& top)>;
  // Builds a call that waits `after` seconds on the injected clock and then edits under the given
  // name and key.
  const auto act = [](double after, std::string name, std::string key) -> Call {
    return [=](ModelFixture& f, const Uuid&, const Uuid&) {
      // Advancing first makes `after` the gap since the previous call. Gaps of 0.5 stay within the
      // two seconds and merge; a gap of 2.5 is past them and starts a new step.
      f.clock.advance(after);
      f.model.act(name, key, touchBottom);
    };
  };
  // No key is passed here. The rows show that it depends on the layer: two changes to one layer a
  // second apart give one "Opacity" step, while changes to two layers give two.
  const auto opacity = [](double after, bool onTop, bool coalesce = true) -> Call {
    return [=](ModelFixture& f, const Uuid& bottom, const Uuid& top) {
      f.clock.advance(after);
      f.model.setLayer(onTop ? top : bottom, "Opacity", coalesce,
                       [](LumatelLayer& layer) { layer.opacity *= 0.9; });
    };
  };
  // Undo and redo back: the picture is where it was, but the run of merged steps has ended.
  const Call undoRedo = [](ModelFixture& f, const Uuid&, const Uuid&) {
    // Afterwards the cursor is on the last step again and just half a second passes, yet the next
    // "Nudge" gets a step of its own: Open, Nudge, Nudge.
    f.model.doc()->undo();
    f.model.doc()->redo();
  };
  struct Case {
    std::string name;
    std::vector<Call> calls;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"three calls half a second apart",
       {act(0, "Nudge", "k"), act(0.5, "Nudge", "k"), act(0.5, "Nudge", "k")},
       {"Open", "Nudge"}},
      {"the window has passed",
       {act(0, "Nudge", "k"), act(2.5, "Nudge", "k")},
       {"Open", "Nudge", "Nudge"}},
      {"the same key under another name",
       {act(0, "Nudge", "k"), act(0.5, "Move", "k")},
       {"Open", "Nudge", "Move"}},
      {"an undo and a redo between",
       {act(0, "Nudge", "k"), act(0.5, "Nudge", "k"), undoRedo, act(0.5, "Nudge", "k")},
       {"Open", "Nudge", "Nudge"}},
      {"one layer twice", {opacity(0, false), opacity(1, false)}, {"Open", "Opacity"}},
      {"two layers", {opacity(0, false), opacity(1, true)}, {"Open", "Opacity", "Opacity"}},
      {"one layer twice, not coalescing",
       {opacity(0, false, false), opacity(1, false, false)},
       {"Open", "Opacity", "Opacity"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFixture f;
    const DocSessionPtr session = f.openSession("A");
    LumatelDocument& doc = *session->doc();
    const Uuid bottom = doc.layers()[0].id;
    const Uuid top = doc.addPixelLayer("Top");
    // Adding the layer is setup, so the history is reset to leave "Open" as the single step before
    // the calls start.
    doc.resetHistory();
    // The calls of a case share one fixture, so the clock and the history carry over from one to
    // the next.
    for (const Call& call : c.calls) call(f, bottom, top);
    EXPECT_EQ(stepNames(doc), c.steps);
  }
}

TEST(CommandFunnelTest, SetLayerKeepsTheVersionMarksEveryTileAndCommitsEvenForNoLayer) {
  ModelFixture f;
  // Without a picture nothing happens.
  f.model.setLayer(Uuid::random(), "Opacity", [](LumatelLayer&) { FAIL(); });
  EXPECT_EQ(f.model.tick(), 0);

  const DocSessionPtr session = f.openSession("A", 1000, 600);
  LumatelDocument& doc = *session->doc();
  // Drops the tiles left dirty by opening the picture, so the 12 counted below come from the
  // rename alone.
  doc.takeDirtyTiles();
  // A copy, not a reference, so it keeps the old version number while the layer in the document
  // changes.
  const LumatelLayer before = doc.layers()[0];
  f.model.setLayer(before.id, "Rename Layer", false,
                   [](LumatelLayer& layer) { layer.name = "Sky"; });
  EXPECT_EQ(doc.layers()[0].name, "Sky");
  EXPECT_EQ(doc.layers()[0].version, before.version);
  EXPECT_EQ(doc.takeDirtyTiles().size(), 12u);  // 4 x 3 tiles
  EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"refresh"}));

  // No layer has this identifier, so the body has nothing to work on, but the step is still
  // recorded. The opacity of 1 checked below shows that the existing layer was not changed in its
  // place.
  f.model.setLayer(Uuid::random(), "Opacity", [](LumatelLayer& layer) { layer.opacity = 0; });
  EXPECT_EQ(stepNames(doc), (std::vector<std::string>{"Open", "Rename Layer", "Opacity"}));
  EXPECT_EQ(doc.layers()[0].opacity, 1);
}

// Which raster a pixel operation may write: the lock first, then the mask being edited, then
// the kind.
TEST(CommandFunnelTest, PixelTargetRule) {
  // `target` is false for the layer's own pixels and true for its mask. `editMask` alone is not
  // enough: with no mask on a pixel layer the answer is still false, the pixels.
  struct Case {
    std::string name;
    LumatelLayerKind kind;
    bool locked, mask, editMask;
    std::optional<bool> target;  // the mask flag of the answer; none: refused
    std::string status;
  };
  const std::string locked =
      "\u201CSky\u201D is locked. Unlock it in the Layers panel to change it.";
  // The layer is called Sky in every case, so just the words for its kind vary.
  const auto kindMessage = [](const std::string& words) {
    return "\u201CSky\u201D is a " + words +
           ". Choose a pixel layer, edit its mask, or use Layer \u2192 Rasterize.";
  };
  using Kind = LumatelLayerKind;
  const Case cases[] = {
      {"a pixel layer", Kind::pixel, false, false, false, false, ""},
      {"a pixel layer without a mask while editing masks", Kind::pixel, false, false, true, false,
       ""},
      {"a pixel layer's mask", Kind::pixel, false, true, true, true, ""},
      {"a pixel layer with a mask, not editing it", Kind::pixel, false, true, false, false, ""},
      {"a locked pixel layer", Kind::pixel, true, false, false, std::nullopt, locked},
      {"a locked layer with a mask being edited", Kind::text, true, true, true, std::nullopt,
       locked},
      {"a text layer's mask", Kind::text, false, true, true, true, ""},
      {"a text layer", Kind::text, false, false, false, std::nullopt, kindMessage("text layer")},
      {"an adjustment layer", Kind::adjustment, false, false, false, std::nullopt,
       kindMessage("adjustment layer")},
      {"a fill layer", Kind::fill, false, false, false, std::nullopt, kindMessage("fill layer")},
      {"a shape layer", Kind::shape, false, false, false, std::nullopt, kindMessage("shape layer")},
      {"a group", Kind::group, false, true, false, std::nullopt, kindMessage("group")},
  };
  for (const Case& c : cases) {
    // Each case runs twice, because quiet mode must give the same answer and differ in the status
    // text alone.
    for (bool quiet : {false, true}) {
      SCOPED_TRACE(c.name + (quiet ? ", quietly" : ""));
      ModelFixture f;
      const DocSessionPtr session = f.openSession("A");
      LumatelDocument& doc = *session->doc();
      LumatelLayer layer(Uuid::random(), "Sky", c.kind);
      layer.isLocked = c.locked;
      // Just the pixel kind gets a raster, while a mask can go on a layer of whatever kind, which
      // is how a text layer can still have something to write to.
      if (c.kind == Kind::pixel) layer.pixels = TileSet(doc.grid());
      if (c.mask) layer.mask = TileSet(doc.grid());
      // Nothing sets the active layer afterwards, so the case relies on the inserted layer being
      // the active one.
      const Uuid id = doc.insert(std::move(layer), true);
      f.model.setEditMask(c.editMask);

      const std::optional<PixelTarget> target = f.model.pixelTarget(quiet);
      EXPECT_EQ(target.has_value(), c.target.has_value());
      // Dereferences when both sides have a value; a mismatch has already been reported by the
      // line above.
      if (target && c.target) {
        EXPECT_EQ(*target, (PixelTarget{id, *c.target}));
      }
      // An allowed target leaves the status empty too, so a message appears for a refusal that was
      // not asked for quietly.
      EXPECT_EQ(f.model.status(), quiet ? "" : c.status);
    }
  }
}

TEST(CommandFunnelTest, PixelTargetIsSilentWithoutAPictureOrAnActiveLayer) {
  ModelFixture f;
  EXPECT_EQ(f.model.pixelTarget(), std::nullopt);
  const DocSessionPtr session = f.openSession("A");
  session->doc()->setActiveID(std::nullopt);
  EXPECT_EQ(f.model.pixelTarget(), std::nullopt);
  // An active identifier that belongs to no layer is treated like having none: no target and no
  // message.
  session->doc()->setActiveID(Uuid::random());
  EXPECT_EQ(f.model.pixelTarget(), std::nullopt);
  // Checked once at the end, so it covers the three calls above, none of them quiet.
  EXPECT_EQ(f.model.status(), "");
}

TEST(CommandFunnelTest, RefreshAndAlerts) {
  ModelFixture f;
  f.model.refresh(true);  // no picture: still redraws and ticks
  EXPECT_EQ(f.model.tick(), 1);
  EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"refresh"}));

  const DocSessionPtr session = f.openSession("A", 1000, 600);
  // Starts from no dirty tiles, so the plain refresh can be seen to add none and `refresh(true)`
  // to mark the whole picture, 12 tiles.
  session->doc()->takeDirtyTiles();
  f.model.refresh();
  EXPECT_TRUE(session->doc()->dirtyTiles().empty());
  f.model.refresh(true);
  EXPECT_EQ(session->doc()->dirtyTiles().size(), 12u);
  // Marking the whole picture dirty is not an edit, so the history still holds its first step
  // alone.
  EXPECT_EQ(session->doc()->history().size(), 1u);

  f.model.show("Couldn't save", "The disk is full.");
  const Uuid first = f.model.alert()->id;
  f.model.show("Couldn't save", "The disk is full.");
  // The same title and text shown again get a new identifier, so the second alert can be told from
  // the first.
  EXPECT_NE(f.model.alert()->id, first);
  EXPECT_EQ(f.model.alert()->message, "The disk is full.");
}

}  // namespace
}  // namespace lumatel
