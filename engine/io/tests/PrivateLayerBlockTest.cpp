/*
 * Tests the private block that carries a layer's exact settings as JSON inside a PSD file.
 * Extra::of collects the settings from a layer, privateBlock wraps their JSON in a tagged, padded
 * block, and readPrivateBlock takes the payload back. The tests fix which keys appear for each
 * kind of layer, the padding, and the rule that a block is either taken whole or ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/io/BEReader.h"
#include "engine/io/PrivateLayerBlock.h"

namespace lumatel {
namespace {

using LumatelPSD::Extra;

// Keys come in the object's own order and are later compared as vectors, so the order of the keys
// is tested along with their presence.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The payload of a block, read back through its own header.
std::vector<std::uint8_t> payloadOf(const std::vector<std::uint8_t>& block) {
  // The header is 12 bytes: two four-byte tags and a big-endian length. Nothing may remain after
  // the payload, so the stored length has to include the padding.
  BEReader reader(block);
  EXPECT_EQ(reader.tag(), "8BIM");
  EXPECT_EQ(reader.tag(), "Qaro");
  const std::uint32_t length = reader.u32();
  const ByteSlice payload = reader.slice(length);
  EXPECT_EQ(reader.remaining(), 0);
  return {payload.bytes().begin(), payload.bytes().end()};
}

TEST(PrivateLayerBlockTest, KeysFollowTheLayersKind) {
  struct Case {
    LumatelLayerKind kind;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> base = {"id",     "kind",        "opacity", "fill",
                                         "locked", "maskEnabled", "expanded"};
  // A key that belongs to one kind stands after "expanded" and before "effects". Pixel layers and
  // groups pass an empty list and get the base keys plus "effects".
  const auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> keys = base;
    keys.insert(keys.end(), extra.begin(), extra.end());
    keys.push_back("effects");
    return keys;
  };
  const Case cases[] = {
      {LumatelLayerKind::pixel, with({})},
      {LumatelLayerKind::adjustment, with({"adjustment"})},
      {LumatelLayerKind::fill, with({"fillSpec"})},
      {LumatelLayerKind::text, with({"text"})},
      {LumatelLayerKind::shape, with({"shape"})},
      {LumatelLayerKind::group, with({})},
  };
  for (const Case& c : cases) {
    // Each kind that has a specification gets one below, which is where its extra key comes from.
    LumatelLayer layer(Uuid::random(), "L", c.kind);
    if (c.kind == LumatelLayerKind::adjustment)
      layer.adjustment = AdjustmentSpec(AdjustmentType::curves);
    if (c.kind == LumatelLayerKind::fill) layer.fill = FillSpec(FillKind::pattern);
    if (c.kind == LumatelLayerKind::text) layer.text = TextSpec("Hello");
    if (c.kind == LumatelLayerKind::shape) layer.shape = ShapeSpec(ShapeKind::star);
    const Json json = Extra::of(layer).toJson();
    EXPECT_EQ(keysOf(json), c.keys) << rawValue(c.kind);
    EXPECT_EQ(json["kind"], std::string(rawValue(c.kind)));
  }
}

TEST(PrivateLayerBlockTest, BlockRoundTripsExactValuesWithPadding) {
  LumatelLayer layer(Uuid::random(), "Text", LumatelLayerKind::text);
  // 0.333 falls between two 8-bit steps (0.333 x 255 = 84.9), so reading back exactly 0.333 shows
  // that the value wasn't rounded to a byte.
  layer.opacity = 0.333;
  layer.fillOpacity = 0.25;
  layer.isLocked = true;
  layer.maskEnabled = false;
  layer.isExpanded = false;
  // These 6 characters take 9 bytes in UTF-8, so a length counted in characters would fall short.
  layer.text = TextSpec("caf\u00E9 \u2603");
  layer.effects.shadowOn = true;
  const auto block = LumatelPSD::privateBlock(layer);
  ASSERT_TRUE(block.has_value());
  const std::vector<std::uint8_t> payload = payloadOf(*block);
  EXPECT_EQ(payload.size() % 4, 0u);
  const std::string json = Extra::of(layer).toJson().dump();
  // Rounds up to a multiple of 4: 201 bytes give (201 + 3) / 4 * 4 = 204, with three spaces added.
  EXPECT_EQ(payload.size(), (json.size() + 3) / 4 * 4);
  for (std::size_t i = json.size(); i < payload.size(); ++i) EXPECT_EQ(payload[i], ' ');

  // The padding goes in too. Spaces after the value are legal JSON, so the reader needs no
  // separate length for the text.
  const auto back = LumatelPSD::readPrivateBlock(payload);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->id, layer.id);
  EXPECT_EQ(back->kind, "text");
  EXPECT_EQ(back->opacity, 0.333);
  EXPECT_EQ(back->fill, 0.25);
  EXPECT_TRUE(back->locked);
  EXPECT_FALSE(back->maskEnabled);
  EXPECT_FALSE(back->expanded);
  EXPECT_EQ(back->text, layer.text);
  EXPECT_EQ(back->effects, layer.effects);
  EXPECT_FALSE(back->adjustment.has_value());
}

TEST(PrivateLayerBlockTest, PaddingRule) {
  // A name chosen so the JSON is a multiple of 4 long, then one and two bytes longer.
  for (int extra = 0; extra < 8; ++extra) {
    LumatelLayer layer(Uuid::random(), std::string(static_cast<std::size_t>(extra), 'x'),
                       LumatelLayerKind::pixel);
    const std::size_t json = Extra::of(layer).toJson().dump().size();
    const std::size_t payload = payloadOf(*LumatelPSD::privateBlock(layer)).size();
    // A length that is already a multiple of 4 gains nothing, not four more bytes.
    EXPECT_EQ(payload, json % 4 == 0 ? json : json + (4 - json % 4)) << json;
  }
}

TEST(PrivateLayerBlockTest, BadBlocksAreIgnoredWhole) {
  const Json good = Extra::of(LumatelLayer(Uuid::random(), "L", LumatelLayerKind::fill)).toJson();
  const auto bytes = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  struct Case {
    const char* name;
    std::string payload;
  };
  // Each copy gets a single fault, so a row can fail for one reason only.
  Json noEffects = good, noMaskSwitch = good, badFill = good, badSpec = good, badId = good;
  noEffects.erase("effects");
  noMaskSwitch.erase("maskEnabled");
  // "fill" is the fill opacity, a number. The fill specification has its own key, "fillSpec".
  badFill["fill"] = "full";
  // The layer is a fill, yet an empty shape object still spoils the block: a specification is
  // checked whenever it is present.
  badSpec["shape"] = Json::object();
  badId["id"] = "not-a-uuid";
  // Cutting at 30 characters ends inside the identifier's string, so the text no longer parses.
  // The last row is valid JSON but an array.
  const Case cases[] = {
      {"no effects", noEffects.dump()},
      {"no mask switch", noMaskSwitch.dump()},
      {"mistyped fill", badFill.dump()},
      {"broken specification", badSpec.dump()},
      {"bad identifier", badId.dump()},
      {"malformed", good.dump().substr(0, 30)},
      {"empty", ""},
      {"not an object", "[1,2]   "},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(LumatelPSD::readPrivateBlock(bytes(c.payload)).has_value()) << c.name;
  // The undamaged text with spaces passes, so the refusals above come from the damage.
  EXPECT_TRUE(LumatelPSD::readPrivateBlock(bytes(good.dump() + "   ")).has_value());
}

TEST(PrivateLayerBlockTest, NonFiniteNumbersMeanNoBlock) {
  LumatelLayer layer(Uuid::random(), "Shape", LumatelLayerKind::shape);
  layer.shape = ShapeSpec(ShapeKind::ellipse);
  layer.shape->rotation = std::nan("");
  EXPECT_FALSE(LumatelPSD::privateBlock(layer).has_value());
  // Made finite again, so that the second refusal can only come from the opacity. Here a number
  // JSON can't hold gives an empty result, not an exception.
  layer.shape->rotation = 0;
  layer.opacity = INFINITY;
  EXPECT_FALSE(LumatelPSD::privateBlock(layer).has_value());
}

}  // namespace
}  // namespace lumatel
