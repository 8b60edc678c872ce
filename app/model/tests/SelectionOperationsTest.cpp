// The selection operations as the user meets them: the step each commits (or none) and the
// selection afterwards, the picture the selection tools sample, and the subject and the sky
// found away from the main thread and committed to the picture that asked for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/LivePictureFixture.h"
#include "engine/io/ImageImport.h"
#include "engine/tools/SelectionTools.h"
#include "engine/tools/SmartSelection.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

// Runs the model's selection commands on a fixture picture and compares the resulting selection
// with a mask built here, byte by byte. A mask has one byte per pixel, row after row, 255 for
// selected and 0 for not. The plain commands finish within the call, while the sky and subject
// searches return at once with a busy text and deliver through the event loop, so those tests turn
// the loop before they look. What happens between the request and that turn decides where the
// result goes and how it combines.
constexpr int kW = LivePictureFixture::kWidth;
constexpr int kH = LivePictureFixture::kHeight;
// Compared whole where the search succeeds, and used as the text that must not appear where it
// fails.
const std::string kSkyFound = "Sky selected. Refine with Select \u2192 Grow / Feather if needed.";
const std::string kSubjectFound = "Subject selected (on-device vision, on this computer).";

// Sets the bytes of `rect` to 255 at index y * width + x; the right and bottom edges are
// exclusive. The rectangle {20, 30, 100, 80} fills columns 20 to 119 and rows 30 to 109. It must
// lie inside width × height, as the loops do not clip it.
SelectionMask rectMask(const IRect& rect, int width = kW, int height = kH) {
  SelectionMask mask(static_cast<std::size_t>(width) * height, 0);
  for (std::int64_t y = rect.y; y < rect.maxY(); ++y) {
    for (std::int64_t x = rect.x; x < rect.maxX(); ++x) mask[y * width + x] = 255;
  }
  return mask;
}

// Applies `op` to the bytes at the same index. The length comes from `a`, so `b` must be at least
// as long. `op` is a plain function pointer, which a lambda without captures converts to.
SelectionMask combined(const SelectionMask& a, const SelectionMask& b,
                       std::uint8_t (*op)(std::uint8_t, std::uint8_t)) {
  SelectionMask out(a.size());
  std::transform(a.begin(), a.end(), b.begin(), out.begin(), op);
  return out;
}

// The two rectangles overlap in columns 90 to 119 and rows 60 to 109, 30 × 50 pixels, so
// replacing, adding and intersecting give three different masks.
const IRect kLeft{20, 30, 100, 80};
const IRect kRight{90, 60, 150, 100};

// The selection's bytes, or none.
std::optional<SelectionMask> selectionBytes(const LumatelDocument& document) {
  // Keeps "no selection" apart from a selection whose bytes are all 0; the tests expect the former
  // after a deselect.
  if (!document.selection()) return std::nullopt;
  return SelectionTools::maskArray(*document.selection());
}

// Makes a selection without going through the model, as a step named "Select". The mask must have
// the fixture's default size.
void commitSelection(LivePictureFixture& f, const SelectionMask& mask) {
  f.document->setSelection(Selection::fromMask(mask, kW, kH));
  f.document->commit("Select");
}

using Step = std::function<void(LivePictureFixture&)>;

