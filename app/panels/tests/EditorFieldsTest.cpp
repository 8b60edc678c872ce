// Every field of every editor, worked as a user works its control: the stored field, the step
// and its name, and after an undo the old value back in the control.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

#include "app/kit/tests/KitTestSupport.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/FillEditorPanel.h"
#include "app/panels/ShapeEditorPanel.h"
#include "app/panels/TextEditorPanel.h"
#include "app/panels/tests/EditorTestSupport.h"

namespace lumatel {
namespace {

using namespace editortest;

using Act = std::function<void(QWidget& editor)>;
using Read = std::function<std::string(const LumatelLayer&)>;

// One row of a field table: the control to work, how to work it, how to read the field it should
// have stored, and the text that reading must give. The act receives the editor only when the row
// runs, since each row gets an editor of its own.
struct FieldCase {
  const char* control;  // its objectName
  Act act;
  Read stored;
  std::string expected;
  // Empty for the rows that leave it out, which runFields tests before calling it. It is needed
  // where a control belongs to a state the layer doesn't start in.
  std::function<void(LumatelLayer&)> before{};  // how the layer is set up first, if at all
};

// The value is in the slider's units, which may differ from the stored ones: 45 on an opacity row
// is stored as 0.45. The name is kept as a bare pointer, so it has to outlive the act, as a string
// literal does.
Act slide(const char* name, double value) {
  return [name, value](QWidget& editor) { dragTo(*control<SliderRow>(editor, name), value); };
}
// A click flips the box, so the expected result depends on how the layer starts: shadowOn is set
// on Photo and goes to 0, strokeOn goes to 1.
Act tick(const char* name) {
  return [name](QWidget& editor) { clickBox(*control<QCheckBox>(editor, name)); };
}
Act pick(const char* name, QColor color) {
  return [name, color](QWidget& editor) { pickColor(*control<ColorWell>(editor, name), color); };
}
// The entry is the text the menu shows, not the stored word, and it has to match exactly, letter
// case included.
Act select(const char* name, const char* entry) {
  return [name, entry](QWidget& editor) {
    choose(*control<QComboBox>(editor, name), QString::fromUtf8(entry));
  };
}
// Makes a reader from two member pointers, one to the optional settings in the layer and one to a
// field within them. The optional is dereferenced unchecked, so the layer under test must have
// those settings. The result has six significant digits, enough for 1.005 without showing binary
// rounding.
template <class Spec>
Read number(const std::optional<Spec> LumatelLayer::*spec, double Spec::*field) {
  return [spec, field](const LumatelLayer& layer) { return num((*(layer.*spec)).*field); };
}
// The bool becomes a number on its way through num, so the rows expect 0 or 1.
template <class Spec>
Read flag(const std::optional<Spec> LumatelLayer::*spec, bool Spec::*field) {
  return [spec, field](const LumatelLayer& layer) { return num((*(layer.*spec)).*field); };
}
template <class Spec>
Read color(const std::optional<Spec> LumatelLayer::*spec, RGBA Spec::*field) {
  return [spec, field](const LumatelLayer& layer) { return colorText((*(layer.*spec)).*field); };
}
// For enum fields: compares the raw word of the value, so a row reads "radialGradient" where the
// menu says "Radial gradient".
template <class Spec, class E>
Read word(const std::optional<Spec> LumatelLayer::*spec, E Spec::*field) {
  return [spec, field](const LumatelLayer& layer) {
    return std::string(rawValue((*(layer.*spec)).*field));
  };
}

// The dialog works in 8 bits a channel: a colour it can hold exactly.
const QColor kPicked(51, 102, 153, 102);
// The components of kPicked divided by 255: 51 gives 0.2, 102 gives 0.4 and 153 gives 0.6, with
// alpha 102 again 0.4.
const std::string kPickedText = "0.2000 0.4000 0.6000 0.4000";

// Runs each case on a fresh step of the editor made for the layer.
template <class Editor>
void runFields(const std::string& layerName, const std::string& stepName,
               const std::vector<FieldCase>& cases) {
  // Every row starts from its own document, history and editor, so no row's undo or step count
  // depends on the ones before it.
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.control);
    EditorFixture f(layerName);
    const Uuid id = f.ids.at(layerName);
    // The setup comes before the editor is built, so the editor opens on the prepared layer.
    // Clearing the history afterwards keeps the setup from being a step that an undo could reach.
    if (c.before) {
      f.document->update(id, false, c.before);
      f.document->resetHistory();
    }
    Editor editor(f.model, id);
    editor.resize(330, 900);
    editor.show();
    testing::settle();
    QWidget* widget = control<QWidget>(editor, c.control);
    // Ends the whole run and not just this row, as the return leaves runFields; the rows after it
    // are then not tried.
    ASSERT_NE(widget, nullptr);
    // For a slider row this holds the value text and the handle's position, so the check after the
    // undo covers both.
    const std::string old = shown(widget);
    const std::size_t steps = f.steps();
    // Edits close together in time can fold into one step. Moving the clock on sets the act apart
    // from whatever came before it.
    f.clock.advance(5);

