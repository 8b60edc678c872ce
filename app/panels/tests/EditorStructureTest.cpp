// What the editors show: their fallbacks without settings, the rows of each fill kind and each
// effect, values outside a slider's range, the text box and the position bounds, and syncs
// that keep the controls in use.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/kit/tests/KitTestSupport.h"
#include "app/panels/EffectsEditor.h"
#include "app/panels/FillEditorPanel.h"
#include "app/panels/ShapeEditorPanel.h"
#include "app/panels/TextEditorPanel.h"
#include "app/panels/tests/EditorTestSupport.h"

namespace lumatel {
namespace {

using namespace editortest;

// A slider row's value text; any other control as shown() gives it.
std::string valueOf(QWidget* widget) {
  // Asked before shown(), which would add the handle's position after the text. The expectations
  // here are about the wording alone.
  if (auto* row = qobject_cast<SliderRow*>(widget)) return row->valueText().toStdString();
  return shown(widget);
}

const std::string kWhite = "1.0000 1.0000 1.0000 1.0000";
const std::string kBlack = "0.0000 0.0000 0.0000 1.0000";

using Expected = std::vector<std::pair<const char*, std::string>>;

// Opens the editor where its settings can't be found, compares every listed control with its
// fallback, then tries a write. The last entry of the list must name a slider row, because that is
// the control dragged for the write.
template <class Editor>
void expectFallbacks(const Expected& expected) {
  // An id no layer has, a layer without these settings, and no picture at all.
  for (const char* where : {"?", "Bare", "Photo", "-"}) {
    SCOPED_TRACE(where);
    EditorFixture f;
    // No id is stored under "-", so that round borrows Title's, a layer that does have settings,
    // and then closes the picture. The comparison goes through std::string because two char
    // pointers would compare by address.
    const Uuid id = f.ids.at(where == std::string("-") ? "Title" : where);
    if (where == std::string("-")) f.closePicture();
    // Every layer has effects: only an id without a layer, or no picture, shows their fallbacks.
    const bool hasSettings = where == std::string("?") || where == std::string("-")
                                 ? false
                                 : std::is_same_v<Editor, EffectsEditor>;
    // EffectsEditor skips Bare and Photo, as both layers carry effects and would show their own
    // values. The other three editors run all four rounds.
    if (hasSettings) continue;
    Editor editor(f.model, id);
    for (const auto& [name, text] : expected) {
      EXPECT_EQ(valueOf(control<QWidget>(editor, name)), text) << name;
    }
    // A write changes nothing.
    const std::string before = settingsOf(*f.document);
    dragTo(*control<SliderRow>(editor, expected.back().first), 0);
    // A plain comparison keeps the long JSON of every layer out of a failure's output.
    EXPECT_TRUE(settingsOf(*f.document) == before) << "a write without settings changed one";
  }
}

TEST(EditorStructureTest, WithoutSettingsEveryControlShowsItsFallback) {
  // Rotation stands last since expectFallbacks drags the last entry.
  expectFallbacks<ShapeEditorPanel>({{"kind", "Rectangle"},
                                     {"fillEnabled", "on"},
                                     {"fillColor", kWhite},
                                     {"strokeEnabled", "off"},
                                     {"strokeColor", kBlack},
                                     {"strokeWidth", "4"},
                                     {"cornerRadius", "16"},
                                     {"sides", "6"},
                                     {"w", "100"},
                                     {"h", "100"},
                                     {"x", "0"},
                                     {"y", "0"},
                                     {"rotation", "0\u00B0"}});
  // The scale comes after reverse for the same reason: the last entry has to be a slider, and
  // reverse is a box.
  expectFallbacks<FillEditorPanel>({{"kind", "Solid color"},
                                    {"color1", kWhite},
                                    {"color2", kBlack},
                                    {"angle", "90\u00B0"},
                                    {"centerX", "50%"},
                                    {"centerY", "50%"},
                                    {"radius", "50%"},
                                    {"pattern", "Checker"},
                                    {"reverse", "off"},
                                    {"scale", "32 px"}});
  expectFallbacks<TextEditorPanel>({{"text", ""},
                                    {"fontFamily", "Helvetica Neue"},
                                    {"color", kWhite},
                                    {"bold", "off"},
                                    {"italic", "off"},
                                    {"align", "0"},
                                    {"size", "72 pt"},
                                    {"tracking", "0.0"},
                                    {"lineSpacing", "1.00"},
                                    {"boxWidth", "0"},
                                    {"x", "0"},
                                    {"y", "0"},
                                    {"rotation", "0\u00B0"}});
  // The effects are always there: their fallbacks show only without the layer.
  expectFallbacks<EffectsEditor>({{"shadowOn", "off"},
                                  {"shadowColor", kBlack},
                                  {"strokeColor", kBlack},
                                  {"glowColor", kWhite},
                                  {"overlayColor", kWhite},
                                  {"shadowOpacity", "60%"},
                                  {"shadowAngle", "135\u00B0"},
                                  {"strokeWidth", "3 px"},
                                  {"glowOpacity", "75%"},
                                  {"glowSize", "12 px"},
                                  {"overlayOpacity", "100%"},
                                  {"shadowDistance", "8 px"}});
}

// Walks one open editor through all four kinds in turn and checks after each choice which rows are
// shown. Paint starts as a linear gradient, so the first choice, solid, is already a change.
TEST(EditorStructureTest, FillRowsFollowTheKind) {
  struct Case {
    FillKind kind;
    bool color2, angle, centre, pattern, reverse;
  };
  const Case cases[] = {
      {FillKind::solid, false, false, false, false, false},
      {FillKind::linearGradient, true, true, false, false, true},
      {FillKind::radialGradient, true, false, true, false, true},
      {FillKind::pattern, true, true, false, true, true},
  };
  EditorFixture f("Paint");
  FillEditorPanel editor(f.model, f.ids.at("Paint"));
  editor.show();
  const auto visible = [&](const char* name) {
    // Asks whether the control would show if the editor did, so only hiding done within the editor
    // counts.
    return control<QWidget>(editor, name)->isVisibleTo(&editor);
  };
  QWidget* const first = control<QWidget>(editor, "centerX");
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.kind));
    // The entry is found by the enum's number, so the menu must list the kinds in the order the
    // enum declares them.
    choose(*control<QComboBox>(editor, "kind"),
           control<QComboBox>(editor, "kind")->itemText(static_cast<int>(c.kind)));
    testing::settle();
    EXPECT_EQ(f.layer("Paint").fill->kind, c.kind);
    EXPECT_TRUE(visible("kind") && visible("color1"));
    EXPECT_EQ(visible("color2"), c.color2);
    EXPECT_EQ(visible("angle"), c.angle);
    for (const char* name : {"centerX", "centerY", "radius"}) EXPECT_EQ(visible(name), c.centre);
    EXPECT_EQ(visible("pattern"), c.pattern);
    EXPECT_EQ(visible("scale"), c.pattern);
    EXPECT_EQ(visible("reverse"), c.reverse);
  }
  // Rows are built once: the same control across every kind.
  EXPECT_EQ(control<QWidget>(editor, "centerX"), first);
  // Choosing the kind wrote only the kind: the name and colours stay.
  EXPECT_EQ(f.layer("Paint").name, "Paint");
  // Compared with the first colour of a fresh solid fill. The fixture built Paint as a linear
  // gradient, so this also relies on both kinds starting with the same colour.
  EXPECT_EQ(f.layer("Paint").fill->color1, FillSpec(FillKind::solid).color1);
  // The history begins with one entry, and the four choices add a single one because the clock is
  // not moved between them.
  EXPECT_EQ(f.steps(), 2u) << "the choices a moment apart fold into one step";
}

