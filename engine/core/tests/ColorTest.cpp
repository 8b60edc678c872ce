/*
 * Exercises two colour types that share one JSON form but treat range differently: OmbrelColor
 * clamps in its constructor, whereas RGBA keeps what it is given. Fields assigned directly or
 * decoded from JSON bypass that clamp, so the conversions to bytes have to cope with any double.
 * Hex text, HSB and hashing are checked on top of this.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/core/OmbrelColor.h"
#include "engine/core/RGBA.h"
#include "platform/foundation/Json.h"

namespace lumatel {
namespace {

TEST(ColorTest, ConstructorsClampOnlyForOmbrelColor) {
  const OmbrelColor clamped(1.5, -0.2, 0.5, 2);
  EXPECT_EQ(clamped, OmbrelColor(1, 0, 0.5, 1));
  // Not-a-number compares false with everything, so a clamp must deal with it on purpose; here it
  // ends as 0.
  EXPECT_EQ(OmbrelColor(std::nan(""), 0.25, 0, 1).r, 0);

  const RGBA raw(1.5, -0.2, 0.5, 2);
  EXPECT_EQ(raw.r, 1.5);
  EXPECT_EQ(raw.g, -0.2);
  // Converting to OmbrelColor is where the out-of-range components get clamped.
  EXPECT_EQ(raw.ombrel(), clamped);
  EXPECT_EQ(RGBA(OmbrelColor::white), RGBA::white);
}

TEST(ColorTest, BytesRoundHalvesAwayFromZero) {
  const OmbrelColor half(0.5, 0, 1, 0.3);
  EXPECT_EQ(half.r8(), 128);  // 127.5
  EXPECT_EQ(half.b8(), 255);
  EXPECT_EQ(half.a8(), 77);  // 76.5
  // The hex form leaves alpha out, so 0.3 does not show in the text.
  EXPECT_EQ(OmbrelColor(1, 0.5, 0, 0.3).hex(), "#FF8000");
  EXPECT_EQ(OmbrelColor::fromBytes(0, 128, 255, 51), OmbrelColor(0, 128 / 255.0, 1, 0.2));

  // Stored data can hold components outside 0...1; converting them never overflows a byte.
  OmbrelColor stored;
  // Writing the fields after construction is what gets these values past the clamping constructor.
  stored.r = 7;
  stored.g = -3;
  stored.b = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(stored.r8(), 255);
  EXPECT_EQ(stored.g8(), 0);
  EXPECT_EQ(stored.b8(), 0);
}

TEST(ColorTest, HexParsing) {
  struct Case {
    std::string text;
    std::optional<OmbrelColor> expected;
  };
  // Takes plain ints so that the rows stay readable; the casts are exact for values from 0 to 255.
  const auto bytes = [](int r, int g, int b, int a) {
    return std::optional(
        OmbrelColor::fromBytes(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                               static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)));
  };
  // Three, six or eight characters are accepted after trimming and one optional #. Three are
  // doubled, so abc reads as AABBCC, and the last two of eight are alpha. A leading sign counts as
  // one of the six: +12345 is the number 0x012345, hence bytes 01, 23, 45, while a negative value
  // other than zero is refused. The last row passes its length so that the embedded zero byte
  // stays in the string, and splits the literal so that 456 is not read into the octal escape.
  const Case cases[] = {
      {"  #abc \n", bytes(0xAA, 0xBB, 0xCC, 255)},
      {"ff000080", bytes(255, 0, 0, 128)},
      {"#00FF7f", bytes(0, 255, 127, 255)},
      {"\u00A0#123456\u2028", bytes(0x12, 0x34, 0x56, 255)},
      {"+12345", bytes(0x01, 0x23, 0x45, 255)},
      {"-00000", bytes(0, 0, 0, 255)},
      {"12345", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"##abc", std::nullopt},
      {"#abg", std::nullopt},
      {"-12345", std::nullopt},
      {"++1234", std::nullopt},
      {"+abc", std::nullopt},  // doubled into ++aabb
      {"0x1234", std::nullopt},
      {" 12 34 ", std::nullopt},
      {"1234 5", std::nullopt},
      {"12345\t6", std::nullopt},
      {"#1234567", std::nullopt},
      {"#123456789", std::nullopt},
      {"é12345", std::nullopt},
      {std::string("12\0"
                   "456",
                   6),
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = OmbrelColor::fromHex(c.text);
    // Must stop the test on a mismatch, because the next step would otherwise dereference an empty
    // expectation.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << "\"" << c.text << "\"";
    if (parsed) {
      EXPECT_EQ(*parsed, *c.expected) << "\"" << c.text << "\"";
    }
  }
}

TEST(ColorTest, HueSaturationBrightness) {
  struct Case {
    OmbrelColor color;
    double h, s, b;
  };
  // Hue is a fraction of a full turn: blue at 240 degrees is 2/3, and (0.5, 1, 0) at 90 degrees is
  // 0.25. Greys have no hue and report 0, and black also has saturation 0 although its maximum,
  // the divisor, is 0.
  const Case cases[] = {
      {{0, 0, 0, 1}, 0, 0, 0},       {{1, 0, 0, 1}, 0, 1, 1},      {{0, 0, 1, 1}, 2.0 / 3, 1, 1},
      {{1, 0, 1, 1}, 5.0 / 6, 1, 1}, {{0.5, 1, 0, 1}, 0.25, 1, 1}, {{0.2, 0.2, 0.2, 1}, 0, 0, 0.2},
  };
  for (const Case& c : cases) {
    const Hsb hsb = c.color.hsb();
    EXPECT_NEAR(hsb.h, c.h, 1e-12) << c.color.hex();
    EXPECT_NEAR(hsb.s, c.s, 1e-12) << c.color.hex();
    EXPECT_NEAR(hsb.b, c.b, 1e-12) << c.color.hex();
  }
}

TEST(ColorTest, FromHSVWrapsTheHue) {
  EXPECT_EQ(OmbrelColor::fromHSV(1.25, 1, 1, 1), OmbrelColor::fromHSV(0.25, 1, 1, 1));
  EXPECT_EQ(OmbrelColor::fromHSV(0.25, 1, 1, 1), OmbrelColor(0.5, 1, 0, 1));
  // Wrapping has to go upwards for negatives: -0.75 + 1 = 0.25, where a plain remainder would stay
  // at -0.75.
  EXPECT_EQ(OmbrelColor::fromHSV(-0.75, 1, 1, 1), OmbrelColor(0.5, 1, 0, 1));
  // With saturation 0 the hue must not matter, so even not-a-number yields a proper grey.
  EXPECT_EQ(OmbrelColor::fromHSV(std::nan(""), 0, 0.5, 1), OmbrelColor(0.5, 0.5, 0.5, 1));
  for (double h : {0.0, 0.1, 0.3, 0.5, 0.7, 0.9}) {
    const OmbrelColor c = OmbrelColor::fromHSV(h, 0.6, 0.8, 1);
    EXPECT_NEAR(c.hsb().h, h, 1e-12);
    EXPECT_NEAR(c.hsb().s, 0.6, 1e-12);
    EXPECT_NEAR(c.hsb().b, 0.8, 1e-12);
  }
}

TEST(ColorTest, HashTreatsNegativeZeroLikeZero) {
  std::unordered_set<OmbrelColor> colors{OmbrelColor::black};
  OmbrelColor negative = OmbrelColor::black;
  negative.r = -0.0;
  // 0.0 and -0.0 compare equal but differ in their bits, so hashing the raw bits would make the
  // set miss this colour.
  EXPECT_EQ(colors.count(negative), 1u);
  // The hash must depend on component order; a plain sum or exclusive-or of the parts would make
  // red and green collide.
  EXPECT_NE(std::hash<RGBA>{}(RGBA(1, 0, 0, 1)), std::hash<RGBA>{}(RGBA(0, 1, 0, 1)));
}

TEST(ColorTest, StoredFormIsSharedAndUnclamped) {
  const RGBA rgba(1.5, 0.25, -1, 0.5);
  const Json json = rgba.toJson();
  EXPECT_EQ(json.dump(), R"({"r":1.5,"g":0.25,"b":-1.0,"a":0.5})");
  EXPECT_EQ(RGBA::fromJson(json), rgba);
  const OmbrelColor asOmbrel = OmbrelColor::fromJson(json);
  // Decoding keeps 1.5 as it is, so reading a stored colour and writing it back loses nothing.
  EXPECT_EQ(asOmbrel.r, 1.5);
  EXPECT_EQ(OmbrelColor::fromJson(parseJson(R"({"r":1,"g":0,"b":0,"a":1})")),
            OmbrelColor(1, 0, 0, 1));

  EXPECT_THROW(RGBA::fromJson(parseJson(R"({"r":1,"g":0,"b":0})")), JsonDecodeError);
  // Whole numbers are accepted as components, but a boolean is not taken for 1.
  EXPECT_THROW(RGBA::fromJson(parseJson(R"({"r":1,"g":0,"b":0,"a":true})")), JsonDecodeError);
  // JSON cannot express not-a-number or infinity, so encoding reports an error instead of writing
  // something unreadable.
  EXPECT_THROW(RGBA(std::nan(""), 0, 0, 1).toJson(), JsonEncodeError);
  EXPECT_THROW(OmbrelColor().toJson().dump() + RGBA(INFINITY, 0, 0, 1).toJson().dump(),
               JsonEncodeError);
}

}  // namespace
}  // namespace lumatel
