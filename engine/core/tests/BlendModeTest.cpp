/*
 * Checks the mode table against its three textual forms: the identifier used for storage, the
 * display name and the four-character PSD key. Lookups differ in how they fail: an unknown PSD key
 * falls back to normal, an unknown identifier gives an empty optional, and decoding it from JSON
 * throws.
 */
#include <gtest/gtest.h>

#include "engine/core/BlendMode.h"

namespace lumatel {
namespace {

TEST(BlendModeTest, TableOrderNamesAndKeys) {
  const auto cases = allCases<BlendMode>();
  ASSERT_EQ(cases.size(), 19u);
  EXPECT_EQ(cases[6], BlendMode::colorDodge);
  EXPECT_EQ(rawValue(BlendMode::colorDodge), "colorDodge");
  EXPECT_EQ(displayName(BlendMode::add), "Add (Linear Dodge)");
  EXPECT_EQ(psdKey(BlendMode::multiply), "mul ");
  EXPECT_EQ(psdKey(BlendMode::exclusion), "smud");
  for (BlendMode mode : cases) {
    // The round trip also proves the keys distinct, since two modes sharing a key could not both
    // come back.
    EXPECT_EQ(blendModeFromPSD(psdKey(mode)), mode) << rawValue(mode);
    EXPECT_EQ(psdKey(mode).size(), 4u) << rawValue(mode);
    EXPECT_EQ(enumFromRawValue<BlendMode>(rawValue(mode)), mode);
  }
  EXPECT_TRUE(isSeparable(BlendMode::linearBurn));
  EXPECT_FALSE(isSeparable(BlendMode::hue));
  EXPECT_FALSE(isSeparable(BlendMode::luminosity));
}

TEST(BlendModeTest, PsdKeysAreMatchedExactly) {
  struct Case {
    std::string_view key;
    BlendMode mode;
  };
  // Keys are neither trimmed, padded nor case-folded: "lum " with its trailing space is
  // luminosity, while "lum" falls back to normal.
  const Case cases[] = {{"lddg", BlendMode::add},       {"lum ", BlendMode::luminosity},
                        {"lum", BlendMode::normal},     {"", BlendMode::normal},
                        {"Norm", BlendMode::normal},    {"mul", BlendMode::normal},
                        {"hLit", BlendMode::hardLight}, {"hlit", BlendMode::normal}};
  for (const Case& c : cases) EXPECT_EQ(blendModeFromPSD(c.key), c.mode) << "\"" << c.key << "\"";
}

TEST(BlendModeTest, StoredFormIsTheIdentifier) {
  EXPECT_EQ(encodeJson(BlendMode::softLight), Json("softLight"));
  EXPECT_EQ(decodeJson<BlendMode>(Json("overlay")), BlendMode::overlay);
  EXPECT_FALSE(enumFromRawValue<BlendMode>("Multiply").has_value());
  // A wrong type is rejected with the same error as a misspelt identifier.
  for (const Json& bad : {Json("overlay "), Json("Overlay"), Json(3), Json(nullptr)}) {
    EXPECT_THROW(decodeJson<BlendMode>(bad), JsonDecodeError) << bad.dump();
  }
}

}  // namespace
}  // namespace lumatel