// Title starts with every effect off. The boxes are ticked one after another, and each must reveal
// its own group without hiding those already open.
TEST(EditorStructureTest, EffectSlidersShowWhileTheEffectIsOn) {
  EditorFixture f("Title");
  EffectsEditor editor(f.model, f.ids.at("Title"));
  editor.show();
  const char* flags[] = {"shadowOn", "strokeOn", "glowOn", "overlayOn"};
  // One digit for each group, 1 for shown, in the order sliderGroups gives them. The flags above
  // have to be in that same order for the digits to match.
  const auto shownGroups = [&] {
    std::string out;
    for (QWidget* group : editor.sliderGroups()) out += group->isVisibleTo(&editor) ? '1' : '0';
    return out;
  };
  EXPECT_EQ(shownGroups(), "0000");
  std::string expected = "0000";
  for (int i = 0; i < 4; ++i) {
    clickBox(*control<QCheckBox>(editor, flags[i]));
    testing::settle();
    // The digits build up over the loop: 1000, 1100, 1110, 1111.
    expected[static_cast<std::size_t>(i)] = '1';
    EXPECT_EQ(shownGroups(), expected) << flags[i];
  }
  EXPECT_EQ(valueOf(control<QWidget>(editor, "glowOpacity")), "75%");
  EXPECT_EQ(valueOf(control<QWidget>(editor, "glowSize")), "12 px");
  // Off again: hidden, with the values kept in the record.
  dragTo(*control<SliderRow>(editor, "glowSize"), 75.5);
  clickBox(*control<QCheckBox>(editor, "glowOn"));
  testing::settle();
  // Only the third digit, the glow's, drops back to 0.
  EXPECT_EQ(shownGroups(), "1101");
  EXPECT_EQ(f.layer("Title").effects.glowSize, 75.5);
  EXPECT_EQ(f.layer("Title").effects.glowOpacity, 0.75);
}

