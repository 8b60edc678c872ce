/*
 * Pins down how an adjustment spec is named, defaulted, compared and stored as JSON. The checks
 * first tie enum values to their raw strings, display names and symbols, then fix the default
 * field values and exact equality. They next send specs through toJson, text and fromJson, and
 * finally damage a valid JSON object in one place at a time to see what the decoder refuses. One
 * key list is shared by the test of stored order and the test of required keys, and a deliberately
 * odd spec serves as round-trip input. Each test builds its own specs, so none depends on another
 * having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/AdjustmentSpec.h"

namespace lumatel {
namespace {

// Order matters here: the round-trip test compares this array position by position with the keys
// toJson writes. A field added to the stored form needs its key at the same place in this list, or
// the size check fails.
const char* const kKeys[] = {"type",
                             "levels",
                             "curves",
                             "hue",
                             "saturation",
                             "lightness",
                             "colorize",
                             "colorizeHue",
                             "colorizeSaturation",
                             "balance",
                             "preserveLuminosity",
                             "vibrance",
                             "vibranceSaturation",
                             "bw",
                             "bwTint",
                             "bwTintHue",
                             "bwTintSaturation",
                             "filterColor",
                             "density",
                             "stops",
                             "reverse",
                             "posterizeLevels",
                             "thresholdLevel",
                             "brightness",
                             "contrast",
                             "exposure",
                             "offset",
                             "gammaCorrection"};

// Rows must follow the order of allCases, because the loop pairs the two by index. Inserting a
// kind in the middle of the enum means inserting its row at the same position.
TEST(AdjustmentTypeTest, TableOfKinds) {
  struct Case {
    AdjustmentType type;
    std::string_view raw;
    std::string_view name;
    std::string_view symbol;
  };
  const Case cases[] = {
      {AdjustmentType::levels, "levels", "Levels", "chart.bar.fill"},
      {AdjustmentType::curves, "curves", "Curves",
       "point.topleft.down.curvedto.point.bottomright.up"},
      {AdjustmentType::hueSaturation, "hueSaturation", "Hue/Saturation", "paintpalette.fill"},
      {AdjustmentType::colorBalance, "colorBalance", "Color Balance", "circle.lefthalf.filled"},
      {AdjustmentType::vibrance, "vibrance", "Vibrance", "sparkles"},
      {AdjustmentType::blackWhite, "blackWhite", "Black & White", "circle.righthalf.filled"},
      {AdjustmentType::photoFilter, "photoFilter", "Photo Filter", "camera.filters"},
      {AdjustmentType::gradientMap, "gradientMap", "Gradient Map",
       "rectangle.lefthalf.inset.filled"},
      {AdjustmentType::posterize, "posterize", "Posterize", "square.stack.3d.down.forward.fill"},
      {AdjustmentType::threshold, "threshold", "Threshold", "square.split.diagonal.2x2.fill"},
      {AdjustmentType::brightnessContrast, "brightnessContrast", "Brightness/Contrast",
       "sun.max.fill"},
      {AdjustmentType::exposure, "exposure", "Exposure", "plusminus.circle.fill"},
      {AdjustmentType::invert, "invert", "Invert", "arrow.left.arrow.right.circle.fill"},
  };
  const auto all = allCases<AdjustmentType>();
  // A fatal assertion, since the loop runs to all.size() and would read past the end of cases if
  // the enum had more kinds than rows.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(all[i], c.type) << c.raw;
    EXPECT_EQ(rawValue(c.type), c.raw);
    EXPECT_EQ(displayName(c.type), c.name) << c.raw;
    EXPECT_EQ(symbol(c.type), c.symbol) << c.raw;
    // The lookup is checked in both directions, so a raw string has to lead back to the very kind
    // that produced it.
    EXPECT_EQ(enumFromRawValue<AdjustmentType>(c.raw), c.type) << c.raw;
    EXPECT_EQ(encodeJson(c.type), Json(std::string(c.raw)));
  }
  // Matching is exact: a different case, an underscore, a trailing space or an empty string gives
  // no value instead of the nearest kind.
  for (std::string_view bad : {"Levels", "LEVELS", "hue_saturation", "levels ", ""}) {
    EXPECT_FALSE(enumFromRawValue<AdjustmentType>(bad).has_value()) << "\"" << bad << "\"";
  }
}

TEST(AdjustmentSpecTest, EveryKindStartsFromTheSameDefaults) {
  const AdjustmentSpec reference(AdjustmentType::levels);
  EXPECT_EQ(reference.levels.size(), 4u);
  for (const LevelsChannel& channel : reference.levels) EXPECT_TRUE(channel.isIdentity());
  // Fatal where the levels size check above is not, so a wrong number of curves ends the test
  // here.
  ASSERT_EQ(reference.curves.size(), 4u);
  for (const auto& curve : reference.curves) {
    // Two points, (0, 0) and (1, 1), form the straight diagonal that maps each input to itself.
    EXPECT_EQ(curve, (std::vector<CurvePoint>{{0, 0}, {1, 1}}));
  }
  // Three rows of three zeros; other tests index into this shape, for example balance[1][2].
  EXPECT_EQ(reference.balance, std::vector<std::vector<double>>(3, std::vector<double>(3, 0.0)));
  EXPECT_EQ(reference.bw, (std::vector<double>{40, 60, 40, 60, 20, 80}));
  EXPECT_EQ(reference.filterColor, RGBA(0.925, 0.541, 0, 1));
  EXPECT_EQ(reference.stops,
            (std::vector<GradientStop>{{0, RGBA(0, 0, 0, 1)}, {1, RGBA(1, 1, 1, 1)}}));
  EXPECT_TRUE(reference.preserveLuminosity);
  EXPECT_EQ(reference.posterizeLevels, 4);
  EXPECT_EQ(reference.thresholdLevel, 128);
  EXPECT_EQ(reference.colorizeHue, 30);
  EXPECT_EQ(reference.colorizeSaturation, 25);
  EXPECT_EQ(reference.bwTintHue, 35);
  EXPECT_EQ(reference.bwTintSaturation, 20);
  EXPECT_EQ(reference.density, 0.25);
  EXPECT_EQ(reference.gammaCorrection, 1);

  for (AdjustmentType type : allCases<AdjustmentType>()) {
    AdjustmentSpec spec(type);
    EXPECT_EQ(spec, AdjustmentSpec(type)) << rawValue(type);
    // The levels kind is skipped because it is the reference's own kind and would compare equal.
    if (type != AdjustmentType::levels) {
      EXPECT_NE(spec, reference) << rawValue(type);
    }
    // Overwriting the type removes the only permitted difference. If a constructor gave one kind
    // its own default, say another density, the comparison below would fail for that kind.
    spec.type = AdjustmentType::levels;
    EXPECT_EQ(spec, reference) << rawValue(type);
  }
}

// Identity is tested without tolerance: even an inBlack of 1e-12 must count as a change. An
// epsilon comparison in isIdentity would break this.
TEST(AdjustmentSpecTest, LevelsIdentityIsExact) {
  EXPECT_TRUE(LevelsChannel().isIdentity());
  // Each entry alters one field of a fresh channel, so a failure index points to the field that
  // was ignored. The NaN entry works because NaN compares unequal to 1, as to everything else.
  const std::function<void(LevelsChannel&)> changes[] = {[](LevelsChannel& c) { c.inBlack = 1e-12; },
                                                         [](LevelsChannel& c) { c.inWhite = 0.999; },
                                                         [](LevelsChannel& c) { c.gamma = 1.0000001; },
                                                         [](LevelsChannel& c) { c.outBlack = -0.1; },
                                                         [](LevelsChannel& c) { c.outWhite = 2; },
                                                         [](LevelsChannel& c) { c.gamma = std::nan(""); }};
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    LevelsChannel channel;
    changes[i](channel);
    EXPECT_FALSE(channel.isIdentity()) << "change " << i;
    EXPECT_NE(channel, LevelsChannel()) << "change " << i;
  }
}

TEST(AdjustmentSpecTest, EqualitySeesOrderAndNaN) {
  AdjustmentSpec a(AdjustmentType::curves);
  AdjustmentSpec b(AdjustmentType::curves);
  // The same two points as the default curve, in reverse order. Equality must not sort or
  // normalise points before comparing.
  b.curves[0] = {{1, 1}, {0, 0}};
  EXPECT_NE(a, b);
  a.hue = std::nan("");
  // The copy carries the same NaN, yet NaN never equals itself, so a spec holding one differs even
  // from its own copy. Code that detects changes by comparing specs would see a change each time.
  EXPECT_NE(a, AdjustmentSpec(a));
  EXPECT_NE(GradientStop(0.5, RGBA(1, 0, 0, 1)), GradientStop(0.5, RGBA(1, 0, 0, 0.5)));
  EXPECT_EQ(CurvePoint(0.25, 0.5), CurvePoint(0.25, 0.5));
}

// Sets all fields explicitly, using lengths and ranges a normal spec would not have: two levels
// entries instead of four, an empty curve, ragged balance rows, three bw values instead of six, a
// negative posterizeLevels. Any padding, trimming or clamping during a round trip would show up as
// inequality. The numbers must stay finite, since toJson throws on others and NaN would defeat the
// equality check.
AdjustmentSpec unusualSpec() {
  AdjustmentSpec spec(AdjustmentType::gradientMap);
  spec.levels = {LevelsChannel{0.1, 0.9, 1.5, 0.05, 0.95}, LevelsChannel{}};
  spec.curves = {{{1, 1}, {0, 0.2}, {0.5, 0.4}}, {}, {{0.3, 1.7}}};
  spec.hue = -45.5;
  spec.saturation = 12;
  spec.lightness = -3;
  spec.colorize = true;
  spec.colorizeHue = 400;
  spec.colorizeSaturation = 0;
  spec.balance = {{1, -2}, {}, {3, 4, 5, 6}};
  spec.preserveLuminosity = false;
  spec.vibrance = 33.3;
  spec.vibranceSaturation = -10;
  spec.bw = {1, 2, 3};
  spec.bwTint = true;
  spec.bwTintHue = 200;
  spec.bwTintSaturation = 55;
  spec.filterColor = RGBA(0.1, 0.2, 0.3, 0.4);
  spec.density = 2;
  // Positions run 1, 0, 0.5 on purpose, so a codec that sorted stops would be caught.
  spec.stops = {{1, RGBA(0, 0, 1, 1)}, {0, RGBA(1, 0, 0, 0.5)}, {0.5, RGBA(0, 1, 0, 1)}};
  spec.reverse = true;
  spec.posterizeLevels = -7;
  spec.thresholdLevel = 300;
  spec.brightness = 10;
  spec.contrast = -20;
  spec.exposure = 1.25;
  spec.offset = -0.01;
  spec.gammaCorrection = 0.5;
  return spec;
}

TEST(AdjustmentSpecTest, StoredFormKeepsEveryFieldAndOrder) {
  for (const AdjustmentSpec& spec : {AdjustmentSpec(AdjustmentType::invert), unusualSpec()}) {
    const Json json = spec.toJson();
    // Must be fatal: the loop below advances i once per JSON item and would run past kKeys if
    // there were extra keys.
    ASSERT_EQ(json.size(), std::size(kKeys));
    std::size_t i = 0;
    for (const auto& item : json.items()) EXPECT_EQ(item.key(), kKeys[i++]);
    // Checks the JSON kind as well as the value, so a count may not be stored as a floating-point
    // number, nor a flag as 0 or 1.
    EXPECT_TRUE(json["posterizeLevels"].is_number_integer());
    EXPECT_TRUE(json["colorize"].is_boolean());
    // Going through dump and parseJson tests the text form too, so doubles such as 33.3 must
    // survive being printed and read back.
    const AdjustmentSpec decoded = AdjustmentSpec::fromJson(parseJson(json.dump()));
    EXPECT_EQ(decoded, spec) << json.dump();
  }
  // A round trip alone would still pass if encoder and decoder agreed on a wrong nested key, so
  // these literals fix the nested names and layout independently.
  const Json json = unusualSpec().toJson();
  EXPECT_EQ(json["levels"][0],
            Json::parse(R"({"inBlack":0.1,"inWhite":0.9,"gamma":1.5,"outBlack":0.05,)"
                        R"("outWhite":0.95})"));
  EXPECT_EQ(json["stops"][1], Json::parse(R"({"position":0,"color":{"r":1,"g":0,"b":0,"a":0.5}})"));
  EXPECT_EQ(json["curves"][0][0], Json::parse(R"({"x":1,"y":1})"));
  EXPECT_EQ(json["balance"], Json::parse("[[1,-2],[],[3,4,5,6]]"));
}

// JSON has no notation for NaN or infinity, so encoding must throw instead of writing something
// that cannot be read back. The cases reach scalars, nested lists and colour components, because a
// check on top-level numbers alone would miss the deeper ones.
TEST(AdjustmentSpecTest, EncodingRefusesNonFiniteNumbers) {
  const std::function<void(AdjustmentSpec&)> changes[] = {
      [](AdjustmentSpec& s) { s.hue = std::nan(""); },
      [](AdjustmentSpec& s) { s.gammaCorrection = std::numeric_limits<double>::infinity(); },
      [](AdjustmentSpec& s) { s.levels[2].gamma = std::nan(""); },
      [](AdjustmentSpec& s) { s.curves[1][0].y = -std::numeric_limits<double>::infinity(); },
      [](AdjustmentSpec& s) { s.balance[1][2] = std::nan(""); },
      [](AdjustmentSpec& s) { s.bw[5] = std::nan(""); },
      [](AdjustmentSpec& s) { s.stops[0].color.g = std::nan(""); },
      [](AdjustmentSpec& s) { s.filterColor.a = std::nan(""); }};
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // A new spec for each change keeps exactly one bad number in play. The indices used above,
    // such as levels[2] and bw[5], rely on the default list sizes.
    AdjustmentSpec spec(AdjustmentType::levels);
    changes[i](spec);
    EXPECT_THROW(spec.toJson(), JsonEncodeError) << "change " << i;
  }
}

TEST(AdjustmentSpecTest, EveryKeyIsRequired) {
  const Json complete = AdjustmentSpec(AdjustmentType::exposure).toJson();
  for (const char* key : kKeys) {
    Json json = complete;
    json.erase(key);
    EXPECT_THROW(AdjustmentSpec::fromJson(json), JsonDecodeError) << key;
    // Assigning after the erase puts the key back with a null value, which must be refused just
    // like an absent key and not read as a request for the default.
    json[key] = nullptr;
    EXPECT_THROW(AdjustmentSpec::fromJson(json), JsonDecodeError) << key << " null";
  }
}

TEST(AdjustmentSpecTest, StrictDecodingRefusesMistypedValues) {
  // One edit to a valid object, with decodes telling whether the result must still be accepted.
  struct Case {
    std::string name;
    std::function<void(Json&)> change;
    bool decodes;
  };
  // The line drawn for numbers: 2.0 passes as an integer because nothing is lost, 2.5 does not,
  // and 12 passes as a double. Booleans and numeric text are never converted to numbers, nor is 1
  // to a boolean.
  const Case cases[] = {
      {"posterizeLevels 2.0 is a whole number", [](Json& j) { j["posterizeLevels"] = 2.0; }, true},
      {"posterizeLevels 2.5", [](Json& j) { j["posterizeLevels"] = 2.5; }, false},
      {"posterizeLevels as text", [](Json& j) { j["posterizeLevels"] = "4"; }, false},
      {"posterizeLevels true", [](Json& j) { j["posterizeLevels"] = true; }, false},
      {"an integer is a Double", [](Json& j) { j["hue"] = 12; }, true},
      {"hue true", [](Json& j) { j["hue"] = true; }, false},
      {"hue as text", [](Json& j) { j["hue"] = "12"; }, false},
      {"colorize 1", [](Json& j) { j["colorize"] = 1; }, false},
      {"reverse \"true\"", [](Json& j) { j["reverse"] = "true"; }, false},
      {"type Levels", [](Json& j) { j["type"] = "Levels"; }, false},
      {"type 0", [](Json& j) { j["type"] = 0; }, false},
      {"levels entry without gamma", [](Json& j) { j["levels"][1].erase("gamma"); }, false},
      {"levels entry not an object", [](Json& j) { j["levels"][0] = 1; }, false},
      {"levels not a list", [](Json& j) { j["levels"] = Json::object(); }, false},
      {"curve point without y", [](Json& j) { j["curves"][2][1].erase("y"); }, false},
      {"curve point x false", [](Json& j) { j["curves"][0][0]["x"] = false; }, false},
      {"curves of points, not lists", [](Json& j) { j["curves"] = j["curves"][0]; }, false},
      {"balance value true", [](Json& j) { j["balance"][1][1] = true; }, false},
      {"balance of numbers, not rows",
       [](Json& j) {
         j["balance"] = {1, 2, 3};
       },
       false},
      {"bw with null", [](Json& j) { j["bw"][3] = nullptr; }, false},
      {"filterColor without a", [](Json& j) { j["filterColor"].erase("a"); }, false},
      {"stop colour missing", [](Json& j) { j["stops"][0].erase("color"); }, false},
      {"stop position as text", [](Json& j) { j["stops"][1]["position"] = "1"; }, false},
      {"unknown extra key", [](Json& j) { j["note"] = "kept out"; }, true},
      {"short and empty arrays",
       [](Json& j) {
         j["balance"] = Json::array({Json::array({100})});
         j["bw"] = Json::array();
         j["levels"] = Json::array();
         j["curves"] = Json::array();
         j["stops"] = Json::array();
       },
       true},
  };
  // The edits index into default contents, for example curves[2][1], so the base must be a
  // complete default spec.
  const Json complete = AdjustmentSpec(AdjustmentType::curves).toJson();
  for (const Case& c : cases) {
    Json json = complete;
    c.change(json);
    if (c.decodes) {
      EXPECT_NO_THROW(AdjustmentSpec::fromJson(json)) << c.name;
    } else {
      EXPECT_THROW(AdjustmentSpec::fromJson(json), JsonDecodeError) << c.name;
    }
  }
  // The root itself must be an object; an empty list or null is refused before any key could
  // matter.
  EXPECT_THROW(AdjustmentSpec::fromJson(Json::array()), JsonDecodeError);
  EXPECT_THROW(AdjustmentSpec::fromJson(parseJson("null")), JsonDecodeError);
}

// Lengths and ranges come back exactly as stored; the error names the broken key.
TEST(AdjustmentSpecTest, DecodingKeepsLengthsAndNamesTheBrokenKey) {
  Json json = AdjustmentSpec(AdjustmentType::colorBalance).toJson();
  json["balance"] = Json::array({Json::array({100})});
  json["bw"] = Json::array({10, 20});
  json["posterizeLevels"] = 1000;
  const AdjustmentSpec spec = AdjustmentSpec::fromJson(json);
  // One row holding one number comes back as is, not padded to the default three by three.
  EXPECT_EQ(spec.balance, std::vector<std::vector<double>>{{100}});
  EXPECT_EQ(spec.bw, (std::vector<double>{10, 20}));
  EXPECT_EQ(spec.posterizeLevels, 1000);

  // The edits above have just decoded without error, so this removal is the sole cause of the
  // failure that follows.
  json["levels"][1].erase("outWhite");
  // A try block is used instead of EXPECT_THROW because the error's text has to be inspected
  // afterwards.
  try {
    AdjustmentSpec::fromJson(json);
    FAIL() << "decoded without outWhite";
  } catch (const JsonDecodeError& error) {
    // Both the outer list and the inner key must be named, as outWhite alone would not say where
    // in the spec it is missing. Their order and the wording around them are left open.
    EXPECT_NE(error.detail().find("levels"), std::string::npos) << error.detail();
    EXPECT_NE(error.detail().find("outWhite"), std::string::npos) << error.detail();
  }
}

}  // namespace
}  // namespace lumatel