// Each row gets a fresh picture, prepares it, runs one operation and compares the last step's name
// and the selection. Steps are noted between preparing and running, so a row that expects no step
// can demand an unchanged list.
TEST(SelectionOperations, StepAndSelectionAfterwards) {
  const Step selectLeft = [](LivePictureFixture& f) { commitSelection(f, rectMask(kLeft)); };
  const Step none = [](LivePictureFixture&) {};
  struct Row {
    std::string name;
    Step prepare;
    Step run;
    std::optional<std::string> step;  // the step added, none for no step
    // The selection expected afterwards, none for no selection.
    std::function<std::optional<SelectionMask>(LivePictureFixture&)> expected;
  };
  // Wraps a mask fixed beforehand as a row's expectation. The mask is captured by value because
  // the parameter is gone by the time the row is checked.
  const auto bytes = [](SelectionMask mask) {
    return [mask](LivePictureFixture&) -> std::optional<SelectionMask> { return mask; };
  };
  const auto nothing = [](LivePictureFixture&) -> std::optional<SelectionMask> {
    return std::nullopt;
  };
  const SelectionMask all(static_cast<std::size_t>(kW) * kH, 255);
  const SelectionMask left = rectMask(kLeft);
  const SelectionMask right = rectMask(kRight);
  // Adding keeps the larger of two bytes and intersecting the smaller. The wrappers take bytes by
  // value, which is the signature `combined` asks for.
  const auto max = [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); };
  const auto min = [](std::uint8_t a, std::uint8_t b) { return std::min(a, b); };
  // Turns each byte v into 255 - v, so 255 becomes 0 and 0 becomes 255.
  SelectionMask inverse = left;
  for (auto& v : inverse) v = static_cast<std::uint8_t>(255 - v);
  // Rows named "without" lack what their command needs and expect no step. The refine rows take
  // their expectation from SelectionTools directly, so they check the kind, amount and step name
  // the model passes on, not the filters themselves; a shrink by 4 must equal a grow by -4.
  // "Feather" with a capital matches no known kind and is treated as a border, though the step
  // still carries its name.
  const Row rows[] = {
      {"select all", none, [](auto& f) { f.model.selectAll(); }, "Select All", bytes(all)},
      {"select all again", [](auto& f) { f.model.selectAll(); },
       [](auto& f) { f.model.selectAll(); }, "Select All", bytes(all)},
      {"deselect without a selection", none, [](auto& f) { f.model.deselect(); }, std::nullopt,
       nothing},
      {"deselect", selectLeft, [](auto& f) { f.model.deselect(); }, "Deselect", nothing},
      {"invert without a selection", none, [](auto& f) { f.model.invertSelection(); }, std::nullopt,
       nothing},
      {"invert", selectLeft, [](auto& f) { f.model.invertSelection(); }, "Invert Selection",
       bytes(inverse)},
      {"a tool's mask replaces", selectLeft,
       [&](auto& f) { f.model.setSelection(right, "Magic Wand"); }, "Magic Wand", bytes(right)},
      {"a tool's mask by the selection mode", selectLeft,
       [&](auto& f) {
         // No operation is passed below, so the mode decides: the result covers both rectangles.
         f.model.setSelectionMode(SelectionOp::add);
         f.model.setSelection(right, "Quick Select");
       },
       "Quick Select", bytes(combined(left, right, max))},
      {"an operation passed in wins over the mode", selectLeft,
       [&](auto& f) {
         // Mode and argument disagree here. Adding would give both rectangles, but just the 30 ×
         // 50 overlap is expected, so the argument must win.
         f.model.setSelectionMode(SelectionOp::add);
         f.model.setSelection(right, "Magic Wand", SelectionOp::intersect);
       },
       "Magic Wand", bytes(combined(left, right, min))},
      {"a mask one byte short clears and commits", selectLeft,
       [&](auto& f) {
         // One byte too few for the picture. Such a mask is not combined with the old selection:
         // the selection goes, and the step is committed all the same.
         SelectionMask shortMask = right;
         shortMask.pop_back();
         f.model.setSelection(shortMask, "Magic Wand");
       },
       "Magic Wand", nothing},
      {"layer shape of painted pixels", selectLeft,
       [](auto& f) {
         f.model.addLayer();
         // The new layer is the active one, so its id is read from there. Apart from the rectangle
         // painted next it is empty, and its shape is therefore that rectangle.
         const Uuid id = *f.document->activeID();
         f.document->update(id, true, [&](LumatelLayer& layer) {
           for (std::int64_t y = kRight.y; y < kRight.maxY(); ++y) {
             for (std::int64_t x = kRight.x; x < kRight.maxX(); ++x) {
               layer.pixels->setPixel(x, y, {40, 40, 40, 255});
             }
           }
         });
         f.document->commit("Paint");
         f.model.selectLayerShape();
       },
       "Select Layer Shape", bytes(right)},
      {"layer shape of a group keeps the selection", selectLeft,
       [](auto& f) {
         // A group has no pixels to take a shape from. The old selection stays, yet the step is
         // still committed.
         f.model.addGroup();
         f.model.selectLayerShape();
       },
       "Select Layer Shape", bytes(left)},
      {"mask area without a mask", selectLeft, [](auto& f) { f.model.selectMaskArea(); },
       std::nullopt, bytes(left)},
      {"mask area", none,
       [](auto& f) {
         f.model.addMask(NewMask::revealAll);
         // Painting the left half of the mask opaque takes it out of the area: the expected
         // selection is the other half, from column kW / 2 to the right edge.
         f.document->update(f.photo, true, [](LumatelLayer& layer) {
           for (std::int64_t y = 0; y < kH; ++y) {
             for (std::int64_t x = 0; x < kW / 2; ++x)
               layer.mask->setPixel(x, y, {255, 255, 255, 255});
           }
         });
         f.document->commit("Paint Mask");
         f.model.selectMaskArea();
       },
       "Select Mask", bytes(rectMask({kW / 2, 0, kW - kW / 2, kH}))},
      {"shrink", selectLeft, [](auto& f) { f.model.refineSelection("shrink", 4); },
       "Selection: Shrink", bytes(SelectionTools::grow(left, kW, kH, -4))},
      {"grow, whatever the mode", selectLeft,
       [](auto& f) {
         // If the mode applied, subtracting the grown mask from the smaller selection inside it
         // would leave nothing. The grown mask itself is expected.
         f.model.setSelectionMode(SelectionOp::subtract);
         f.model.refineSelection("grow", 3);
       },
       "Selection: Grow", bytes(SelectionTools::grow(left, kW, kH, 3))},
      {"feather", selectLeft, [](auto& f) { f.model.refineSelection("feather", 2.5); },
       "Selection: Feather", bytes(SelectionTools::feather(left, kW, kH, 2.5))},
      {"smooth", selectLeft, [](auto& f) { f.model.refineSelection("smooth", 2); },
       "Selection: Smooth", bytes(SelectionTools::smooth(left, kW, kH, 2))},
      {"border", selectLeft, [](auto& f) { f.model.refineSelection("border", 6); },
       "Selection: Border", bytes(SelectionTools::border(left, kW, kH, 6))},
      {"a kind compared exactly is a border", selectLeft,
       [](auto& f) { f.model.refineSelection("Feather", 6); }, "Selection: Feather",
       bytes(SelectionTools::border(left, kW, kH, 6))},
      {"refine without a selection", none, [](auto& f) { f.model.refineSelection("grow", 3); },
       std::nullopt, nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LivePictureFixture f;
    row.prepare(f);
    const std::vector<std::string> before = f.steps();
    row.run(f);
    std::vector<std::string> after = f.steps();
    // An expected step must be the last one. Steps that the row's own run commits first, such as
    // "Paint", may stand before it.
    if (row.step) {
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(after.back(), *row.step);
      after.pop_back();
    }
    // Only the operation's own step, and only when expected (the preparation of some rows
    // commits steps of its own through the model).
    if (!row.step) {
      EXPECT_EQ(after, before);
    }
    const std::optional<SelectionMask> expected = row.expected(f);
    const std::optional<SelectionMask> actual = selectionBytes(*f.document);
    // Both must have a selection or both none; the test stops here otherwise, before the bytes are
    // read through an empty optional.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
      EXPECT_TRUE(*actual == *expected);
    }
  }
}