    c.act(editor);
    // A focused text box holds back changes made elsewhere, an undo among them. Without giving up
    // the focus it would still show the typed text after the sync below.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    EXPECT_EQ(c.stored(f.layer(layerName)), c.expected);
    // Exactly one step, however many writes the act made: a whole drag or two typed letters are
    // undone together.
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), stepName);

    f.model.undo();
    // Syncs at once, so the control can be read without waiting for the event loop.
    editor.syncNow();
    EXPECT_EQ(shown(widget), old) << "the control shows the undone value";
    // The dialog is reached through the class and not through one well, and may not exist yet.
    // Hiding it keeps it from staying open into the next row.
    ColorWell::dialog() ? ColorWell::dialog()->hide() : void();
  }
}

// Effects are a plain member of each layer and not an optional, so this test has its own readers
// in place of number, flag and color.
TEST(EditorFieldsTest, EffectsEditor) {
  // Sliders are shown only while their effect is on. Photo starts with just the shadow on, so the
  // slider rows of the other three effects need this setup.
  const auto on = [](LumatelLayer& layer) {
    layer.effects.strokeOn = layer.effects.glowOn = layer.effects.overlayOn = true;
  };
  const auto effect = [](double EffectsSpec::*field) {
    return [field](const LumatelLayer& layer) { return num(layer.effects.*field); };
  };
  const auto effectFlag = [](bool EffectsSpec::*field) {
    return [field](const LumatelLayer& layer) { return num(layer.effects.*field); };
  };
  const auto effectColor = [](RGBA EffectsSpec::*field) {
    return [field](const LumatelLayer& layer) { return colorText(layer.effects.*field); };
  };
  runFields<EffectsEditor>(
      "Photo", "Layer Effects",
      {
          {"shadowOn", tick("shadowOn"), effectFlag(&EffectsSpec::shadowOn), "0"},
          {"shadowColor", pick("shadowColor", kPicked), effectColor(&EffectsSpec::shadowColor),
           kPickedText},
          {"shadowOpacity", slide("shadowOpacity", 45), effect(&EffectsSpec::shadowOpacity),
           "0.45"},
          {"shadowAngle", slide("shadowAngle", -90), effect(&EffectsSpec::shadowAngle), "-90"},
          {"shadowDistance", slide("shadowDistance", 50), effect(&EffectsSpec::shadowDistance),
           "50"},
          {"shadowBlur", slide("shadowBlur", 25), effect(&EffectsSpec::shadowBlur), "25"},
          {"strokeOn", tick("strokeOn"), effectFlag(&EffectsSpec::strokeOn), "1"},
          {"strokeColor", pick("strokeColor", kPicked), effectColor(&EffectsSpec::strokeColor),
           kPickedText},
          {"strokeWidth", slide("strokeWidth", 30.5), effect(&EffectsSpec::strokeWidth), "30.5",
           on},
          {"glowOn", tick("glowOn"), effectFlag(&EffectsSpec::glowOn), "1"},
          {"glowColor", pick("glowColor", kPicked), effectColor(&EffectsSpec::glowColor),
           kPickedText},
          {"glowOpacity", slide("glowOpacity", 45), effect(&EffectsSpec::glowOpacity), "0.45", on},
          {"glowSize", slide("glowSize", 75.5), effect(&EffectsSpec::glowSize), "75.5", on},
          {"overlayOn", tick("overlayOn"), effectFlag(&EffectsSpec::overlayOn), "1"},
          {"overlayColor", pick("overlayColor", kPicked), effectColor(&EffectsSpec::overlayColor),
           kPickedText},
          {"overlayOpacity", slide("overlayOpacity", 45), effect(&EffectsSpec::overlayOpacity),
           "0.45", on},
      });
}

// Box starts as a star. The field sides is not a double, so its row reads it with its own lambda
// instead of number.
TEST(EditorFieldsTest, ShapeEditor) {
  constexpr auto shape = &LumatelLayer::shape;
  runFields<ShapeEditorPanel>(
      "Box", "Edit Shape",
      {
          {"kind", select("kind", "Roundedrectangle"), word(shape, &ShapeSpec::kind),
           "roundedRectangle"},
          {"fillEnabled", tick("fillEnabled"), flag(shape, &ShapeSpec::fillEnabled), "0"},
          {"fillColor", pick("fillColor", kPicked), color(shape, &ShapeSpec::fillColor),
           kPickedText},
          {"strokeEnabled", tick("strokeEnabled"), flag(shape, &ShapeSpec::strokeEnabled), "1"},
          {"strokeColor", pick("strokeColor", kPicked), color(shape, &ShapeSpec::strokeColor),
           kPickedText},
          {"strokeWidth", slide("strokeWidth", 25), number(shape, &ShapeSpec::strokeWidth), "25"},
          {"cornerRadius", slide("cornerRadius", 250), number(shape, &ShapeSpec::cornerRadius),
           "250"},
          {"sides", slide("sides", 10),
           [](const LumatelLayer& layer) { return std::to_string(layer.shape->sides); }, "10"},
          {"w", slide("w", 3000.5), number(shape, &ShapeSpec::w), "3000.5"},
          {"h", slide("h", 3000.5), number(shape, &ShapeSpec::h), "3000.5"},
          {"x", slide("x", 2000), number(shape, &ShapeSpec::x), "2000"},
          {"y", slide("y", -1000), number(shape, &ShapeSpec::y), "-1000"},
          {"rotation", slide("rotation", -90), number(shape, &ShapeSpec::rotation), "-90"},
      });
}

