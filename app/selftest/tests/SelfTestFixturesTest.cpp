/*
 * Checks the helpers the self-tests build on: the striped test picture, the pixel comparisons, the
 * sample document, photo loading and the simulated mouse drag. Expected values are written out as
 * literals, so a change to a fixture's colours, layers or sizes has to be made here too. The tests
 * share no state, but the comparison tests take the striped texture as their input, so a fault in
 * it can show up there as well. Loading reads real photos from the images folder next to damaged
 * files written to a temporary one, and the drag is replayed into a recorder instead of a real
 * view.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/selftest/SelfTestDrag.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestSwitches.h"

namespace lumatel {
namespace {

using namespace LumatelSelfTest;

TEST(SelfTestFixturesTest, TextureStripesAndRamp) {
  const RGBABuffer stripes = texture(300, 200);
  struct Case {
    int x, y;
    RGBA8 expected;
  };
  // The colour depends on (x + y) modulo 12: 0 to 5 gives the red 200 stripe, 6 to 11 the red 60
  // one. At (3, 3) the sum 6 already falls in the second stripe, and at (299, 199) 498 modulo 12
  // is 6. Green climbs down the picture from 40 by 150 * y / height, rounded down: row 100 of 200
  // gives 40 + 75 = 115, row 199 gives 40 + 149 = 189.
  const Case cases[] = {
      {0, 0, {200, 40, 90, 255}},    {5, 0, {200, 40, 90, 255}},      {6, 0, {60, 40, 170, 255}},
      {12, 0, {200, 40, 90, 255}},   {3, 3, {60, 42, 170, 255}},      {0, 100, {200, 115, 90, 255}},
      {0, 199, {60, 189, 170, 255}}, {299, 199, {60, 189, 170, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(px(stripes, c.x, c.y), c.expected);
  }
  // The third argument is the length of a stripe pair, so with 4 the colour changes at x = 2
  // instead of 6.
  EXPECT_EQ(px(texture(8, 8, 4), 2, 0), (RGBA8{60, 40, 170, 255}));
  // Reading outside the picture yields transparent black, both one past the right edge and at a
  // negative row.
  EXPECT_EQ(px(stripes, 300, 0), (RGBA8{0, 0, 0, 0}));
  EXPECT_EQ(px(stripes, 0, -1), (RGBA8{0, 0, 0, 0}));
}

TEST(SelfTestFixturesTest, NearIsInclusiveOnEveryChannel) {
  struct Case {
    RGBA8 pixel;
    std::array<int, 4> expected;
    int tolerance;
    bool near;
  };
  // The bound itself passes: 95 and 105 are within 5 of 100, 94 is not. Alpha counts like a
  // colour, so 249 against 255 fails by one.
  const Case cases[] = {
      {{100, 100, 100, 255}, {100, 100, 100, 255}, 0, true},
      {{100, 100, 101, 255}, {100, 100, 100, 255}, 0, false},
      {{95, 100, 100, 255}, {100, 100, 100, 255}, 5, true},
      {{105, 100, 100, 255}, {100, 100, 100, 255}, 5, true},
      {{94, 100, 100, 255}, {100, 100, 100, 255}, 5, false},
      {{100, 100, 100, 249}, {100, 100, 100, 255}, 5, false},
      {{100, 106, 100, 255}, {100, 100, 100, 255}, 5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(near(c.pixel, c.expected, c.tolerance), c.near)
        << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[3]) << " within "
        << c.tolerance;
  }
}

TEST(SelfTestFixturesTest, DifferencesBetweenPictures) {
  const RGBABuffer base = texture(10, 10);
  RGBABuffer changed = base.copy();
  // Rows hold four bytes per pixel, so this raises green of column 3. It is 40 + 30 = 70 there, so
  // adding 7 cannot wrap around.
  changed.row(2)[3 * 4 + 1] += 7;  // (3, 2) inside the kept rectangle
  EXPECT_EQ(maxDiff(base, base), 0);
  EXPECT_EQ(maxDiff(base, changed), 7);
  // Pictures of different size give 999, which no difference between two 8-bit channels can reach.
  EXPECT_EQ(maxDiff(texture(10, 10), texture(10, 11)), 999);
  EXPECT_EQ(maxDiff(texture(10, 10), texture(11, 10)), 999);

  const IRect keep{2, 2, 3, 3};
  EXPECT_EQ(changedOutside(changed, base, keep), 0);
  EXPECT_EQ(changedOutside(changed, base, {0, 0, 10, 10}), 0);
  // This rectangle starts at column 4, so the changed pixel in column 3 now counts as outside.
  EXPECT_EQ(changedOutside(changed, base, {4, 2, 3, 3}), 1);
  // Red is 60 here, since 0 + 9 lies in the second stripe, so writing 0 is a real change.
  changed.row(9)[0] = 0;  // (0, 9), outside
  EXPECT_EQ(changedOutside(changed, base, keep), 1);
  // Pixels of a beyond b compare with transparent.
  EXPECT_EQ(changedOutside(base, base.cropped({0, 0, 10, 8}), {0, 0, 0, 0}), 20);
}

TEST(SelfTestFixturesTest, StandardDeviationOfOneChannel) {
  RGBABuffer halves = solid(4, 2, {0, 10, 20, 255});
  for (int x = 0; x < 4; ++x) halves.row(1)[x * 4] = 255;
  // Half the reds are 0 and half 255, so each lies 127.5 from the mean. The sum is divided by the
  // pixel count, 8; dividing by 7 would give about 136.3.
  EXPECT_DOUBLE_EQ(stddev(halves, {0, 0, 4, 2}, 0), 127.5);
  EXPECT_DOUBLE_EQ(stddev(halves, {0, 0, 4, 1}, 0), 0);
  EXPECT_DOUBLE_EQ(stddev(halves, {0, 0, 4, 2}, 1), 0);
  // A rectangle without pixels has no mean, and the result is NaN rather than 0.
  EXPECT_TRUE(std::isnan(stddev(halves, {1, 1, 0, 1}, 0)));
}

TEST(SelfTestFixturesTest, SampleDocumentLayers) {
  const auto doc = sampleDoc();
  EXPECT_EQ(doc->width(), 300);
  EXPECT_EQ(doc->height(), 200);
  EXPECT_EQ(doc->dpi(), 72);
  EXPECT_EQ(doc->history().size(), 1u);
  ASSERT_TRUE(doc->activeLayer());
  EXPECT_EQ(doc->activeLayer()->name, "Curves 1");
  // Each line starts with the nesting depth, and a group's children follow directly after it, one
  // level deeper.
  EXPECT_EQ(structure(doc->layers()),
            (std::vector<std::string>{
                "0|Photo|pixel|normal|255|255|clip:false|mask:false|vis:true",
                "0|Paint|pixel|screen|217|230|clip:false|mask:true|vis:true",
                "0|Titles|group|normal|230|255|clip:false|mask:false|vis:true",
                "1|Title|text|normal|255|255|clip:false|mask:false|vis:true",
                "1|Badge|shape|normal|255|255|clip:false|mask:false|vis:true",
                "1|Clip tint|pixel|multiply|255|255|clip:true|mask:false|vis:true",
                "0|Curves 1|adjustment|normal|255|255|clip:false|mask:false|vis:true",
                "0|Sky tint|fill|softLight|255|153|clip:false|mask:false|vis:true",
            }));
  // The second argument is the depth given to the outermost layers.
  EXPECT_EQ(structure(doc->layers(), 2).front().substr(0, 8), "2|Photo|");

  // The paint rectangle and the mask's hidden columns, both edges inclusive.
  const LumatelLayer& paint = doc->layers().at(1);
  // Stops the test before the checks below dereference a missing picture or mask.
  ASSERT_TRUE(paint.pixels && paint.mask);
  EXPECT_EQ(paint.pixels->pixel(60, 40), (RGBA8{0, 90, 180, 255}));
  EXPECT_EQ(paint.pixels->pixel(199, 119), (RGBA8{0, 90, 180, 255}));
  EXPECT_EQ(paint.pixels->pixel(59, 40)[3], 0);
  EXPECT_EQ(paint.pixels->pixel(200, 119)[3], 0);
  EXPECT_EQ(paint.pixels->pixel(199, 120)[3], 0);
  EXPECT_EQ(paint.maskValue(119, 199), 0);
  EXPECT_EQ(paint.maskValue(120, 0), 255);

  // Every call builds its own document.
  const auto other = sampleDoc();
  // Layer identifiers are new in each document, nested ones included, so two samples can't be
  // matched by identifier or fingerprint.
  EXPECT_NE(other->layers().front().id, doc->layers().front().id);
  EXPECT_NE(other->layers().at(2).children.front().id, doc->layers().at(2).children.front().id);
  EXPECT_EQ(other->fingerprint() == doc->fingerprint(), false) << "identifiers are fingerprinted";
}

// A BMP header that announces 40000 x 40000 pixels and carries none of them.
QByteArray hugeBitmapHeader() {
  // 14 bytes of file header and 40 of picture header; fields not set below stay zero.
  QByteArray header(54, '\0');
  auto put32 = [&](int at, quint32 value) {
    // BMP numbers are stored lowest byte first: 40000 is 0x9C40 and becomes 40 9C 00 00.
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  };
  header[0] = 'B';
  header[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  // At 24 bits per pixel this size would need 4.8 billion bytes, so the loader has to refuse it
  // without relying on the file's length.
  put32(18, 40000);
  put32(22, 40000);
  header[26] = 1;
  header[28] = 24;
  return header;
}

TEST(SelfTestFixturesTest, LoadOpensTheTestPhotosAndNothingElse) {
  QTemporaryDir folder;
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    // A failed assertion leaves just this lambda; the test itself runs on. The file is closed when
    // the lambda returns, so its bytes are on disk before anything is loaded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  QFile portrait(
      QFile::decodeName((defaultImagesDir() / std::string(portraitPhotoName())).c_str()));
  ASSERT_TRUE(portrait.open(QIODevice::ReadOnly));
  // The start of a genuine JPEG: the signature is right but the picture data breaks off.
  write("cut.jpg", portrait.read(2000));
  write("notes.jpg", "these are words, not pixels\n");
  write("huge.bmp", hugeBitmapHeader());
  write("empty.png", {});
  const std::filesystem::path here(QFile::encodeName(folder.path()).toStdString());

  struct Case {
    std::filesystem::path folder;
    std::string name;
    std::optional<std::pair<int, int>> size;
  };
  const Case cases[] = {
      {defaultImagesDir(), std::string(portraitPhotoName()), std::pair{800, 532}},
      {defaultImagesDir(), std::string(skyPhotoName()), std::pair{3264, 2448}},
      {defaultImagesDir(), "missing.jpg", std::nullopt},
      {defaultImagesDir(), "TEST IMAGE LICENSES.txt", std::nullopt},
      {here / "no such folder", std::string(portraitPhotoName()), std::nullopt},
      {here, "cut.jpg", std::nullopt},
      {here, "notes.jpg", std::nullopt},
      {here, "huge.bmp", std::nullopt},
      {here, "empty.png", std::nullopt},
      {defaultImagesDir().parent_path(), "TestImages", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RGBABuffer> picture = load(c.folder, c.name);
    // Must be an assertion: it guarantees that the size read below exists whenever a picture was
    // loaded.
    ASSERT_EQ(picture.has_value(), c.size.has_value());
    if (picture) {
      EXPECT_EQ(std::pair(picture->width(), picture->height()), *c.size);
    }
  }
  // Without a folder it reads the photo folder of the run.
  EXPECT_TRUE(load(portraitPhotoName()).has_value());
}

// Records what a view's three mouse handlers are given.
struct RecordingView {
  struct Call {
    char handler;  // 'd'own, 'm'oved with the button held, 'u'p
    PointerEvent event;
  };
  // The recorder has no base class; drag needs nothing from a view but these three handlers.
  // Events are stored as copies in call order, so they can be examined after the drag.
  void mouseDown(const PointerEvent& e) { calls.push_back({'d', e}); }
  void mouseDragged(const PointerEvent& e) { calls.push_back({'m', e}); }
  void mouseUp(const PointerEvent& e) { calls.push_back({'u', e}); }
  std::vector<Call> calls;
};

TEST(SelfTestFixturesTest, DragHandsOnePressItsStepsAndOneRelease) {
  struct Case {
    const char* name;
    int steps;
    PointF from, to;
    std::vector<std::pair<char, PointF>> expected;
  };
  // Step i of n lies at from + (to - from) * i / n, so three steps down to 90 stop at 30, 60 and
  // 90. The press adds one call at the start and the release repeats the end point, giving n + 2
  // calls.
  const Case cases[] = {
      {"one step", 1, {10, 20}, {30, 60}, {{'d', {10, 20}}, {'m', {30, 60}}, {'u', {30, 60}}}},
      {"three steps",
       3,
       {0, 0},
       {0.3, 90},
       {{'d', {0, 0}},
        {'m', {0.3 / 3, 30}},
        {'m', {0.6 / 3, 60}},
        {'m', {0.3, 90}},
        {'u', {0.3, 90}}}},
      {"no steps count as one", 0, {5, 5}, {6, 6}, {{'d', {5, 5}}, {'m', {6, 6}}, {'u', {6, 6}}}},
  };
  const EventModifiers shift{.shift = true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingView view;
    drag(view, c.from, c.to, c.steps, shift);
    ASSERT_EQ(view.calls.size(), c.expected.size());
    double lastTime = 0;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const PointerEvent& event = view.calls[i].event;
      EXPECT_EQ(view.calls[i].handler, c.expected[i].first) << i;
      // Allows for rounding in the steps between; the end point is compared exactly after the
      // loop.
      EXPECT_DOUBLE_EQ(event.location.x, c.expected[i].second.x) << i;
      EXPECT_DOUBLE_EQ(event.location.y, c.expected[i].second.y) << i;
      EXPECT_EQ(event.modifiers, shift);
      EXPECT_EQ(event.clickCount, 1);
      EXPECT_EQ(event.pressure, 1.0);
      EXPECT_FALSE(event.isTablet);
      // Equal times are accepted, since quick steps may share a clock reading; time must not run
      // backwards.
      EXPECT_GE(event.timestamp, lastTime);
      lastTime = event.timestamp;
    }
    // The last drag event and the release lie exactly at the end point.
    EXPECT_EQ(view.calls[view.calls.size() - 2].event.location, c.to);
    EXPECT_EQ(view.calls.back().event.location, c.to);
  }
}

}  // namespace
}  // namespace lumatel