TEST(SelectionOperations, RefiningWithoutASelectionDoesNotEvenRefresh) {
  LivePictureFixture f;
  // An early return must leave the tick as it is, so no view is told to redraw for a command that
  // did nothing.
  const std::int64_t tick = f.model.tick();
  f.model.refineSelection("feather", 3);
  EXPECT_EQ(f.model.tick(), tick);
  EXPECT_TRUE(f.canvas->take().empty());
}

TEST(SelectionOperations, WithoutAPictureNothingHappens) {
  // A model with no session open. The mask length of 4 does not matter, as there is no picture to
  // measure it against.
  ModelFixture f;
  f.model.selectAll();
  f.model.setSelection(SelectionMask(4, 255), "Magic Wand");
  f.model.selectSky();
  EXPECT_FALSE(f.model.selectionSource());
  // The sky search must not even start: a busy text set here would have no result to clear it.
  EXPECT_FALSE(f.model.busy());
  EXPECT_EQ(f.model.tick(), 0);
}

TEST(SelectionOperations, SelectionSource) {
  LivePictureFixture f;
  // A half-transparent layer over the photo, so the composite differs from either layer.
  f.model.addLayer();
  const Uuid top = *f.document->activeID();
  // Paints row 10 at alpha 128, so the photo shows through and the flattened row differs from the
  // layer's own and from the photo's.
  f.document->update(top, true, [](LumatelLayer& layer) {
    for (std::int64_t x = 0; x < kW; ++x) layer.pixels->setPixel(x, 10, {0, 0, 100, 128});
  });
  f.document->commit("Paint");
  const RGBABuffer composite = f.document->flattened();

  f.model.setSampleAllLayers(true);
  EXPECT_TRUE(sameBytes(*f.model.selectionSource(), composite));

  f.model.setSampleAllLayers(false);
  // The layer added last is still active, so with sampling of all layers off its own pixels are
  // the source.
  EXPECT_TRUE(sameBytes(*f.model.selectionSource(), f.document->layer(top)->pixels->toBuffer()));

  f.model.select(f.photo);
  EXPECT_TRUE(sameBytes(*f.model.selectionSource(), f.photoPixels()));

  // A layer without pixels samples the composite.
  f.model.addAdjustment(AdjustmentType::invert);
  // Flattened again, because the invert layer changes the composite and the earlier copy no longer
  // applies. Sampling of all layers is still off; the composite is used because the active layer
  // has no pixels.
  const RGBABuffer inverted = f.document->flattened();
  EXPECT_TRUE(sameBytes(*f.model.selectionSource(), inverted));
}

