/*
 * Covers the brush record and its stored JSON form. The constructor fills defaults and derives an
 * identifier, sanitize() forces numbers into range, and toJson() and fromJson() carry the record
 * to text and back. The two directions are not symmetric: encoding writes out-of-range numbers as
 * they stand and throws on non-finite ones, while decoding clamps and falls back to defaults. A
 * record therefore has to be in range before storing if it is to come back equal. Many checks
 * compare whole records, so an unintended change to another field shows up too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/paint/BrushSettings.h"

namespace lumatel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Matches what fromJson() yields for an empty object, down to the identifier derived from "My
// Brushes/Brush"; the decoding table depends on that.
BrushSettings defaultBrush() {
  return BrushSettings("Brush", "My Brushes", BrushKind::paint, std::nullopt);
}

BrushSettings changed(BrushSettings settings, const std::function<void(BrushSettings&)>& change) {
  change(settings);
  return settings;
}

TEST(BrushKindTest, IdentifiersNamesAndOrder) {
  struct Case {
    BrushKind kind;
    std::string_view raw;
    std::string_view display;
  };
  const Case cases[] = {{BrushKind::paint, "paint", "Paint"},
                        {BrushKind::erase, "erase", "Erase"},
                        {BrushKind::smudge, "smudge", "Smudge"},
                        {BrushKind::blur, "blur", "Blur"}};
  const auto all = allCases<BrushKind>();
  // The loop indexes cases by position, so a new kind must stop the test here until it gets a row.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(all[i], c.kind) << c.raw;
    EXPECT_EQ(rawValue(c.kind), c.raw);
    EXPECT_EQ(displayName(c.kind), c.display) << c.raw;
    EXPECT_EQ(enumFromRawValue<BrushKind>(c.raw), c.kind) << c.raw;
    // The display name is not an identifier: identifiers are case-sensitive.
    EXPECT_EQ(enumFromRawValue<BrushKind>(c.display), std::nullopt) << c.display;
  }
}

// With std::nullopt the identifier comes from category and name; a given one is kept unchanged.
// The last check uses the category "a/b" and the name " c" to show that slashes are not escaped
// and spaces not trimmed: the key is "a/b/ c".
TEST(BrushSettingsTest, ConstructorTakesTheStableIdentifierOfCategorySlashName) {
  const BrushSettings derived("Soft Round", "Round Brushes", BrushKind::paint, std::nullopt);
  EXPECT_EQ(derived.id.string(), "3829DCA8-CEBC-4C70-8DFD-E946FE79A6C7");
  EXPECT_EQ(derived.id, BrushSettings::stableID("Round Brushes/Soft Round"));
  EXPECT_FALSE(derived.isBuiltIn);
  EXPECT_EQ(derived.size, 20);
  EXPECT_EQ(derived.hardness, 0.9);

  const Uuid given = Uuid::random();
  const BrushSettings explicitID("Soft Round", "Round Brushes", BrushKind::erase, given);
  EXPECT_EQ(explicitID.id, given);
  EXPECT_EQ(explicitID.kind, BrushKind::erase);

  // The key is the category, one slash and the name, with nothing added.
  EXPECT_EQ(BrushSettings(" c", "a/b", BrushKind::paint, std::nullopt).id,
            BrushSettings::stableID("a/b/ c"));
}

// These literals fix the output of stableID(). A changed algorithm would give new identifiers to
// brushes decoded without one, so they would no longer match copies stored with the old value.
TEST(BrushSettingsTest, StableIDOfKnownTexts) {
  struct Case {
    std::string text;
    std::string id;
  };
  const Case cases[] = {{"", "25232284-E49C-42CB-A49C-F2CB25232284"},
                        {"abc", "4B574105-19A2-4FE7-972A-219A1A372990"},
                        {"My Brushes/Brush", "60054399-15B2-4CAC-A9E2-9196E180BF88"},
                        {"Round Brushes/Hard Round", "DDFBAA6D-32E9-4F68-A4B6-D360644077CC"}};
  for (const Case& c : cases) {
    EXPECT_EQ(BrushSettings::stableID(c.text).string(), c.id) << "\"" << c.text << "\"";
  }
}

// Decoding is lenient field by field: a missing key, or a kind, number or flag of the wrong type,
// leaves the default, and a number out of range is clamped, so an angle of -400 becomes -180. Null
// counts as missing, also for name, category and id. Without a stored id the identifier follows
// the decoded name and category, so "Ink" in "Mine" gets the one for "Mine/Ink".
TEST(BrushSettingsTest, DecodingKeepsDefaultsForWhatItCannotRead) {
  const BrushSettings defaults = defaultBrush();
  using B = BrushSettings;
  struct Case {
    std::string json;
    BrushSettings expected;
  };
  // The size 18446744073709551615 is the largest unsigned 64-bit value: reading it as a signed
  // integer would make it -1 and clamp it to 1 rather than 1000. The id case shows that lower-case
  // hex digits parse to the same Uuid as upper-case ones.
  const Case cases[] = {
      {R"({})", defaults},
      {R"({"Size": 5, "extra": [1, 2], "size ": 7})", defaults},  // unknown keys are ignored
      {R"({"kind": "spray"})", defaults},
      {R"({"kind": "Paint"})", defaults},
      {R"({"kind": 3})", defaults},
      {R"({"kind": null})", defaults},
      {R"({"kind": "blur"})", changed(defaults, [](B& b) { b.kind = BrushKind::blur; })},
      {R"({"kind": "erase"})", changed(defaults, [](B& b) { b.kind = BrushKind::erase; })},
      {R"({"size": 5000})", changed(defaults, [](B& b) { b.size = 1000; })},
      {R"({"size": 0})", changed(defaults, [](B& b) { b.size = 1; })},
      {R"({"size": 35})", changed(defaults, [](B& b) { b.size = 35; })},
      {R"({"size": 12.5})", changed(defaults, [](B& b) { b.size = 12.5; })},
      {R"({"size": 18446744073709551615})", changed(defaults, [](B& b) { b.size = 1000; })},
      {R"({"size": "big"})", defaults},
      {R"({"size": true})", defaults},  // a Bool is not a number
      {R"({"size": null})", defaults},
      {R"({"size": [40]})", defaults},
      {R"({"angle": -400})", changed(defaults, [](B& b) { b.angle = -180; })},
      {R"({"spacing": 0})", changed(defaults, [](B& b) { b.spacing = 0.02; })},
      {R"({"flow": 0})", changed(defaults, [](B& b) { b.flow = 0.005; })},
      {R"({"strength": 0.75, "scatter": 9})", changed(defaults,
                                                      [](B& b) {
                                                        // 0.75 is in range and kept, while 9 is cut to the
                                                        // upper bound of 2.
                                                        b.strength = 0.75;
                                                        b.scatter = 2;
                                                      })},
      {R"({"airbrush": "yes"})", defaults},
      {R"({"airbrush": 1})", defaults},  // a number is not a Bool
      {R"({"pressureSize": null})", defaults},
      {R"({"pressureSize": 0})", defaults},
      {R"({"pressureSize": false, "spray": true, "isBuiltIn": true})", changed(defaults,
                                                                               [](B& b) {
                                                                                 b.pressureSize =
                                                                                     false;
                                                                                 b.spray = true;
                                                                                 b.isBuiltIn = true;
                                                                               })},
      {R"({"name": null, "category": null, "id": null})", defaults},
      {R"({"name": "Brush"})", defaults},
      {R"({"name": "Ink", "category": "Mine"})",
       BrushSettings("Ink", "Mine", BrushKind::paint, std::nullopt)},
      {R"({"name": ""})", BrushSettings("", "My Brushes", BrushKind::paint, std::nullopt)},
      {R"({"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})",
       BrushSettings("Brush", "My Brushes", BrushKind::paint,
                     Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"))},
  };
  EXPECT_EQ(defaults.id.string(), "60054399-15B2-4CAC-A9E2-9196E180BF88");
  for (const Case& c : cases) {
    const BrushSettings decoded = BrushSettings::fromJson(parseJson(c.json));
    EXPECT_EQ(decoded, c.expected) << c.json << "\n  decoded " << decoded.toJson().dump();
  }
}

// Marks where the leniency ends: a top level that is not an object, a name or category that is not
// a string, and an id that is not a UUID string with its dashes. Null as the whole document fails,
// whereas null as the value of one of these keys means the default.
TEST(BrushSettingsTest, DecodingFailsOnlyOnABadShapeNameCategoryOrIdentifier) {
  struct Case {
    std::string json;
    std::string mentions;  // what the reported fault names
  };
  const Case cases[] = {
      {R"([])", "a brush"},
      {R"(7)", "a brush"},
      {R"("Brush")", "a brush"},
      {R"(null)", "a brush"},
      {R"({"name": 7})", R"("name")"},
      {R"({"name": ["Ink"]})", R"("name")"},
      {R"({"category": false})", R"("category")"},
      {R"({"id": "not a uuid"})", R"("id")"},
      {R"({"id": ""})", R"("id")"},
      {R"({"id": 12})", R"("id")"},
      {R"({"id": "E621E1F8C36C495A93FC0C247A3E6E5F"})", R"("id")"},
      // The first fault in the order name, category, id is the one reported.
      {R"({"id": "bad", "category": 1, "name": 2})", R"("name")"},
      {R"({"id": "bad", "category": 1})", R"("category")"},
  };
  for (const Case& c : cases) {
    try {
      // The texts are valid JSON, so the exception has to come from fromJson(), and reaching the
      // next line means that the fault was accepted.
      BrushSettings::fromJson(parseJson(c.json));
      ADD_FAILURE() << c.json << " decoded";
    } catch (const JsonDecodeError& error) {
      EXPECT_NE(error.detail().find(c.mentions), std::string::npos)
          << c.json << ": " << error.detail();
    }
  }
}

TEST(BrushSettingsTest, SanitizeClampsEveryNumberAndSendsNonFiniteToTheLowerBound) {
  struct Case {
    const char* field;
    // A pointer to member lets one loop set and read each number in turn; a new numeric field
    // needs a row here to be covered.
    double BrushSettings::*member;
    double lower;
    double upper;
  };
  const Case cases[] = {
      {"size", &BrushSettings::size, 1, 1000},
      {"opacity", &BrushSettings::opacity, 0, 1},
      {"flow", &BrushSettings::flow, 0.005, 1},
      {"hardness", &BrushSettings::hardness, 0, 1},
      {"spacing", &BrushSettings::spacing, 0.02, 2},
      {"stabilizer", &BrushSettings::stabilizer, 0, 100},
      {"sizeJitter", &BrushSettings::sizeJitter, 0, 1},
      {"opacityJitter", &BrushSettings::opacityJitter, 0, 1},
      {"scatter", &BrushSettings::scatter, 0, 2},
      {"texture", &BrushSettings::texture, 0, 1},
      {"textureScale", &BrushSettings::textureScale, 0.25, 4},
      {"roundness", &BrushSettings::roundness, 0.05, 1},
      {"angle", &BrushSettings::angle, -180, 180},
      {"angleJitter", &BrushSettings::angleJitter, 0, 1},
      {"minSize", &BrushSettings::minSize, 0, 1},
      {"airbrushRate", &BrushSettings::airbrushRate, 1, 120},
      {"sprayDensity", &BrushSettings::sprayDensity, 1, 400},
      {"particleSize", &BrushSettings::particleSize, 0.5, 20},
      {"strength", &BrushSettings::strength, 0, 1},
  };
  for (const Case& c : cases) {
    const BrushSettings defaults = defaultBrush();
    struct Probe {
      double value;
      double expected;
    };
    // NaN and both infinities go to the lower bound, so positive infinity gives size 1, whereas
    // the finite 1e300 gives 1000. A plain clamp would send positive infinity to the upper bound,
    // so non-finite values need separate handling. One step past either bound is cut back, size
    // 1001 to 1000 and 0 to 1, and the default must pass unchanged.
    for (const Probe& probe :
         {Probe{kNaN, c.lower}, Probe{kInfinity, c.lower}, Probe{-kInfinity, c.lower},
          Probe{c.upper + 1, c.upper}, Probe{c.lower - 1, c.lower}, Probe{1e300, c.upper},
          Probe{defaults.*c.member, defaults.*c.member}}) {
      BrushSettings settings = defaults;
      settings.*c.member = probe.value;
      settings.sanitize();
      BrushSettings expected = defaults;
      expected.*c.member = probe.expected;
      EXPECT_EQ(settings, expected) << c.field << " = " << probe.value;
    }
  }
}

TEST(BrushSettingsTest, SanitizeLeavesIdentityKindAndFlagsAlone) {
  // An empty name and category and a default Uuid() must stay as they are, neither filled in nor
  // derived again.
  BrushSettings settings("", "", BrushKind::smudge, Uuid());
  settings.pressureSize = false;
  settings.airbrush = true;
  settings.isBuiltIn = true;
  const BrushSettings before = settings;
  settings.sanitize();
  EXPECT_EQ(settings, before);
}

TEST(BrushSettingsTest, EqualityComparesEveryFieldAndNaNIsUnequal) {
  const BrushSettings base = defaultBrush();
  using B = BrushSettings;
  struct Case {
    const char* what;
    std::function<void(BrushSettings&)> change;
  };
  const Case cases[] = {
      {"id", [](B& b) { b.id = Uuid(); }},
      {"name", [](B& b) { b.name = "brush"; }},
      {"category", [](B& b) { b.category = "Mine"; }},
      {"kind", [](B& b) { b.kind = BrushKind::blur; }},
      {"first number", [](B& b) { b.size = 21; }},
      {"last number", [](B& b) { b.strength = 0.25; }},
      {"a flag", [](B& b) { b.spray = true; }},
      {"isBuiltIn only", [](B& b) { b.isBuiltIn = true; }},
  };
  EXPECT_EQ(base, defaultBrush());
  for (const Case& c : cases) {
    EXPECT_NE(changed(base, c.change), base) << c.what;
  }
  // NaN compares unequal to itself, so such a record does not even equal itself. sanitize() would
  // set this opacity to 0 and make comparison work again.
  const BrushSettings withNaN = changed(base, [](B& b) { b.opacity = kNaN; });
  EXPECT_FALSE(withNaN == withNaN);
}

TEST(BrushSettingsTest, EncodingWritesEveryKeyInOrderWithoutSanitizing) {
  BrushSettings settings("Ink", "Mine", BrushKind::smudge, std::nullopt);
  settings.size = 5000;  // out of range: written as it stands
  settings.airbrush = true;
  const Json json = settings.toJson();
  // The expected order is not alphabetical, so Json has to keep its keys in the order they were
  // added. A new field must be listed here at the position where it is written.
  const std::vector<std::string> keys = {
      "id",           "name",          "category",    "kind",         "size",
      "opacity",      "flow",          "hardness",    "spacing",      "stabilizer",
      "sizeJitter",   "opacityJitter", "scatter",     "texture",      "textureScale",
      "roundness",    "angle",         "angleJitter", "pressureSize", "pressureOpacity",
      "pressureFlow", "minSize",       "airbrush",    "airbrushRate", "spray",
      "sprayDensity", "particleSize",  "strength",    "isBuiltIn"};
  std::vector<std::string> written;
  for (const auto& item : json.items()) written.push_back(item.key());
  EXPECT_EQ(written, keys);
  EXPECT_EQ(json["id"], settings.id.string());
  EXPECT_EQ(json["kind"], "smudge");
  EXPECT_EQ(json["size"], 5000.0);
  EXPECT_TRUE(json["size"].is_number());
  EXPECT_EQ(json["airbrush"], true);
  EXPECT_TRUE(json["pressureSize"].is_boolean());
}

// JSON has no notation for NaN or infinity, so toJson() throws instead of writing something that
// could not be read back as the same number. Calling sanitize() first would turn this value into
// 0.5.
TEST(BrushSettingsTest, EncodingRefusesNumbersThatAreNotFinite) {
  for (double value : {kNaN, kInfinity, -kInfinity}) {
    BrushSettings settings = defaultBrush();
    settings.particleSize = value;
    EXPECT_THROW(settings.toJson(), JsonEncodeError) << value;
  }
}

TEST(BrushSettingsTest, SanitizedSettingsSurviveTheStoredForm) {
  // The name has a non-ASCII letter, the category a slash, and the random identifier is unrelated
  // to both, so it must be read back and not derived.
  BrushSettings settings("Wet \u00C9douard", "Mine / Other", BrushKind::erase, Uuid::random());
  settings.size = 123.456;
  settings.angle = -179.75;
  settings.minSize = 1.0 / 3.0;
  // As a double this sum is 0.30000000000000004, not 0.3, so the text must carry enough digits to
  // restore the exact value.
  settings.flow = 0.1 + 0.2;
  settings.pressureSize = false;
  settings.pressureFlow = true;
  settings.spray = true;
  settings.isBuiltIn = true;
  // Decoding clamps, so the equality below can hold just for records within range; the values set
  // above already are and stay unchanged.
  settings.sanitize();
  const BrushSettings decoded = BrushSettings::fromJson(parseJson(settings.toJson().dump()));
  EXPECT_EQ(decoded, settings) << settings.toJson().dump();
}

TEST(BrushSettingsTest, JsonCodecReadsAndWritesThroughTheRecord) {
  const BrushSettings settings = defaultBrush();
  EXPECT_EQ(decodeJson<BrushSettings>(encodeJson(settings)), settings);
  // Each list element decodes on its own: {} gives the default brush, and the second differs from
  // it in kind alone.
  EXPECT_EQ(decodeJson<std::vector<BrushSettings>>(parseJson(R"([{}, {"kind": "blur"}])")),
            (std::vector<BrushSettings>{
                settings, changed(settings, [](BrushSettings& b) { b.kind = BrushKind::blur; })}));
}

}  // namespace
}  // namespace lumatel
