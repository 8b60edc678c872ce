#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/SeededRandom.h"
#include "engine/tools/HalfFloat.h"
#include "engine/tools/SkySelection.h"
#include "engine/tools/SmartSelection.h"
#include "engine/tools/tests/ToolPictures.h"
#include "platform/vision/SegmentationService.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

using Mask = SelectionMask;
using SelectionTools::VisionError;

std::uint8_t at(const Mask& mask, int width, int x, int y) {
  return mask[static_cast<std::size_t>(y) * width + x];
}

std::size_t countAtLeast(const Mask& mask, std::uint8_t value) {
  return static_cast<std::size_t>(
      std::count_if(mask.begin(), mask.end(), [&](std::uint8_t b) { return b >= value; }));
}

RGBABuffer uniform(int width, int height, RGBA8 pixel) {
  return testing::picture(width, height, [&](int, int) { return pixel; });
}

// The premultiplied bytes of a straight colour given in 0 ... 1.
RGBA8 colour(double r, double g, double b, double a = 1) {
  return premultipliedBytes(OmbrelColor(r, g, b, a));
}

PixelBuffer bytesBuffer(int width, int height, std::vector<std::uint8_t> bytes) {
  return PixelBuffer::withBytes(width, height, static_cast<std::size_t>(width),
                                PixelBufferFormat::oneComponent8, std::move(bytes));
}

template <class T>
PixelBuffer valuesBuffer(int width, int height, PixelBufferFormat format,
                         const std::vector<T>& values) {
  std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return PixelBuffer::withBytes(width, height, static_cast<std::size_t>(width) * sizeof(T), format,
                                std::move(bytes));
}

// --- Half floats ---

// Every finite half against its value computed in double from the format's definition, and the
// special values by their bits.
TEST(HalfFloat, WidensEveryHalfExactly) {
  for (std::uint32_t bits = 0; bits < 65536; ++bits) {
    const int exponent = static_cast<int>(bits >> 10 & 0x1F);
    const int mantissa = static_cast<int>(bits & 0x3FF);
    if (exponent == 0x1F) continue;
    const double magnitude =
        exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(1024 + mantissa, exponent - 25);
    const double expected = (bits & 0x8000) ? -magnitude : magnitude;
    const float widened = halfToFloat(static_cast<std::uint16_t>(bits));
    ASSERT_EQ(static_cast<double>(widened), expected) << std::hex << bits;
    ASSERT_EQ(std::signbit(widened), (bits & 0x8000) != 0) << std::hex << bits;
  }
  EXPECT_EQ(halfToFloat(0x7C00), std::numeric_limits<float>::infinity());
  EXPECT_EQ(halfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(halfToFloat(0x7E00)));
  EXPECT_TRUE(std::isnan(halfToFloat(0x7C01)));
  EXPECT_TRUE(std::isnan(halfToFloat(0xFE00)));
}

// --- Soft masks to canvas masks ---

TEST(PixelBufferToMask, ReadsEachFormatAndRoundsInSinglePrecision) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    PixelBuffer buffer;
    std::uint8_t expected;
  };
  const auto byte = [](std::uint8_t b) { return bytesBuffer(1, 1, {b}); };
  const auto half = [](std::uint16_t bits) {
    return valuesBuffer<std::uint16_t>(1, 1, PixelBufferFormat::oneComponent16Half, {bits});
  };
  const auto single = [](float v) {
    return valuesBuffer<float>(1, 1, PixelBufferFormat::oneComponent32Float, {v});
  };
  const Case cases[] = {
      {"8-bit 128", byte(128), 128},
      {"8-bit 0", byte(0), 0},
      {"8-bit 255", byte(255), 255},
      {"half 0.5 (0.5 x 255 + 0.5 = 128.0)", half(0x3800), 128},
      {"half 1", half(0x3C00), 255},
      {"half 1/16", half(0x2C00), 16},
      {"half -1", half(0xBC00), 0},
      {"half +infinity", half(0x7C00), 255},
      {"half NaN", half(0x7E00), 0},
      {"half negative NaN", half(0xFE00), 0},
      {"float 0.5", single(0.5f), 128},
      // 128.99999994 in double, but 129 when v x 255 + 0.5 is rounded to single precision.
      {"float 0x3F010101", single(std::bit_cast<float>(0x3F010101u)), 129},
      {"float 2", single(2.0f), 255},
      {"float -0.5", single(-0.5f), 0},
      {"float NaN", single(nan), 0},
      {"float +infinity", single(inf), 255},
      {"float -infinity", single(-inf), 0},
      {"another format",
       PixelBuffer::withBytes(1, 1, 4, PixelBufferFormat::other, {255, 255, 255, 255}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionTools::pixelBufferToMask(c.buffer, 3, 2), Mask(6, c.expected)) << c.name;
  }
}