// Blue sky over a textured brown ground: the lower half has no sky.
RGBABuffer skyPicture(int width, int height) {
  RGBABuffer picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      // Splits the picture at half its height. In row 80 of the sky the colour is 100, 160, 230.
      // The ground stays within 110 to 169 red, 80 to 129 green and 40 to 67 blue, so blue leads
      // above and trails below. The green of the sky fits a byte for pictures up to 1,696 rows.
      const bool sky = y < height / 2;
      row[4 * x + 0] = static_cast<std::uint8_t>(sky ? 90 + y / 8 : 110 + (x * 13 + y * 7) % 60);
      row[4 * x + 1] = static_cast<std::uint8_t>(sky ? 150 + y / 8 : 80 + (x * 5 + y * 11) % 50);
      row[4 * x + 2] = static_cast<std::uint8_t>(sky ? 230 : 40 + (x * 3) % 30);
      row[4 * x + 3] = 255;
    }
  }
  return picture;
}

// A single colour throughout, which gives the searches nothing to find: brown for the sky test,
// mid grey for the subject test.
RGBABuffer plainPicture(int width, int height, RGBA8 colour) {
  RGBABuffer picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) std::copy(colour.begin(), colour.end(), picture.row(y) + 4 * x);
  }
  return picture;
}

TEST(SelectionOperations, SkyIsFoundAndCombinedByTheModeWhenItArrives) {
  LivePictureFixture f(skyPicture(kW, kH));
  // Gives the later add something to combine with. Under the replace or add mode the result would
  // otherwise be the same.
  commitSelection(f, rectMask({0, 150, 40, 40}));
  f.model.selectSky();
  EXPECT_EQ(f.model.busy(), "Finding the sky\u2026");
  // The mode read when the mask arrives decides how it combines.
  f.model.setSelectionMode(SelectionOp::add);
  // The request has returned, but its result is handed over here. Until then the busy text stands
  // and the mode can still change.
  turnTheEventLoop(f.model);
  EXPECT_FALSE(f.model.busy());
  EXPECT_EQ(f.steps().back(), "Select Sky");
  EXPECT_EQ(f.model.status(), kSkyFound);
  // Calls the same finder directly on the photo, so this comparison checks how the mask is
  // combined and committed. It would hold for a poor mask too.
  const SelectionMask sky = SelectionTools::skyMask(f.photoPixels());
  const SelectionMask expected =
      combined(sky, rectMask({0, 150, 40, 40}),
               [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); });
  EXPECT_TRUE(*selectionBytes(*f.document) == expected);
  // Checks the sky itself: near the top it must be at least half selected, near the bottom not at
  // all. Column kW / 2 lies right of the 40 columns selected at the start.
  EXPECT_GE(f.document->selection()->value(kW / 2, 10), 128);
  EXPECT_EQ(f.document->selection()->value(kW / 2, kH - 10), 0);
}

