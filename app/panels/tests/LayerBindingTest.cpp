// The layer field bindings and their adapters: reads and fallbacks, writes as coalesced steps
// on the document's clock, the scaled and colour round trips, and the pickers' entry texts.
#include <cmath>

#include "app/panels/CapitalizedWords.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/FillEditorPanel.h"
#include "app/panels/LayerBinding.h"
#include "app/panels/ShapeEditorPanel.h"
#include "app/panels/TextEditorPanel.h"
#include "app/panels/tests/EditorTestSupport.h"

namespace lumatel {
namespace {

using namespace editortest;

constexpr double kChannel = 1.0 / 65535;

Binding<double> textSize(EditorFixture& f, const std::string& name, double fallback = 72) {
  return bindSpecField<double>(f.model, f.ids.at(name), "Edit Text", &LumatelLayer::text,
                               &TextSpec::size, fallback);
}

TEST(LayerBindingTest, ReadsTheLayerAfreshOrTheFallback) {
  EditorFixture f;
  Binding<double> size = textSize(f, "Title", -1);
  EXPECT_EQ(size.get(), 72);
  // No copy is kept: a change made elsewhere reads at once.
  f.model.setLayer(f.ids.at("Title"), "Set", [](LumatelLayer& l) { l.text->size = 30; });
  EXPECT_EQ(size.get(), 30);

  struct Case {
    const char* layer;
    bool picture;
  };
  for (const Case& c :
       {Case{"?", true}, Case{"Bare", true}, Case{"Photo", true}, Case{"Title", false}}) {
    SCOPED_TRACE(c.layer);
    EditorFixture g;
    if (!c.picture) g.closePicture();
    const std::string before = settingsOf(*g.document);
    const std::size_t steps = g.steps();
    Binding<double> bound = textSize(g, c.layer, -1);
    EXPECT_EQ(bound.get(), -1);
    bound.set(12);
    EXPECT_EQ(settingsOf(*g.document), before) << "a write without settings changes nothing";
    // The model's setter commits its step even when no layer had the id; only without a
    // picture is there nothing to record on.
    EXPECT_EQ(g.steps(), c.picture ? steps + 1 : steps);
  }
}

TEST(LayerBindingTest, AWriteIsOneCoalescedStepEvenOnALockedLayer) {
  EditorFixture f("Box");
  const Uuid box = f.ids.at("Box");
  f.document->update(box, false, [](LumatelLayer& l) { l.isLocked = true; });
  f.document->resetHistory();
  Binding<double> width =
      bindSpecField<double>(f.model, box, "Edit Shape", &LumatelLayer::shape, &ShapeSpec::w, 100.0);
  // No clamp and no comparison: any value, the same one twice, each one a write.
  for (double value : {-5.0, 1e6, 1e6}) width.set(value);
  EXPECT_EQ(f.layer("Box").shape->w, 1e6);
  EXPECT_EQ(f.steps(), 2u);
  EXPECT_EQ(f.lastStep(), "Edit Shape");
  // The adjustment binding reaches fields nested in the settings.
  Binding<double> black = bindAdj(
      f.model, f.ids.at("Levels"), [](auto& spec) -> auto& { return spec.levels.at(0).inBlack; },
      0.0);
  black.set(0.25);
  EXPECT_EQ(f.layer("Levels").adjustment->levels.at(0).inBlack, 0.25);
  EXPECT_EQ(black.get(), 0.25);
  EXPECT_EQ(f.lastStep(), "Adjust");
}

TEST(LayerBindingTest, RunsOfOneEditorOnOneLayerFoldIntoOneStep) {
  EditorFixture f;
  TextEditorPanel text(f.model, f.ids.at("Title"));
  EffectsEditor effects(f.model, f.ids.at("Title"));
  ShapeEditorPanel shape(f.model, f.ids.at("Box"));
  TextEditorPanel other(f.model, f.ids.at("Bare"));
  const auto size = [&](double v) { text.b(&TextSpec::size, 72.0).set(v); };
  const auto step = [&](double seconds, const std::function<void()>& write) {
    f.clock.advance(seconds);
    write();
    return f.steps();
  };
  const std::size_t start = f.steps();
  // Two controls of one editor a second apart: one step.
  EXPECT_EQ(step(5, [&] { size(20); }), start + 1);
  EXPECT_EQ(step(1, [&] { text.b(&TextSpec::color, RGBA::white).set(RGBA::black); }), start + 1);
  EXPECT_EQ(f.lastStep(), "Edit Text");
  // Another editor on the same layer, another layer, then the first editor again: new steps.
  EXPECT_EQ(step(0.5, [&] { effects.b(&EffectsSpec::glowSize, 12.0).set(3); }), start + 2);
  EXPECT_EQ(step(0.5, [&] { shape.b(&ShapeSpec::h, 100.0).set(3); }), start + 3);
  EXPECT_EQ(step(0.5, [&] { other.b(&TextSpec::size, 72.0).set(3); }), start + 4);
  EXPECT_EQ(step(0.5, [&] { size(21); }), start + 5);
  EXPECT_EQ(step(1.9, [&] { size(22); }), start + 5);
  // A pause of 2 seconds starts a new step.
  EXPECT_EQ(step(2.0, [&] { size(23); }), start + 6);
  // An undo ends the run: the next write is a step of its own, not the undone one refolded.
  f.model.undo();
  EXPECT_EQ(f.layer("Title").text->size, 22);
  EXPECT_EQ(step(0.5, [&] { size(24); }), start + 6);
  EXPECT_EQ(f.document->history()[start + 4].name, "Edit Text");
  EXPECT_EQ(f.layer("Title").text->size, 24);
  EXPECT_EQ(step(0.5, [&] { size(25); }), start + 6);
}

TEST(LayerBindingTest, ScaledShowsTheFractionInAnotherUnit) {
  struct Case {
    double stored, k, shown, written, storedAfter;
  };
  const Case cases[] = {
      {0.35, 100, 35, 50, 0.5},
      {0.5, 255, 127.5, 255, 1},
      {1.5, 100, 150, -20, -0.2},  // outside 0...1 either way: nothing clamps
  };
  for (const Case& c : cases) {
    double value = c.stored;
    Binding<double> shown = scaled(Binding<double>::to(value), c.k);
    EXPECT_DOUBLE_EQ(shown.get(), c.shown);
    shown.set(c.written);
    EXPECT_DOUBLE_EQ(value, c.storedAfter);
  }
  // Through a layer field, one write is one step.
  EditorFixture f;
  EffectsEditor effects(f.model, f.ids.at("Photo"));
  Binding<double> opacity = scaled(effects.b(&EffectsSpec::shadowOpacity, 0.6), 100);
  EXPECT_DOUBLE_EQ(opacity.get(), 60);
  opacity.set(45);
  EXPECT_DOUBLE_EQ(f.layer("Photo").effects.shadowOpacity, 0.45);
  EXPECT_EQ(f.lastStep(), "Layer Effects");
}

TEST(LayerBindingTest, ColorBindingRoundTrips) {
  RGBA stored{1, 0, 0, 0.5};
  Binding<QColor> color = colorBinding(Binding<RGBA>::to(stored));
  const QColor read = color.get();
  EXPECT_EQ(read.spec(), QColor::Rgb);
  EXPECT_NEAR(read.redF(), 1, kChannel);
  EXPECT_NEAR(read.greenF(), 0, kChannel);
  EXPECT_NEAR(read.alphaF(), 0.5, kChannel);

  // A pick is stored as its sRGB components and alpha, not rounded to bytes.
  color.set(QColor::fromRgbF(0.123f, 0.456f, 0.789f, 0.321f));
  EXPECT_NEAR(stored.r, 0.123, kChannel);
  EXPECT_NEAR(stored.g, 0.456, kChannel);
  EXPECT_NEAR(stored.b, 0.789, kChannel);
  EXPECT_NEAR(stored.a, 0.321, kChannel);
  // Another model is turned into sRGB first.
  color.set(QColor::fromHsvF(0, 1, 1, 1));
  EXPECT_NEAR(stored.r, 1, kChannel);
  EXPECT_NEAR(stored.g, 0, kChannel);

  // An invalid colour leaves the stored one; through a layer it records nothing.
  const RGBA kept = stored;
  color.set(QColor());
  EXPECT_EQ(stored, kept);
  EditorFixture f("Photo");
  EffectsEditor effects(f.model, f.ids.at("Photo"));
  const std::size_t steps = f.steps();
  colorBinding(effects.b(&EffectsSpec::glowColor, RGBA::white)).set(QColor());
  EXPECT_EQ(f.steps(), steps);

  // Components outside 0...1 read as an extended colour, as stored.
  stored = RGBA{1.5, -0.25, 0.5, 1};
  const QColor wide = color.get();
  EXPECT_EQ(wide.spec(), QColor::ExtendedRgb);
  EXPECT_NEAR(wide.redF(), 1.5, 1e-3);
  EXPECT_NEAR(wide.greenF(), -0.25, 1e-3);
}

TEST(LayerBindingTest, CapitalizedWordsMakesThePickerEntries) {
  const std::pair<const char*, const char*> cases[] = {
      {"rectangle", "Rectangle"},
      {"roundedRectangle", "Roundedrectangle"},
      {"checker", "Checker"},
      {"soft light", "Soft Light"},
      {"", ""},
      {"x-ray 2d", "X-Ray 2d"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
  };
  for (const auto& [raw, shown] : cases) {
    EXPECT_EQ(capitalizedWords(raw).toStdString(), shown) << raw;
  }
}

}  // namespace
}  // namespace lumatel