TEST(PixelBufferToMask, SamplesTheNearestSourcePixel) {
  // 2 x 2 onto 4 x 4: each value fills a 2 x 2 block.
  EXPECT_EQ(SelectionTools::pixelBufferToMask(bytesBuffer(2, 2, {10, 20, 30, 40}), 4, 4),
            (Mask{10, 10, 20, 20, 10, 10, 20, 20, 30, 30, 40, 40, 30, 30, 40, 40}));
  // 4 x 4 onto 2 x 2: columns and rows 0 and 2.
  std::vector<std::uint8_t> sixteen(16);
  for (int i = 0; i < 16; ++i) sixteen[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(SelectionTools::pixelBufferToMask(bytesBuffer(4, 4, sixteen), 2, 2),
            (Mask{0, 2, 8, 10}));
  // 3 columns onto 7: source column x * 3 div 7.
  EXPECT_EQ(SelectionTools::pixelBufferToMask(bytesBuffer(3, 1, {1, 2, 3}), 7, 1),
            (Mask{1, 1, 1, 2, 2, 3, 3}));
  // Rows are bytesPerRow apart: the padding after each row is never read.
  const PixelBuffer padded = PixelBuffer::withBytes(2, 2, 5, PixelBufferFormat::oneComponent8,
                                                    {1, 2, 99, 99, 99, 3, 4, 99, 99, 99});
  EXPECT_EQ(SelectionTools::pixelBufferToMask(padded, 2, 2), (Mask{1, 2, 3, 4}));
  // Half floats two bytes a pixel, rows padded too.
  const std::uint16_t halfRows[] = {0x3800, 0x3C00, 0xFFFF, 0x0000, 0x2C00, 0xFFFF};
  std::vector<std::uint8_t> halfBytes(sizeof halfRows);
  std::memcpy(halfBytes.data(), halfRows, sizeof halfRows);
  const PixelBuffer halves =
      PixelBuffer::withBytes(2, 2, 6, PixelBufferFormat::oneComponent16Half, std::move(halfBytes));
  EXPECT_EQ(SelectionTools::pixelBufferToMask(halves, 2, 2), (Mask{128, 255, 0, 16}));
}

TEST(PixelBufferToMask, AnUnreadableBufferGivesAnEmptyArray) {
  EXPECT_TRUE(SelectionTools::pixelBufferToMask(
                  PixelBuffer(4, 4, 4, PixelBufferFormat::oneComponent8), 4, 4)
                  .empty());
  EXPECT_TRUE(SelectionTools::pixelBufferToMask(bytesBuffer(0, 0, {}), 4, 4).empty());
  EXPECT_TRUE(SelectionTools::pixelBufferToMask(bytesBuffer(1, 1, {255}), 0, 4).empty());
}

TEST(PixelBuffer, RefusesBytesThatDoNotHoldItsRows) {
  using F = PixelBufferFormat;
  EXPECT_THROW(PixelBuffer::withBytes(4, 2, 4, F::oneComponent8, std::vector<std::uint8_t>(7)),
               std::invalid_argument);
  EXPECT_THROW(
      PixelBuffer::withBytes(4, 2, 6, F::oneComponent16Half, std::vector<std::uint8_t>(12)),
      std::invalid_argument);
  EXPECT_THROW(PixelBuffer(-1, 2, 4, F::oneComponent8), std::invalid_argument);
  EXPECT_NO_THROW(
      PixelBuffer::withBytes(4, 2, 16, F::oneComponent32Float, std::vector<std::uint8_t>(32)));
}

// --- A segmentation service for the tests ---

// Reports what it is given; records what it was asked for; fails where told to.
class FakeSegmentation : public SegmentationService {
 public:
  std::vector<std::shared_ptr<const InstanceMaskObservation>> instances;
  std::vector<PixelBufferObservation> people;
  bool instanceRequestFails = false;
  bool personRequestFails = false;
  mutable int personRequests = 0;

  std::vector<std::shared_ptr<const InstanceMaskObservation>> generateForegroundInstanceMask(
      const ImageRequestHandler&) const override {
    if (instanceRequestFails) throw VisionRequestError("the instance request failed");
    return instances;
  }
  std::vector<PixelBufferObservation> generatePersonSegmentation(
      const ImageRequestHandler&) const override {
    ++personRequests;
    if (personRequestFails) throw VisionRequestError("the person request failed");
    return people;
  }
};

// What an observation's soft masks were asked for.
struct ScaledMaskCalls {
  std::vector<std::set<int>> instances;
  std::vector<std::pair<int, int>> sizes;
};

// An observation with these instances and labels whose soft mask, whatever is asked, is
// `soft` (or a failure when it is missing); the calls are recorded into `calls`.
std::shared_ptr<const InstanceMaskObservation> observation(
    std::set<int> instances, PixelBuffer labels, std::optional<PixelBuffer> soft,
    std::shared_ptr<ScaledMaskCalls> calls = std::make_shared<ScaledMaskCalls>()) {
  return std::make_shared<FixedInstanceMaskObservation>(
      std::move(instances), std::move(labels),
      [soft = std::move(soft), calls](const std::set<int>& chosen,
                                      const ImageRequestHandler& handler) {
        calls->instances.push_back(chosen);
        calls->sizes.emplace_back(handler.width(), handler.height());
        if (!soft) throw VisionRequestError("the soft mask could not be made");
        return *soft;
      });
}

// A soft mask of `width` x `height` whose first `count` bytes (row by row) are `value`.
PixelBuffer firstBytes(int width, int height, std::size_t count, std::uint8_t value) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height, 0);
  std::fill_n(bytes.begin(), count, value);
  return bytesBuffer(width, height, std::move(bytes));
}

