#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/ModelTestSupport.h"
#include "engine/core/PixelLimits.h"

namespace lumatel {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr RGBA8 kMarker{255, 0, 0, 255};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Point {
  std::int64_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
};
// Where a marker is that left the canvas.
constexpr Point kGone{-1, -1};

// A 300 x 200 picture: the white background and, above it, a layer holding one marker pixel at
// (2, 1), so every turn, flip and placement lands it somewhere of its own.
struct GeometryFixture : ModelFixture {
  DocSessionPtr session = openSession("A", kWidth, kHeight);
  LumatelDocument& doc = *session->doc();

  GeometryFixture() {
    const Uuid marker = doc.addPixelLayer("Marker");
    doc.update(marker, true, [](LumatelLayer& layer) { layer.pixels->setPixel(2, 1, kMarker); });
    doc.resetHistory();
  }

  // Where the marker is; kGone once it has left the canvas.
  Point marker() const {
    const TileSet& pixels = *doc.layers().back().pixels;
    for (std::int64_t y = 0; y < doc.height(); ++y) {
      for (std::int64_t x = 0; x < doc.width(); ++x) {
        if (pixels.pixel(x, y) == kMarker) return Point{x, y};
      }
    }
    return kGone;
  }
};

// Image Size, Canvas Size, turns, flips and crops: the step made (or none), the new size, where
// the marker went, and what the canvas was told: one refresh from the funnel and, but for the
// flips, one fit, refused or not. An undo of a step gives back the picture.
TEST(GeometryOperationsTest, EveryOperationOnTheMarkedPicture) {
  struct Case {
    std::string name;
    std::function<void(GeometryFixture&)> run;
    std::optional<std::string> step;
    int width, height;
    std::optional<Point> marker;  // none: resampled beyond recognition, not looked at
    std::vector<std::string> canvas = {"refresh", "fit"};
  };
  const auto imageSize = [](std::int64_t w, std::int64_t h) {
    return [=](GeometryFixture& f) { f.model.resizeImage(w, h); };
  };
  const auto canvasSize = [](std::int64_t w, std::int64_t h, double ax, double ay) {
    return [=](GeometryFixture& f) { f.model.resizeCanvas(w, h, ax, ay); };
  };
  const auto turn = [](std::int64_t q) { return [=](GeometryFixture& f) { f.model.rotate(q); }; };
  const auto crop = [](RectF rect) {
    return [=](GeometryFixture& f) {
      f.model.setCropRect(rect);
      f.model.applyCrop();
    };
  };
  const std::vector<std::string> refreshOnly{"refresh"};
  const Point start{2, 1};
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const Case cases[] = {
      {"Image Size to the same size", imageSize(300, 200), "Image Size", 300, 200, start},
      {"Image Size at the widest", imageSize(30000, 1), "Image Size", 30000, 1, std::nullopt},
      {"Image Size at the tallest", imageSize(1, 30000), "Image Size", 1, 30000, std::nullopt},
      {"Image Size of one pixel", imageSize(1, 1), "Image Size", 1, 1, std::nullopt},
      {"Image Size of width 0", imageSize(0, 200), std::nullopt, 300, 200, start},
      {"Image Size of height 30001", imageSize(300, 30001), std::nullopt, 300, 200, start},
      {"Image Size of a negative width", imageSize(-300, 200), std::nullopt, 300, 200, start},
      {"Image Size of the largest width", imageSize(most, 200), std::nullopt, 300, 200, start},
      {"Canvas Size centred", canvasSize(400, 300, 0.5, 0.5), "Canvas Size", 400, 300,
       Point{52, 51}},
      {"Canvas Size from the top left", canvasSize(400, 300, 0, 0), "Canvas Size", 400, 300, start},
      {"Canvas Size from the bottom right", canvasSize(400, 300, 1, 1), "Canvas Size", 400, 300,
       Point{102, 101}},
      {"Canvas Size with anchors beyond 1", canvasSize(400, 300, 7, 1e300), "Canvas Size", 400, 300,
       Point{102, 101}},
      {"Canvas Size with anchors below 0", canvasSize(400, 300, -3, -0.5), "Canvas Size", 400, 300,
       start},
      {"Canvas Size smaller, centred", canvasSize(290, 190, 0.5, 0.5), "Canvas Size", 290, 190,
       kGone},
      {"Canvas Size at the widest", canvasSize(30000, 1, 0, 0), "Canvas Size", 30000, 1, kGone},
      {"Canvas Size with a NaN anchor", canvasSize(400, 300, kNaN, 0.5), std::nullopt, 300, 200,
       start},
      {"Canvas Size with an infinite anchor", canvasSize(400, 300, 0.5, kInfinity), std::nullopt,
       300, 200, start},
      {"Canvas Size with a negative infinite anchor", canvasSize(400, 300, -kInfinity, 0),
       std::nullopt, 300, 200, start},
      {"Canvas Size of width 30001", canvasSize(30001, 300, 0.5, 0.5), std::nullopt, 300, 200,
       start},
      {"Canvas Size of height 0", canvasSize(400, 0, 0.5, 0.5), std::nullopt, 300, 200, start},
      {"a quarter turn clockwise", turn(1), "Rotate", 200, 300, Point{198, 2}},
      {"a quarter turn counter-clockwise", turn(-1), "Rotate", 200, 300, Point{1, 297}},
      {"a half turn", turn(2), "Rotate", 300, 200, Point{297, 198}},
      {"five quarter turns", turn(5), "Rotate", 200, 300, Point{198, 2}},
      {"a whole turn", turn(4), "Rotate", 300, 200, start},
      {"two whole turns back", turn(-8), "Rotate", 300, 200, start},
      {"the most negative count", turn(least), "Rotate", 300, 200, start},
      {"the largest count", turn(most), "Rotate", 200, 300, Point{1, 297}},
      {"a horizontal flip", [](auto& f) { f.model.flip(true); }, "Flip Horizontal", 300, 200,
       Point{297, 1}, refreshOnly},
      {"a vertical flip", [](auto& f) { f.model.flip(false); }, "Flip Vertical", 300, 200,
       Point{2, 198}, refreshOnly},
      {"a crop to the selection",
       [](auto& f) {
         f.doc.setSelection(Selection::make(Path::rect(RectF(1, 0, 50, 40)), SelectionOp::replace,
                                            nullptr, kWidth, kHeight, false));
         f.model.cropToSelection();
       },
       "Crop", 50, 40, Point{1, 1}},
      {"a crop to no selection", [](auto& f) { f.model.cropToSelection(); }, std::nullopt, 300, 200,
       start},
      {"the crop tool's rectangle", crop(RectF(1.5, 0.25, 10, 5)), "Crop", 11, 6, Point{1, 1}},
      {"the same rectangle dragged backwards", crop(RectF(11.5, 5.25, -10, -5)), "Crop", 11, 6,
       Point{1, 1}},
      {"columns 10.2 to 20.7", crop(RectF(10.2, 0, 10.5, 10)), "Crop", 11, 10, kGone},
      {"a rectangle over the top left corner", crop(RectF(-10.5, -10.5, 20, 20)), "Crop", 10, 10,
       start},
      {"a rectangle off the canvas", crop(RectF(500, 500, 20, 20)), "Crop", 300, 200, start},
      {"a rectangle of no width", crop(RectF(5, 5, 0, 20)), "Crop", 300, 200, start},
      {"no crop rectangle",
       [](auto& f) { f.model.applyCrop(); },
       std::nullopt,
       300,
       200,
       start,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryFixture f;
    const std::uint64_t fingerprint = f.doc.fingerprint();
    const std::int64_t tick = f.model.tick();

    c.run(f);

    std::vector<std::string> steps{"Open"};
    if (c.step) steps.push_back(*c.step);
    std::vector<std::string> names;
    for (const auto& step : f.doc.history()) names.push_back(step.name);
    EXPECT_EQ(names, steps);
    EXPECT_EQ(f.doc.width(), c.width);
    EXPECT_EQ(f.doc.height(), c.height);
    if (c.marker) {
      EXPECT_EQ(f.marker(), *c.marker);
    }
    const std::vector<std::string> calls = f.canvas->take();
    EXPECT_EQ(calls, c.canvas);
    EXPECT_EQ(f.model.tick() - tick, c.canvas.empty() ? 0 : 1);
    EXPECT_EQ(f.model.cropRect(), std::nullopt);
    EXPECT_EQ(f.model.alert(), std::nullopt);

    if (c.step) {
      f.doc.undo();
      EXPECT_EQ(f.doc.fingerprint(), fingerprint);
      EXPECT_EQ(f.doc.width(), kWidth);
      EXPECT_EQ(f.marker(), start);
    }
  }
}

// The crop tool's rectangle goes before the picture changes, so the canvas, when it refreshes,
// never draws the old rectangle over the cropped picture.
TEST(GeometryOperationsTest, TheCropRectangleGoesBeforeTheCrop) {
  GeometryFixture f;
  std::vector<bool> rectangleAtRefresh;
  QObject::connect(&f.model, &LumatelModel::changed, [&] {
    if (f.doc.width() != kWidth) rectangleAtRefresh.push_back(f.model.cropRect().has_value());
  });
  f.model.setCropRect(RectF(0, 0, 20, 20));
  f.model.applyCrop();
  EXPECT_EQ(f.doc.width(), 20);
  EXPECT_EQ(rectangleAtRefresh, (std::vector<bool>{false}));
}

// A change the engine cannot make (a size it refuses, rasters that do not fit in memory) fails
// part way through: the alert names the step and gives the engine's reason, the picture is as
// it was committed, no step is made and the view still fits.
TEST(GeometryOperationsTest, AFailureHalfWayIsReportedAndUndone) {
  struct Case {
    std::string name;
    std::function<void(LumatelModel&)> run;
    std::function<void()> fail;
    std::string title, message;
  };
  const Case cases[] = {
      {"a size the engine refuses", [](auto& m) { m.resizeImage(600, 400); },
       [] { throw PixelSizeError(600, 400); }, "Image Size",
       "A picture of 600 × 400 pixels is too large."},
      {"rasters beyond memory", [](auto& m) { m.rotate(1); }, [] { throw std::bad_alloc(); },
       "Rotate",
       "There is not enough memory to finish this. The picture was left as it was before."},
      {"a canvas beyond memory", [](auto& m) { m.resizeCanvas(900, 900, 0.5, 0.5); },
       [] { throw std::bad_alloc(); }, "Canvas Size",
       "There is not enough memory to finish this. The picture was left as it was before."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeometryFixture f;
    const std::uint64_t fingerprint = f.doc.fingerprint();
    // The grid has already been replaced when this runs, so the layers are half rebuilt.
    bool failed = false;
    f.doc.setOnGridChange([&] {
      if (!std::exchange(failed, true)) c.fail();
    });

    c.run(f.model);

    ASSERT_TRUE(f.model.alert());
    EXPECT_EQ(f.model.alert()->title, c.title);
    EXPECT_EQ(f.model.alert()->message, c.message);
    EXPECT_EQ(f.doc.fingerprint(), fingerprint);
    EXPECT_EQ(f.doc.width(), kWidth);
    EXPECT_EQ(f.marker(), (Point{2, 1}));
    EXPECT_EQ(f.doc.history().size(), 1u);
    EXPECT_EQ(f.canvas->take(), (std::vector<std::string>{"refresh", "fit"}));
  }
}

}  // namespace
}  // namespace lumatel
