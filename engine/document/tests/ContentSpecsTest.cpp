/*
 * Checks how the settings of fills, shapes, text and effects are written as JSON, read back and
 * compared. Round trips go through real text; decoding is tested by damaging one key of a valid
 * record at a time, and encoding by planting numbers that JSON cannot express. The rest covers
 * equality and which effects call for a raster.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/document/EffectsSpec.h"
#include "engine/document/FillSpec.h"
#include "engine/document/ShapeSpec.h"
#include "engine/document/TextSpec.h"

namespace lumatel {
namespace {

// Passes through the dumped text instead of handing over the Json value, so number formatting and
// string escapes are tested too.
template <class Spec>
Spec roundTrip(const Spec& spec) {
  return Spec::fromJson(parseJson(spec.toJson().dump()));
}

TEST(ContentSpecsTest, DefaultsRoundTripInFieldOrder) {
  const FillSpec fill(FillKind::linearGradient);
  // The exact text fixes the key order and the form of numbers: whole values of floating-point
  // fields keep their ".0".
  EXPECT_EQ(
      fill.toJson().dump(),
      R"({"kind":"linearGradient","color1":{"r":0.2,"g":0.45,"b":0.9,"a":1.0},)"
      R"("color2":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"angle":90.0,"centerX":0.5,"centerY":0.5,)"
      R"("radius":0.5,"pattern":"checker","scale":32.0,"reverse":false})");
  EXPECT_EQ(roundTrip(fill), fill);

  ShapeSpec star(ShapeKind::star);
  // The number of sides is an integer field, so it is written without a fraction.
  EXPECT_EQ(star.toJson()["sides"].dump(), "6");
  EXPECT_EQ(roundTrip(star), star);

  TextSpec text("Your text here\nsecond line");
  // A setting other than the default shows that the key is really read and not just filled in.
  text.align = TextAlign::center;
  EXPECT_EQ(roundTrip(text), text);
  EXPECT_EQ(roundTrip(TextSpec("")).text, "");
  EXPECT_EQ(TextSpec().text, "Lumatel");

  EffectsSpec effects;
  effects.glowOn = true;
  effects.overlayColor = RGBA(0, 1, 0.5, 1);
  EXPECT_EQ(roundTrip(effects), effects);

  // Values beyond what drawing uses are kept as set.
  ShapeSpec odd(ShapeKind::polygon);
  odd.sides = 100;
  odd.strokeWidth = -3;
  EXPECT_EQ(roundTrip(odd), odd);
}

// With the kind set to solid, a spec of any kind must equal a plain solid one, so the constructor
// may not choose other defaults per kind.
TEST(ContentSpecsTest, KindsDifferOnlyInKind) {
  for (FillKind kind : allCases<FillKind>()) {
    FillSpec spec(kind);
    spec.kind = FillKind::solid;
    EXPECT_EQ(spec, FillSpec(FillKind::solid)) << rawValue(kind);
  }
}

TEST(ContentSpecsTest, StrictDecodingRefusesBadRecords) {
  struct Case {
    const char* name;
    // Decoding is wrapped in a function so that it throws inside the expectation and not while the
    // table is built.
    std::function<void()> decode;
  };
  // The record is taken by value, so the shared valid one stays intact for the other cases.
  const auto without = [](Json json, const char* key) {
    json.erase(key);
    return json;
  };
  const auto with = [](Json json, const char* key, Json value) {
    json[key] = std::move(value);
    return json;
  };
  // Starting from valid records leaves the single change as the only reason for a refusal.
  const Json fill = FillSpec(FillKind::pattern).toJson();
  const Json shape = ShapeSpec(ShapeKind::arrow).toJson();
  const Json text = TextSpec().toJson();
  const Json effects = EffectsSpec().toJson();
  // Nothing is converted: 0 is not a Bool, true is not a number and "6" is not 6. Names must match
  // in case as well.
  const Case cases[] = {
      {"effects without overlayOpacity",
       [&] { EffectsSpec::fromJson(without(effects, "overlayOpacity")); }},
      {"unknown shape kind", [&] { ShapeSpec::fromJson(with(shape, "kind", "hexagon")); }},
      {"shape kind in another case",
       [&] { ShapeSpec::fromJson(with(shape, "kind", "Rectangle")); }},
      {"fractional sides", [&] { ShapeSpec::fromJson(with(shape, "sides", 6.5)); }},
      {"sides as text", [&] { ShapeSpec::fromJson(with(shape, "sides", "6")); }},
      {"number as Bool", [&] { FillSpec::fromJson(with(fill, "reverse", 0)); }},
      {"Bool as number", [&] { FillSpec::fromJson(with(fill, "angle", true)); }},
      {"colour without alpha",
       [&] { FillSpec::fromJson(with(fill, "color1", parseJson(R"({"r":1,"g":1,"b":1})"))); }},
      {"unknown pattern", [&] { FillSpec::fromJson(with(fill, "pattern", "waves")); }},
      {"text as number", [&] { TextSpec::fromJson(with(text, "text", 5)); }},
      {"null size", [&] { TextSpec::fromJson(with(text, "size", nullptr)); }},
      {"unknown alignment", [&] { TextSpec::fromJson(with(text, "align", "justified")); }},
      {"not an object", [&] { EffectsSpec::fromJson(Json::array()); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.decode(), JsonDecodeError) << c.name;

  // Extra keys are ignored; a whole number written with a zero fraction is still whole.
  EXPECT_EQ(FillSpec::fromJson(with(fill, "extra", 1)), FillSpec(FillKind::pattern));
  // 6.0 passes where 6.5 fails, so the test is whether the value is whole, not how it was written.
  EXPECT_EQ(ShapeSpec::fromJson(with(shape, "sides", 6.0)), ShapeSpec(ShapeKind::arrow));
}

// JSON has no form for NaN or infinity, so encoding has to throw instead of writing something
// unreadable.
TEST(ContentSpecsTest, EncodingRefusesNonFiniteNumbers) {
  FillSpec fill(FillKind::solid);
  fill.angle = std::nan("");
  EXPECT_THROW(fill.toJson(), JsonEncodeError);
  ShapeSpec shape(ShapeKind::line);
  // The bad number sits inside a nested colour, which shows that the check reaches below the top
  // level.
  shape.fillColor.g = INFINITY;
  EXPECT_THROW(shape.toJson(), JsonEncodeError);
  TextSpec text;
  text.rotation = -INFINITY;
  EXPECT_THROW(text.toJson(), JsonEncodeError);
  EffectsSpec effects;
  effects.glowSize = std::nan("");
  EXPECT_THROW(effects.toJson(), JsonEncodeError);
}

TEST(ContentSpecsTest, EqualityNaNAndCanonicalText) {
  ShapeSpec a(ShapeKind::ellipse);
  a.rotation = std::nan("");
  EXPECT_FALSE(a == a);  // a NaN equals nothing, not even itself

  // The first spells the accented letter as one code point, the second as e followed by a
  // combining accent. Their bytes differ, but they are canonically equivalent.
  TextSpec composed("caf\u00E9"), decomposed("cafe\u0301");
  EXPECT_EQ(composed, decomposed);
  decomposed.fontFamily = "Helvetica";
  EXPECT_NE(composed, decomposed);
  TextSpec bold = composed;
  // Bold is on by default, so switching it off is what makes the two differ.
  bold.bold = false;
  EXPECT_NE(composed, bold);
}

TEST(ContentSpecsTest, WhichEffectsNeedARaster) {
  EffectsSpec effects;
  EXPECT_FALSE(effects.any());
  EXPECT_FALSE(effects.needsRaster());
  // A colour overlay counts as an effect but does not need a raster, so the two questions can have
  // different answers.
  effects.overlayOn = true;
  EXPECT_TRUE(effects.any());
  EXPECT_FALSE(effects.needsRaster());
  // Pointers to members let one loop turn on each flag alone in a fresh spec, so no flag can pass
  // thanks to another.
  for (bool EffectsSpec::*flag :
       {&EffectsSpec::shadowOn, &EffectsSpec::strokeOn, &EffectsSpec::glowOn}) {
    EffectsSpec one;
    one.*flag = true;
    EXPECT_TRUE(one.any());
    EXPECT_TRUE(one.needsRaster());
  }
}

}  // namespace
}  // namespace lumatel