struct InstalledFake {
  std::shared_ptr<FakeSegmentation> fake = std::make_shared<FakeSegmentation>();
  std::optional<ScopedSegmentationService> scope;
  InstalledFake() { scope.emplace(fake); }
};

// --- Select subject ---

constexpr int kSide = 20;  // 400 pixels: people need more than 4 selected bytes

TEST(SubjectMask, ReturnsTheSoftMaskOfAllInstancesWhenAByteReaches128) {
  InstalledFake service;
  auto calls = std::make_shared<ScaledMaskCalls>();
  // A 2 x 2 soft mask: only its first value reaches 128.
  service.fake->instances = {
      observation({1, 2}, bytesBuffer(1, 1, {1}), bytesBuffer(2, 2, {128, 127, 40, 0}), calls)};
  service.fake->people = {{firstBytes(kSide, kSide, 400, 255)}};
  const Mask mask = SelectionTools::subjectMask(uniform(kSide, kSide, {90, 90, 90, 255}));
  ASSERT_EQ(mask.size(), 400u);
  EXPECT_EQ(at(mask, kSide, 0, 0), 128);
  EXPECT_EQ(at(mask, kSide, 10, 0), 127);
  EXPECT_EQ(at(mask, kSide, 0, 10), 40);
  EXPECT_EQ(at(mask, kSide, 19, 19), 0);
  EXPECT_EQ(service.fake->personRequests, 0);
  ASSERT_EQ(calls->instances.size(), 1u);
  EXPECT_EQ(calls->instances[0], (std::set<int>{1, 2}));
  EXPECT_EQ(calls->sizes[0], std::make_pair(kSide, kSide));
}

