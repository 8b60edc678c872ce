/*
 * Pins the retouch settings' starting values, their JSON form and how strictly that form is read
 * back, plus the string identifiers of the transform modes.
 */
#include <gtest/gtest.h>

#include "engine/tools/RetouchSettings.h"
#include "engine/tools/TransformMode.h"

namespace lumatel {
namespace {

TEST(RetouchSettingsTest, StartingValuesPerKind) {
  struct Case {
    RetouchKind kind;
    double size, hardness, strength;
  };
  const Case cases[] = {
      {RetouchKind::clone, 40, 0.6, 0.5},    {RetouchKind::heal, 40, 0.6, 0.5},
      {RetouchKind::spotHeal, 30, 0.5, 0.5}, {RetouchKind::dodge, 40, 0.5, 0.35},
      {RetouchKind::burn, 40, 0.5, 0.35},    {RetouchKind::sponge, 40, 0.5, 0.5},
      {RetouchKind::blur, 50, 0.5, 0.5},     {RetouchKind::sharpen, 50, 0.5, 0.5},
  };
  // The doubles are compared exactly, which works because each setting should hold the listed
  // constant and not a computed value.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.kind)));
    const RetouchSettings settings = RetouchSettings::starting(c.kind);
    EXPECT_EQ(settings.kind, c.kind);
    EXPECT_EQ(settings.size, c.size);
    EXPECT_EQ(settings.hardness, c.hardness);
    EXPECT_EQ(settings.strength, c.strength);
    EXPECT_EQ(settings.range, ToneRange::midtones);
    EXPECT_FALSE(settings.saturate);
    EXPECT_EQ(settings.spacing, 0.15);
  }
  // The plain constructor does not apply the per-kind values: clone gets hardness 0.5 here, while
  // starting() gives it 0.6.
  EXPECT_EQ(RetouchSettings(RetouchKind::clone).hardness, 0.5);
}

TEST(RetouchSettingsTest, StoredFormKeepsKeyOrderAndRoundTrips) {
  RetouchSettings settings(RetouchKind::sponge);
  settings.range = ToneRange::highlights;
  settings.saturate = true;
  settings.size = 12.5;
  const Json json = settings.toJson();
  // Comparing the dumped text, not the parsed value, is what fixes the key order; saved data that
  // is compared or hashed as text would change with it.
  EXPECT_EQ(json.dump(), R"({"kind":"sponge","size":12.5,"hardness":0.5,"strength":0.5,)"
                         R"("range":"highlights","saturate":true,"spacing":0.15})");
  EXPECT_EQ(RetouchSettings::fromJson(json), settings);
}

TEST(RetouchSettingsTest, DecodingRefusesMissingMistypedAndUnknownValues) {
  const Json good = RetouchSettings(RetouchKind::dodge).toJson();
  struct Case {
    const char* key;
    Json value;  // null: the key is removed
  };
  const Case cases[] = {
      {"kind", nullptr}, {"kind", "smudge"},    {"kind", 3},          {"size", nullptr},
      {"size", "40"},    {"hardness", true},    {"range", "mid"},     {"range", nullptr},
      {"saturate", 0},   {"saturate", nullptr}, {"spacing", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    Json bad = good;
    // A null value in the table means the key is absent, so a key stored as JSON null is not
    // covered here.
    if (c.value.is_null()) {
      bad.erase(c.key);
    } else {
      bad[c.key] = c.value;
    }
    EXPECT_THROW(RetouchSettings::fromJson(bad), JsonDecodeError);
  }
  // Well-formed JSON that is not an object has to fail with the same decode error.
  EXPECT_THROW(RetouchSettings::fromJson(Json::array()), JsonDecodeError);
  // JSON has no way to write infinity, so encoding must throw instead of storing something that
  // cannot be read back.
  RetouchSettings infinite(RetouchKind::blur);
  infinite.size = std::numeric_limits<double>::infinity();
  EXPECT_THROW(infinite.toJson(), JsonEncodeError);
}

TEST(RetouchSettingsTest, TransformModesByIdentifier) {
  EXPECT_EQ(enumFromRawValue<TransformMode>("perspective"), TransformMode::perspective);
  // Identifiers are case-sensitive: "warp" is a valid one, "Warp" gives no value.
  EXPECT_FALSE(enumFromRawValue<TransformMode>("Warp").has_value());
  EXPECT_EQ(rawValue(allCases<TransformMode>()[2]), "warp");
}

}  // namespace
}  // namespace lumatel