// The layer is given values no slider can reach before the editor opens. Showing them, syncing
// them or writing a neighbouring field must not pull them into range.
TEST(EditorStructureTest, AValueOutsideTheRangeStaysUntilItsSliderMoves) {
  EditorFixture f("Box");
  f.document->update(f.ids.at("Box"), false, [](LumatelLayer& layer) {
    layer.shape->w = 8000;
    layer.shape->rotation = -400;
  });
  ShapeEditorPanel editor(f.model, f.ids.at("Box"));
  auto* width = control<SliderRow>(editor, "w");
  EXPECT_EQ(width->valueText(), "8000");
  // The handle can only rest at its end, while the text beside it still tells the true 8000.
  EXPECT_EQ(width->slider()->value(), width->slider()->maximum());
  EXPECT_EQ(control<SliderRow>(editor, "rotation")->valueText(), "-400\u00B0");
  // Works a different field of the same shape. A write that also stored the width's handle
  // position would replace 8000 with the slider's maximum.
  dragTo(*control<SliderRow>(editor, "h"), 3000.5);
  editor.syncNow();
  EXPECT_EQ(f.layer("Box").shape->w, 8000) << "another slider's write leaves it";
  EXPECT_EQ(width->valueText(), "8000");
  dragTo(*width, 3000.5);
  EXPECT_EQ(f.layer("Box").shape->w, 3000.5);
  // The sides slider moves in whole steps between 3 and 24.
  auto* sides = control<SliderRow>(editor, "sides");
  // Positions count steps from the lower end, so the range 3 to 24 has 24 - 3 = 21 of them.
  EXPECT_EQ(sides->slider()->maximum(), 21);
  sides->slider()->setSliderDown(true);
  // Position 21 stands for 3 + 21 = 24, which is the value the shape must then hold.
  sides->slider()->setSliderPosition(21);
  sides->slider()->setSliderDown(false);
  EXPECT_EQ(f.layer("Box").shape->sides, 24);
}

// The upper bound is the picture's width for x and its height for y, but never under 100: a 50 x
// 40 picture gives 100 for both, and a 150 x 4000 one gives 150 and 4000. The lower bound of x
// stays at -2000.
TEST(EditorStructureTest, TextPositionRunsToThePictureSize) {
  struct Case {
    int width, height;
    double x, y;
  };
  for (const Case& c :
       {Case{3000, 2000, 3000, 2000}, Case{50, 40, 100, 100}, Case{150, 4000, 150, 4000}}) {
    EditorFixture f("Title", c.width, c.height);
    TextEditorPanel editor(f.model, f.ids.at("Title"));
    EXPECT_EQ(control<SliderRow>(editor, "x")->slider()->upper(), c.x);
    EXPECT_EQ(control<SliderRow>(editor, "x")->slider()->lower(), -2000);
    EXPECT_EQ(control<SliderRow>(editor, "y")->slider()->upper(), c.y);
  }
  // They follow the current picture at every sync; without one they run to 1000.
  EditorFixture f("Title");
  TextEditorPanel editor(f.model, f.ids.at("Title"));
  // The editor keeps the id of a layer in the first picture. The bounds come from the picture that
  // is current now, 60 x 700, so x ends at the least value 100 and y at 700.
  f.openSession("Small", 60, 700);
  testing::settle();
  editor.syncNow();
  EXPECT_EQ(control<SliderRow>(editor, "x")->slider()->upper(), 100);
  EXPECT_EQ(control<SliderRow>(editor, "y")->slider()->upper(), 700);
  f.closePicture();
  editor.syncNow();
  EXPECT_EQ(control<SliderRow>(editor, "y")->slider()->upper(), 1000);
  // The bounds were changed on the row already there; a second row built for the new range would
  // be found here too.
  EXPECT_EQ(editor.findChildren<SliderRow*>("x").size(), 1u);
}