TEST(SubjectMask, FallsBackToPeopleCoveringMoreThanAHundredth) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<const InstanceMaskObservation>> instances;
    std::vector<PixelBufferObservation> people;
    bool found;
  };
  const PixelBuffer weak = firstBytes(kSide, kSide, 400, 127);
  const auto some = [](std::size_t count) {
    return std::vector<PixelBufferObservation>{{firstBytes(kSide, kSide, count, 128)}};
  };
  const Case cases[] = {
      {"no instance observation, 5 people pixels", {}, some(5), true},
      {"an observation without instances",
       {observation({}, bytesBuffer(1, 1, {0}), weak)},
       some(5),
       true},
      {"instances all below 128", {observation({1}, bytesBuffer(1, 1, {1}), weak)}, some(5), true},
      {"an instance mask without bytes",
       {observation({1}, bytesBuffer(1, 1, {1}),
                    PixelBuffer(kSide, kSide, kSide, PixelBufferFormat::oneComponent8))},
       some(5),
       true},
      {"people covering exactly 400 div 100 pixels", {}, some(4), false},
      {"people covering none", {}, some(0), false},
      {"no person observation", {}, {}, false},
      {"a person observation without a buffer", {}, {PixelBufferObservation{}}, false},
      {"a person buffer without bytes",
       {},
       {{PixelBuffer(kSide, kSide, kSide, PixelBufferFormat::oneComponent8)}},
       false},
  };
  const RGBABuffer picture = uniform(kSide, kSide, {90, 90, 90, 255});
  for (const Case& c : cases) {
    InstalledFake service;
    service.fake->instances = c.instances;
    service.fake->people = c.people;
    if (c.found) {
      const Mask mask = SelectionTools::subjectMask(picture);
      EXPECT_EQ(countAtLeast(mask, 128), 5u) << c.name;
      EXPECT_EQ(at(mask, kSide, 4, 0), 128) << c.name;
    } else {
      try {
        SelectionTools::subjectMask(picture);
        ADD_FAILURE() << c.name << ": no error";
      } catch (const VisionError& error) {
        EXPECT_EQ(error, VisionError::noSubject()) << c.name;
      }
    }
    EXPECT_EQ(service.fake->personRequests, 1) << c.name;
  }
}

TEST(SubjectMask, ThrowsTheServicesOwnErrors) {
  const RGBABuffer picture = uniform(kSide, kSide, {90, 90, 90, 255});
  struct Case {
    const char* name;
    std::function<void(FakeSegmentation&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"instance request", [](FakeSegmentation& f) { f.instanceRequestFails = true; },
       "the instance request failed"},
      {"soft mask",
       [](FakeSegmentation& f) {
         f.instances = {observation({1}, bytesBuffer(1, 1, {1}), std::nullopt)};
       },
       "the soft mask could not be made"},
      {"person request", [](FakeSegmentation& f) { f.personRequestFails = true; },
       "the person request failed"},
  };
  for (const Case& c : cases) {
    InstalledFake service;
    c.arrange(*service.fake);
    try {
      SelectionTools::subjectMask(picture);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const VisionRequestError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.name;
    }
  }
}

TEST(VisionError, DescribesItselfComparesByCaseAndHashesTheCase) {
  const VisionError none = VisionError::noSubject(), unavailable = VisionError::notAvailable();
  EXPECT_EQ(none.errorDescription(),
            "No clear subject was found in this picture. Try Quick Select or the Lasso instead.");
  EXPECT_EQ(std::string(none.what()), none.errorDescription());
  // Names what this build uses, not another platform.
  EXPECT_EQ(unavailable.errorDescription(),
            "Subject detection needs on-device vision, which this computer does not have.");
  EXPECT_EQ(none, VisionError::noSubject());
  EXPECT_FALSE(none == unavailable);
  const std::hash<VisionError> hash;
  EXPECT_EQ(hash(none), std::hash<int>{}(1));
  EXPECT_EQ(hash(unavailable), std::hash<int>{}(0));
  const std::unordered_set<VisionError> errors{none, VisionError::noSubject(), unavailable};
  EXPECT_EQ(errors.size(), 2u);
}

// --- Quick select ---

constexpr int kQuick = 32;