TEST(SelectionOperations, NoSkyIsAnAlertAndNoStep) {
  LivePictureFixture f(plainPicture(kW, kH, {120, 40, 20, 255}));
  const std::vector<std::string> before = f.steps();
  f.model.selectSky();
  turnTheEventLoop(f.model);
  EXPECT_FALSE(f.model.busy());
  EXPECT_EQ(f.steps(), before);
  ASSERT_TRUE(f.model.alert());
  EXPECT_EQ(f.model.alert()->title, "Select Sky");
  EXPECT_EQ(f.model.alert()->message,
            "No sky was found along the top of this picture. Try the Magic Wand on the sky "
            "instead.");
  // The failed search must not leave the success text beside its alert.
  EXPECT_NE(f.model.status(), kSkyFound);
}

// Between the request and the result the user switches to another picture, closes the one
// that asked, or changes its size: the mask goes to the picture that asked or nowhere.
TEST(SelectionOperations, SkyResultStaysWithThePictureThatAsked) {
  // `meanwhile` runs after the request and before the event loop turns. `committed` tells whether
  // the mask may still reach the picture that asked.
  struct Row {
    std::string name;
    Step meanwhile;
    bool committed;
  };
  // The tab of the same size matters most: the mask would fit it, so comparing sizes alone could
  // not keep it out. With the canvas 10 columns wider, the asking picture is still open but the
  // mask no longer fits, and it is dropped.
  const Row rows[] = {
      {"another tab of the same size", [](auto& f) { f.openSession("Other", kW, kH); }, true},
      {"another tab of another size", [](auto& f) { f.openSession("Other", 64, 48); }, true},
      {"the picture closed",
       [](auto& f) {
         // Opened first, so that a picture is still shown when the one that asked is removed. The
         // fixture keeps its own pointer to that session, which is why its steps can be read after
         // the closing.
         f.openSession("Other", kW, kH);
         f.model.updateSessions(
             [&](LumatelModel::Sessions& sessions) { std::erase(sessions, f.session); });
       },
       false},
      {"the picture closed and nothing left open",
       [](auto& f) {
         f.model.setSessions({});
         f.model.setCurrentID(std::nullopt);
       },
       false},
      {"the picture's canvas grown", [](auto& f) { f.model.resizeCanvas(kW + 10, kH, 0, 0); },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LivePictureFixture f(skyPicture(kW, kH));
    f.model.selectSky();
    row.meanwhile(f);
    // Null when nothing is left open, and the asking session itself when just its canvas grew; the
    // checks on the other picture are skipped in both cases.
    const DocSessionPtr other = f.model.current();
    // The other picture's step names before the result arrives, to be compared with those after
    // it.
    const std::vector<std::string> otherSteps = [&] {
      std::vector<std::string> names;
      if (other && other != f.session) {
        for (const auto& step : other->doc()->history()) names.push_back(step.name);
      }
      return names;
    }();
    turnTheEventLoop(f.model);
    EXPECT_FALSE(f.model.busy());
    // Compares two truth values, so one line covers both outcomes: the step must be there when
    // committed and absent when dropped. The status follows the same rule.
    EXPECT_EQ(f.steps().back() == "Select Sky", row.committed);
    EXPECT_EQ(f.model.status() == kSkyFound, row.committed);
    // A dropped result is silent; the user is not told about a picture that was closed or resized.
    EXPECT_FALSE(f.model.alert());
    if (other && other != f.session) {
      EXPECT_FALSE(other->doc()->selection());
      std::vector<std::string> names;
      for (const auto& step : other->doc()->history()) names.push_back(step.name);
      EXPECT_EQ(names, otherSteps);
    }
  }
}

// The finder throws on a picture without a subject: the busy message goes all the same, and
// the error is the alert, unless the picture was closed meanwhile.
TEST(SelectionOperations, NoSubjectIsAnAlertAndBusyClears) {
  // Runs the failing search with the picture open and with it closed before the result arrives.
  // Busy must clear both times, but the alert belongs to the open picture.
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    LivePictureFixture f(plainPicture(kW, kH, {128, 128, 128, 255}));
    const std::vector<std::string> before = f.steps();
    f.model.selectSubject();
    // Falls between the request and the turn of the loop, so the error arrives when its picture is
    // no longer among the sessions.
    if (closed) f.model.setSessions({});
    turnTheEventLoop(f.model);
    EXPECT_FALSE(f.model.busy());
    EXPECT_EQ(f.steps(), before);
    EXPECT_NE(f.model.status(), kSubjectFound);
    if (closed) {
      EXPECT_FALSE(f.model.alert());
    } else {
      ASSERT_TRUE(f.model.alert());
      EXPECT_EQ(f.model.alert()->title, "Select Subject");
      EXPECT_EQ(f.model.alert()->message,
                "No clear subject was found in this picture. Try Quick Select or the Lasso "
                "instead.");
    }
  }
}