TEST(EditorStructureTest, TextValueTextsFollowTheirFormats) {
  EditorFixture f("Title");
  // Values chosen to fall between what the formats can print, so that each text shows how its
  // digits are rounded: 12.4 loses its decimal and prints as 12.
  f.document->update(f.ids.at("Title"), false, [](LumatelLayer& layer) {
    layer.text->rotation = 12.4;
    layer.text->lineSpacing = 1.255;
    layer.text->tracking = -2.25;
  });
  TextEditorPanel editor(f.model, f.ids.at("Title"));
  EXPECT_EQ(valueOf(control<QWidget>(editor, "size")), "72 pt");
  EXPECT_EQ(valueOf(control<QWidget>(editor, "rotation")), "12\u00B0");
  // The double nearest to 1.255 lies slightly below it, so two decimals give 1.25 and not 1.26.
  EXPECT_EQ(valueOf(control<QWidget>(editor, "lineSpacing")), "1.25");  // printf's own rounding
  // -2.25 is held exactly and is a true tie, which goes to the even digit: -2.2 and not -2.3.
  EXPECT_EQ(valueOf(control<QWidget>(editor, "tracking")), "-2.2");
}

// Changes the model behind the editor's back while the text box has the focus and then while a
// slider is held. Neither may be disturbed in use, and both must show the model's value once let
// go.
TEST(EditorStructureTest, ASyncKeepsTheControlsInUse) {
  EditorFixture f("Title");
  TextEditorPanel editor(f.model, f.ids.at("Title"));
  editor.resize(330, 900);
  editor.show();
  testing::settle();
  // Taken before any sync, to be compared by pointer and order at the end.
  const QList<QWidget*> before = editor.findChildren<QWidget*>();
  QPlainTextEdit* box = editor.textBox();

  // Typing keeps the caret where it is, and the selection, through every sync.
  box->setFocus();
  box->moveCursor(QTextCursor::End);
  QTest::keyClicks(box, " world");
  // textCursor returns a copy, so the selection takes effect only with setTextCursor below. Anchor
  // 2 and position 4 select the "ll" of "Hello".
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(2);
  cursor.setPosition(4, QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
  // Changes a different field of the same layer, so the editor has a reason to sync while the text
  // itself is unchanged.
  f.model.setLayer(f.ids.at("Title"), "Elsewhere",
                   [](LumatelLayer& layer) { layer.text->size = 99; });
  testing::settle();
  editor.syncNow();
  EXPECT_EQ(box->toPlainText(), "Hello world");
  // Setting the box's whole text again would send the caret back to the start and drop the
  // selection, even with equal text.
  EXPECT_EQ(box->textCursor().anchor(), 2);
  EXPECT_EQ(box->textCursor().position(), 4);
  EXPECT_EQ(valueOf(control<QWidget>(editor, "size")), "99 pt");
  // While it has the focus a change made elsewhere waits; once it goes, the box shows it.
  f.model.setLayer(f.ids.at("Title"), "Elsewhere",
                   [](LumatelLayer& layer) { layer.text->text = "Other"; });
  editor.syncNow();
  // The layer already says "Other" here. Overwriting the box now would take the text away from
  // under the person typing.
  EXPECT_EQ(box->toPlainText(), "Hello world");
  // Losing the focus must not write the box's older text back to the layer, or the next sync would
  // still find "Hello world".
  box->clearFocus();
  editor.syncNow();
  EXPECT_EQ(box->toPlainText(), "Other");

  // A held slider stays where the hand put it while the model changes.
  auto* size = control<SliderRow>(editor, "size");
  // Marks the slider as held, as a mouse press on the handle does, and leaves it so until after
  // the model has changed.
  size->slider()->setSliderDown(true);
  size->slider()->setSliderPosition(5000);
  // Read back instead of assuming 5000, since the slider limits a position to its own range.
  const int held = size->slider()->value();
  f.model.setLayer(f.ids.at("Title"), "Elsewhere",
                   [](LumatelLayer& layer) { layer.text->size = 10; });
  editor.syncNow();
  EXPECT_EQ(size->slider()->value(), held);
  // Letting go must not store the held position again: the sync after it has to find the 10 set
  // elsewhere.
  size->slider()->setSliderDown(false);
  editor.syncNow();
  EXPECT_EQ(valueOf(size), "10 pt");

  // The one build is the first; every sync above only updated the controls it made.
  EXPECT_EQ(editor.rebuildCount(), 1);
  EXPECT_TRUE(editor.findChildren<QWidget*>() == before) << "the same widgets throughout";
}

}  // namespace
}  // namespace lumatel