// Instance 1 on the left half (label map 4 x 4 over the 32 x 32 picture: its first two
// columns), whose soft mask is 200 on the left half.
std::shared_ptr<const InstanceMaskObservation> leftHalfInstance(
    std::shared_ptr<ScaledMaskCalls> calls = std::make_shared<ScaledMaskCalls>(),
    bool softMaskFails = false) {
  const PixelBuffer labels = bytesBuffer(4, 4, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0});
  std::optional<PixelBuffer> soft;
  if (!softMaskFails) soft = bytesBuffer(2, 1, {200, 0});
  return observation({1}, labels, soft, std::move(calls));
}

// Left half one colour, right half a very different one.
RGBABuffer twoHalves() {
  return testing::picture(kQuick, kQuick, [](int x, int) {
    return x < kQuick / 2 ? RGBA8{200, 40, 40, 255} : RGBA8{30, 60, 220, 255};
  });
}

Mask halves(std::uint8_t left, std::uint8_t right) {
  Mask mask(kQuick * kQuick);
  for (int y = 0; y < kQuick; ++y) {
    for (int x = 0; x < kQuick; ++x) mask[y * kQuick + x] = x < kQuick / 2 ? left : right;
  }
  return mask;
}

// The mask with 255 on the disc of radius r around (cx, cy).
Mask withDisc(Mask mask, int cx, int cy, int r) {
  for (int y = 0; y < kQuick; ++y) {
    for (int x = 0; x < kQuick; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) mask[y * kQuick + x] = 255;
    }
  }
  return mask;
}

TEST(QuickSelect, UnitesTheInstancesUnderThePointsWithWhatGrowsFromTheBackground) {
  struct Case {
    const char* name;
    std::vector<PointF> points;
    Mask expected;
    std::vector<std::set<int>> softMasksAsked;
  };
  // (15.9, 3) truncates to column 15 (label column 15 * 4 div 32 = 1); (16, 3) to label
  // column 2, the background.
  const Case cases[] = {
      {"no points", {}, Mask(kQuick * kQuick, 0), {}},
      {"all on the instance", {{2, 2}, {15.9, 3}, {8, 30}}, halves(200, 0), {{1}}},
      {"one on the instance, one on the background",
       {{5, 5}, {16, 3}},
       withDisc(halves(200, 255), 16, 3, 3),
       {{1}}},
      {"only on the background", {{20, 20}, {30, 1}}, halves(0, 255), {}},
  };
  for (const Case& c : cases) {
    InstalledFake service;
    auto calls = std::make_shared<ScaledMaskCalls>();
    service.fake->instances = {leftHalfInstance(calls)};
    EXPECT_EQ(SelectionTools::quickSelect(twoHalves(), c.points, 3), c.expected) << c.name;
    EXPECT_EQ(calls->instances, c.softMasksAsked) << c.name;
  }
}

// A failing service, or one whose label map has no bytes, counts as finding no instance: every
// point grows, the one on the left half too. A soft mask that cannot be made leaves the
// instances out but still grows the background points.
TEST(QuickSelect, ServiceFailuresCountAsNoInstance) {
  const std::vector<PointF> points{{5, 5}, {20, 5}};
  struct Case {
    const char* name;
    std::function<void(FakeSegmentation&)> arrange;
    Mask expected;
  };
  const Case cases[] = {
      {"failing request", [](FakeSegmentation& f) { f.instanceRequestFails = true; },
       halves(255, 255)},
      {"label map without bytes",
       [](FakeSegmentation& f) {
         f.instances = {observation({1}, PixelBuffer(4, 4, 4, PixelBufferFormat::oneComponent8),
                                    bytesBuffer(2, 1, {200, 0}))};
       },
       halves(255, 255)},
      {"label map of floats",
       [](FakeSegmentation& f) {
         f.instances = {observation(
             {1}, valuesBuffer<float>(1, 1, PixelBufferFormat::oneComponent32Float, {1.0f}),
             bytesBuffer(2, 1, {200, 0}))};
       },
       halves(255, 255)},
      {"no instances",
       [](FakeSegmentation& f) {
         f.instances = {observation({}, bytesBuffer(1, 1, {1}), std::nullopt)};
       },
       halves(255, 255)},
      {"failing soft mask",
       [](FakeSegmentation& f) {
         f.instances = {leftHalfInstance(std::make_shared<ScaledMaskCalls>(), true)};
       },
       halves(0, 255)},
  };
  for (const Case& c : cases) {
    InstalledFake service;
    c.arrange(*service.fake);
    EXPECT_EQ(SelectionTools::quickSelect(twoHalves(), points, 3), c.expected) << c.name;
  }
}