// Gives none when the folder or file is missing, or when the bytes do not decode, and the callers
// then skip their test instead of failing.
std::optional<RGBABuffer> sharedPhoto(const std::string& name) {
  const auto folder = testing::sharedTestData("photos");
  if (!folder || !std::filesystem::exists(*folder / name)) return std::nullopt;
  const std::vector<unsigned char> bytes = testing::readFile(*folder / name);
  std::optional<ImportedPicture> picture = ImageImport::decode(bytes);
  if (!picture) return std::nullopt;
  return std::move(picture->buffer);
}

TEST(SelectionOperations, SubjectOfThePortrait) {
  std::optional<RGBABuffer> photo = sharedPhoto("grace_hopper.jpg");
  if (!photo) GTEST_SKIP() << "the shared test photos are not beside this clone";
  LivePictureFixture f(*photo);
  // The photo has a size of its own, so the mask is built and set with w and h here;
  // commitSelection assumes the fixture's default size.
  const int w = photo->width();
  const int h = photo->height();
  // A corner selected first, added to by the subject.
  f.document->setSelection(Selection::fromMask(rectMask({0, 0, 8, 8}, w, h), w, h));
  f.document->commit("Select");
  // Set before the request and unchanged when the subject arrives, so the corner selected above
  // must survive.
  f.model.setSelectionMode(SelectionOp::add);
  f.model.selectSubject();
  EXPECT_EQ(f.model.busy(), "Finding the subject\u2026");
  turnTheEventLoop(f.model);
  EXPECT_FALSE(f.model.busy());
  ASSERT_FALSE(f.model.alert()) << f.model.alert()->message;
  EXPECT_EQ(f.steps().back(), "Select Subject");
  EXPECT_EQ(f.model.status(), kSubjectFound);
  const Selection& selection = *f.document->selection();
  // Pixel (2, 2) lies in the 8 × 8 corner selected beforehand. It keeps its full 255, because
  // adding takes the larger byte.
  EXPECT_EQ(selection.value(2, 2), 255);
  // The face in the middle of the portrait is part of the subject.
  EXPECT_GE(selection.value(w / 2, h / 3), 128);
}

TEST(SelectionOperations, SkyOfTheMountainPhoto) {
  std::optional<RGBABuffer> photo = sharedPhoto("picosdeeuropa_by_Aitzol_Berasategi.jpg");
  if (!photo) GTEST_SKIP() << "the shared test photos are not beside this clone";
  LivePictureFixture f(*photo);
  f.model.selectSky();
  turnTheEventLoop(f.model);
  EXPECT_FALSE(f.model.busy());
  EXPECT_EQ(f.steps().back(), "Select Sky");
  EXPECT_EQ(f.model.status(), kSkyFound);
  // Two rows below the top edge, in the middle column. The test asks for at least half selected,
  // which leaves room for a soft mask.
  EXPECT_GE(f.document->selection()->value(photo->width() / 2, 2), 128);
}

}  // namespace
}  // namespace lumatel