TEST(EditorFieldsTest, FillEditor) {
  constexpr auto fill = &LumatelLayer::fill;
  // Paint starts as a linear gradient, which shows neither the centre and radius rows nor the
  // pattern rows. Those cases switch the kind first; the angle, the second colour and reverse need
  // no switch.
  const auto kind = [](FillKind k) { return [k](LumatelLayer& layer) { layer.fill->kind = k; }; };
  // Centre and radius are worked in percent and stored as fractions, so 25 becomes 0.25 and 100.5
  // becomes 1.005. The scale is stored as shown.
  runFields<FillEditorPanel>(
      "Paint", "Edit Fill",
      {
          {"kind", select("kind", "Radial gradient"), word(fill, &FillSpec::kind),
           "radialGradient"},
          {"color1", pick("color1", kPicked), color(fill, &FillSpec::color1), kPickedText},
          {"color2", pick("color2", kPicked), color(fill, &FillSpec::color2), kPickedText},
          {"angle", slide("angle", -90), number(fill, &FillSpec::angle), "-90"},
          {"centerX", slide("centerX", 25), number(fill, &FillSpec::centerX), "0.25",
           kind(FillKind::radialGradient)},
          {"centerY", slide("centerY", 25), number(fill, &FillSpec::centerY), "0.25",
           kind(FillKind::radialGradient)},
          {"radius", slide("radius", 100.5), number(fill, &FillSpec::radius), "1.005",
           kind(FillKind::radialGradient)},
          {"pattern", select("pattern", "Dots"), word(fill, &FillSpec::pattern), "dots",
           kind(FillKind::pattern)},
          {"scale", slide("scale", 201), number(fill, &FillSpec::scale), "201",
           kind(FillKind::pattern)},
          {"reverse", tick("reverse"), flag(fill, &FillSpec::reverse), "1"},
      });
}

TEST(EditorFieldsTest, TextEditor) {
  constexpr auto text = &LumatelLayer::text;
  // The caret is moved to the end first, so the letters follow the layer's "Hello" and give
  // "Helloab".
  const Act type = [](QWidget& editor) {
    auto* box = control<QPlainTextEdit>(editor, "text");
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "ab");  // two writes, one step
  };
  const Act family = [](QWidget& editor) {
    QMenu* menu = control<QPushButton>(editor, "fontFamily")->menu();
    // Opening the menu would emit this signal. It is sent by hand, before the actions are read, so
    // that entries made on opening are there.
    Q_EMIT menu->aboutToShow();
    for (QAction* item : menu->actions()) {
      // Triggering the entry ends the act, so the failure below is reached only when no entry has
      // this name. The test needs that font to be offered.
      if (item->text() == "DejaVu Sans") return item->trigger();
    }
    ADD_FAILURE() << "no DejaVu Sans in the family menu";
  };
  const Act alignRight = [](QWidget& editor) {
    auto* segments = control<SegmentedControl>(editor, "align");
    // Segments count from 0, so 2 is the third one, which stores "right".
    kittest::clickAt(*segments, segments->segmentRect(2).center());
  };
  // The bold row expects 0 because the fixture's text starts bold and the click turns it off.
  runFields<TextEditorPanel>(
      "Title", "Edit Text",
      {
          {"text", type, [](const LumatelLayer& layer) { return layer.text->text; }, "Helloab"},
          {"fontFamily", family, [](const LumatelLayer& layer) { return layer.text->fontFamily; },
           "DejaVu Sans"},
          {"color", pick("color", kPicked), color(text, &TextSpec::color), kPickedText},
          {"bold", tick("bold"), flag(text, &TextSpec::bold), "0"},
          {"italic", tick("italic"), flag(text, &TextSpec::italic), "1"},
          {"align", alignRight, word(text, &TextSpec::align), "right"},
          {"size", slide("size", 403), number(text, &TextSpec::size), "403"},
          {"tracking", slide("tracking", 30), number(text, &TextSpec::tracking), "30"},
          {"lineSpacing", slide("lineSpacing", 1.8), number(text, &TextSpec::lineSpacing), "1.8"},
          {"boxWidth", slide("boxWidth", 2000), number(text, &TextSpec::boxWidth), "2000"},
          {"rotation", slide("rotation", -90), number(text, &TextSpec::rotation), "-90"},
          {"x", slide("x", 500), number(text, &TextSpec::x), "500"},
          {"y", slide("y", 0), number(text, &TextSpec::y), "0"},
      });
}

}  // namespace
}  // namespace lumatel