// Without instances, on a uniform picture: the spread is 0, the tolerance 12 and the wand
// from any seed reaches everything.
TEST(QuickSelect, AUniformPictureIsSelectedWhole) {
  InstalledFake service;
  const Mask mask = SelectionTools::quickSelect(uniform(40, 30, {120, 130, 140, 255}),
                                                std::vector<PointF>{{7, 9}}, 2);
  EXPECT_EQ(mask, Mask(40 * 30, 255));
}

// On a one-pixel checkerboard the wand grows nothing beyond its seed (every neighbour differs
// by 255, more than the tolerance can be), so the result is the disc itself.
TEST(QuickSelect, DiscsHaveTheWholeRadiusAndAtLeastOne) {
  InstalledFake service;
  const RGBABuffer checkerboard = testing::picture(20, 20, [](int x, int y) {
    return (x + y) % 2 == 0 ? RGBA8{0, 0, 0, 255} : RGBA8{255, 255, 255, 255};
  });
  struct Case {
    double radius;
    std::size_t pixels;
  };
  const Case cases[] = {{0.4, 5}, {1.0, 5}, {1.9, 5}, {2.0, 13}, {3.7, 29}};
  for (const Case& c : cases) {
    const Mask mask =
        SelectionTools::quickSelect(checkerboard, std::vector<PointF>{{10.6, 10.2}}, c.radius);
    EXPECT_EQ(countAtLeast(mask, 1), c.pixels) << "radius " << c.radius;
    EXPECT_EQ(at(mask, 20, 10, 10), 255) << "radius " << c.radius;
  }
}

// Discs are cut to the picture; a seed off the picture grows nothing and a disc that misses
// the picture adds nothing.
TEST(QuickSelect, SeedsOffThePictureAddOnlyTheirDiscsInside) {
  InstalledFake service;
  const RGBABuffer plain = uniform(30, 30, {100, 100, 100, 255});
  EXPECT_EQ(SelectionTools::quickSelect(plain, std::vector<PointF>{{-30, 5}}, 10), Mask(900, 0));
  const Mask clipped = SelectionTools::quickSelect(plain, std::vector<PointF>{{-5, 5}}, 10);
  // Within 10 of (-5, 5): row 5 out to column 5, column 0 from row 0 (distance sqrt(50)) to
  // row 13 (sqrt(89)), not row 14 (sqrt(106)).
  EXPECT_EQ(at(clipped, 30, 5, 5), 255);
  EXPECT_EQ(at(clipped, 30, 6, 5), 0);
  EXPECT_EQ(at(clipped, 30, 0, 0), 255);
  EXPECT_EQ(at(clipped, 30, 0, 13), 255);
  EXPECT_EQ(at(clipped, 30, 0, 14), 0);
  EXPECT_EQ(countAtLeast(clipped, 1), 63u);
  // NaN and huge positions lie off every picture.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(SelectionTools::quickSelect(plain, std::vector<PointF>{{nan, 5}, {1e300, -1e300}}, 10),
            Mask(900, 0));
}

// A red ramp (red = x): the wand from the disc's centre reaches the columns within the
// tolerance of its red, and the tolerance follows the disc's spread of red.
TEST(QuickSelect, TheToleranceFollowsTheColourSpreadUnderTheDiscs) {
  InstalledFake service;
  const RGBABuffer ramp = testing::picture(256, 200, [](int x, int) {
    return RGBA8{static_cast<std::uint8_t>(x), 90, 90, 255};
  });
  struct Case {
    double radius;
    int tolerance;  // half the spread of red, held to 2 ... 60, plus 10
  };
  const Case cases[] = {
      {80, 70},  // red 40 ... 200: spread 160, half 80, at most 60
      {10, 20},  // spread 20
      {2, 12},   // spread 4: half 2
      {1, 12},   // spread 2: half 1, at least 2
  };
  for (const Case& c : cases) {
    const Mask mask = SelectionTools::quickSelect(ramp, std::vector<PointF>{{120, 100}}, c.radius);
    // Row 1 lies beyond every disc: only the wand's columns 120 - t ... 120 + t.
    for (int x = 0; x < 256; ++x) {
      const bool grown = std::abs(x - 120) <= c.tolerance;
      ASSERT_EQ(at(mask, 256, x, 1), grown ? 255 : 0) << "radius " << c.radius << " column " << x;
    }
  }
}

// Sixty cells of one colour walled off from each other, a seed in the middle of each: every
// disc is drawn, but only forty cells are grown.
TEST(QuickSelect, GrowsFromAtMostFortySeeds) {
  InstalledFake service;
  constexpr int kCell = 10, kColumns = 10, kRows = 6;
  const RGBABuffer cells = testing::picture(kColumns * kCell, kRows * kCell, [](int x, int y) {
    return x % kCell == 0 || y % kCell == 0 ? RGBA8{0, 0, 0, 255} : RGBA8{180, 200, 90, 255};
  });
  std::vector<PointF> points;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      points.push_back({column * kCell + 5.0, row * kCell + 5.0});
    }
  }
  const Mask mask = SelectionTools::quickSelect(cells, points, 1);
  int grown = 0;
  for (const PointF& p : points) {
    const int cx = static_cast<int>(p.x), cy = static_cast<int>(p.y);
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      EXPECT_EQ(at(mask, kColumns * kCell, cx + dx, cy + dy), 255)
          << "disc of " << cx << ", " << cy;
    }
    if (at(mask, kColumns * kCell, cx - 4, cy - 4) == 255) ++grown;
  }
  EXPECT_EQ(grown, 40);
}

// --- Select sky ---

TEST(SkyMask, SkyColoursSelectTheWholePicture) {
  struct Case {
    const char* name;
    RGBA8 pixel;
    bool sky;
  };
  const Case cases[] = {
      {"blue (0.3, 0.5, 0.9)", colour(0.3, 0.5, 0.9), true},
      {"the same blue half transparent", colour(0.3, 0.5, 0.9, 0.5), true},
      {"grey 0.4 (0.4 - 0.368 > 0.02)", colour(0.4, 0.4, 0.4), true},
      {"grey 0.3", colour(0.3, 0.3, 0.3), false},
      {"warm white (1, 0.95, 0.9)", colour(1, 0.95, 0.9), true},
      {"pale yellow, too far from neutral", colour(1, 0.95, 0.8), false},
      {"dark blue (b 0.35 or less)", colour(0.05, 0.1, 0.34), false},
      {"green", colour(0.3, 0.7, 0.4), false},
      {"transparent", RGBA8{0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectionTools::skyMask(uniform(40, 30, c.pixel)), Mask(1200, c.sky ? 255 : 0))
        << c.name;
  }
}

// Two sky blues in stripes two pixels wide: every interior sample sees a luminance change of
// 0.33 across (or down) and is textured; the border samples are never tested, so the sky
// grows along the edges only. Blues 0.07 apart in luminance stay sky.
TEST(SkyMask, TexturedSamplesAreNotSky) {
  const RGBA8 dark = colour(0.2, 0.4, 0.95), light = colour(0.6, 0.75, 1.0);
  const RGBA8 near = colour(0.3, 0.5, 0.95);
  struct Case {
    const char* name;
    testing::Painter paint;
    bool textured;
  };
  const Case cases[] = {
      {"vertical stripes", [&](int x, int) { return x / 2 % 2 ? light : dark; }, true},
      {"horizontal stripes", [&](int, int y) { return y / 2 % 2 ? light : dark; }, true},
      {"stripes of close blues", [&](int x, int) { return x / 2 % 2 ? near : dark; }, false},
  };
  for (const Case& c : cases) {
    const Mask mask = SelectionTools::skyMask(testing::picture(60, 40, c.paint));
    EXPECT_GE(at(mask, 60, 30, 0), 128) << c.name;
    EXPECT_GE(at(mask, 60, 0, 20), 128) << c.name;
    for (int y = 8; y < 32; ++y) {
      for (int x = 8; x < 52; ++x) {
        ASSERT_EQ(at(mask, 60, x, y), c.textured ? 0 : 255) << c.name << " at " << x << ", " << y;
      }
    }
  }
}

// Blue that reaches the top edge only through ground, or only corner to corner, is not sky;
// blue joined to the top by a wide channel is.
TEST(SkyMask, GrowsOnlyFromTheTopEdge) {
  const RGBA8 blue = colour(0.3, 0.5, 0.9), ground = colour(0.4, 0.25, 0.1);
  const auto block = [](int x, int y) { return x >= 20 && x < 40 && y >= 20 && y < 40; };
  const Mask cutOff = SelectionTools::skyMask(
      testing::picture(60, 60, [&](int x, int y) { return block(x, y) ? blue : ground; }));
  EXPECT_EQ(cutOff, Mask(3600, 0));

  const Mask joined = SelectionTools::skyMask(testing::picture(60, 60, [&](int x, int y) {
    return block(x, y) || (x >= 24 && x < 36 && y < 20) ? blue : ground;
  }));
  EXPECT_EQ(at(joined, 60, 30, 30), 255);
  EXPECT_EQ(at(joined, 60, 30, 5), 255);
  EXPECT_EQ(at(joined, 60, 5, 5), 0);
  EXPECT_EQ(at(joined, 60, 50, 50), 0);
}

// A dark wire two pixels thick across part of the sky: its samples and the textured ones
// beside it are not sky, but the closing of radius 2 fills the gap and the blur keeps it full.
TEST(SkyMask, TheClosingFillsNarrowDarkGaps) {
  const RGBA8 blue = colour(0.3, 0.5, 0.9), wire = colour(0.1, 0.1, 0.1);
  const Mask mask = SelectionTools::skyMask(testing::picture(80, 60, [&](int x, int y) {
    return (y == 30 || y == 31) && x >= 20 && x < 60 ? wire : blue;
  }));
  for (int x = 22; x < 58; ++x) {
    EXPECT_GE(at(mask, 80, x, 30), 250) << "column " << x;
    EXPECT_GE(at(mask, 80, x, 31), 250) << "column " << x;
  }
  EXPECT_EQ(countAtLeast(mask, 250), mask.size());
}

// Only the rows near a change are closed and softened: the result must be the bytes of the
// passes over the whole picture, at grid steps 1 and 3, with the change near an edge too.
TEST(SkyMask, PassingOnlyTheChangingRowsGivesTheWholePicturesBytes) {
  const RGBA8 blue = colour(0.3, 0.5, 0.9), ground = colour(0.35, 0.3, 0.1);
  SeededRandom random(7);
  std::vector<int> horizon(1600);
  for (int& h : horizon) h = static_cast<int>(random.next() % 40);
  struct Case {
    const char* name;
    int width, height;
    testing::Painter paint;
  };
  const Case cases[] = {
      {"a ragged horizon", 300, 200,
       [&](int x, int y) { return y < 80 + horizon[x] ? blue : ground; }},
      {"a horizon at the first rows", 300, 200,
       [&](int x, int y) { return y < 2 + horizon[x] / 10 ? blue : ground; }},
      {"a horizon at the last rows", 300, 200,
       [&](int x, int y) { return y < 190 + horizon[x] / 5 ? blue : ground; }},
      {"a ragged horizon, step 3", 1600, 500,
       [&](int x, int y) { return y < 200 + 3 * horizon[x] ? blue : ground; }},
      {"a bird in an even sky, step 3", 1600, 400,
       [&](int x, int y) { return x >= 700 && x < 712 && y >= 100 && y < 106 ? ground : blue; }},
      {"straight rows of sky and ground", 300, 200,
       [&](int, int y) { return y < 100 ? blue : ground; }},
  };
  for (const Case& c : cases) {
    const RGBABuffer picture = testing::picture(c.width, c.height, c.paint);
    const SelectionTools::GrownSky grown = SelectionTools::grownSky(picture);
    const Mask whole = SelectionTools::closeAndSoften(grown.mask, c.width, c.height, grown.step);
    EXPECT_EQ(SelectionTools::skyMask(picture), whole) << c.name;
  }
}

}  // namespace
}  // namespace lumatel
