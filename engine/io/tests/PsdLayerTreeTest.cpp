// The layer tree of a layered PSD file: groups from section records (as this program and other
// writers put them, and as damaged files leave them), the depth limit, and what the private
// block restores and repairs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/document/LayerNesting.h"
#include "engine/io/LumatelPSDReader.h"
#include "engine/io/tests/PsdFixture.h"

namespace lumatel {
namespace {

using namespace psdfixture;

// Turns flat lists of layer records into documents and checks the tree that the reader builds from
// them. Records run from the bottom up: a divider starts a group, the layers after it are its
// children, and the folder record that ends the group carries its name and properties. The tests
// cover well-formed and broken nesting, the depth limit, and the private JSON block, whose values
// replace or complete those of the record. The document lives as long as the returned pointer, so
// callers hold it, copy from it or finish within one expression.
std::shared_ptr<LumatelDocument> open(std::vector<Record> records) {
  File file;
  file.records = std::move(records);
  file.merged = be16(0);
  return LumatelPSD::read(file.build());
}

// One opaque pixel of (1, 2, 3) at the origin. Checks for that pixel tell a layer that kept its
// raster from one that did not.
Record layer(const std::string& name) { return Record::color(0, 0, 1, 1, 1, 2, 3).setName(name); }
Record divider() { return Record::sectionRecord(3, "</Layer group>"); }
// Type 1 is an open folder and type 2 a closed one; the type becomes isExpanded unless a private
// block says otherwise.
Record folder(const std::string& name, std::uint32_t type = 1) {
  return Record::sectionRecord(type, name);
}

TEST(PsdLayerTreeTest, SectionRecordsMakeGroups) {
  struct Case {
    std::string name;
    std::vector<Record> records;
    std::string tree;
  };
  // In the expected text a group is its name with its children in brackets. In the row with
  // unclosed dividers, four levels are started and one folder record follows: G takes the
  // innermost, which holds c, and the layers of the other three move up, giving "a b G[c]".
  const Case cases[] = {
      {"as this program writes them",
       {layer("A"), divider(), layer("c1"), layer("c2"), folder("G"), layer("B")},
       "A G[c1 c2] B"},
      {"nested",
       {divider(), divider(), layer("x"), folder("inner"), layer("y"), folder("outer")},
       "outer[inner[x] y]"},
      {"a folder record without a divider is an empty group",
       {layer("A"), folder("G"), layer("B")},
       "A G[] B"},
      {"an empty group", {divider(), folder("G")}, "G[]"},
      {"a divider that nothing closes leaves its layers where they are",
       {layer("A"), divider(), layer("b"), layer("c")},
       "A b c"},
      {"unclosed dividers merge up level by level",
       {divider(), layer("a"), divider(), layer("b"), divider(), divider(), layer("c"),
        folder("G")},
       "a b G[c]"},
      {"an extra folder record at the top level",
       {divider(), layer("a"), folder("G"), folder("H")},
       "G[a] H[]"},
      {"lsdk reads like lsct",
       [] {
         Record d = divider();
         // Assigning the list replaces the lsct block that the helper put there, so the lsdk key
         // has to do the work alone.
         d.blocks = {section(3, "lsdk")};
         Record f = folder("G");
         f.blocks = {section(1, "lsdk")};
         return std::vector<Record>{d, layer("a"), f};
       }(),
       "G[a]"},
      {"lsct of 12 and 16 bytes, and of 0",
       [] {
         Record twelve = folder("twelve");
         // Four bytes of type, then the signature and blend key: 12 bytes. The record below adds
         // four more. The type is in the first four bytes in both, and the rest must not disturb
         // it.
         twelve.blocks = {{"8BIM", "lsct", concat({be32(1), text("8BIMnorm")}), std::nullopt}};
         Record sixteen = folder("sixteen", 2);
         sixteen.blocks = {
             {"8BIM", "lsct", concat({be32(2), text("8BIMpass"), be32(1)}), std::nullopt}};
         Record zero = layer("zero");
         // Section type 0 marks an ordinary layer, so this record neither starts nor ends a group
         // and becomes a child of "twelve".
         zero.with(section(0));
         return std::vector<Record>{divider(), zero, twelve, divider(), sixteen};
       }(),
       "twelve[zero] sixteen[]"},
      {"an lsct shorter than 4 bytes is no section",
       [] {
         Record d = layer("short");
         // The last byte would make this a divider if the three bytes were read as a type. It
         // stays a layer instead, and "after" is not pulled into a group.
         d.blocks = {{"8BIM", "lsct", {0, 0, 3}, std::nullopt}};
         return std::vector<Record>{d, layer("after")};
       }(),
       "short after"},
  };
  for (const Case& c : cases) EXPECT_EQ(treeShape(open(c.records)->layers()), c.tree) << c.name;
}

TEST(PsdLayerTreeTest, GroupsFromOtherWriters) {
  Record hidden = layer("hidden");
  hidden.flags = 0x02;
  Record closed = folder("closed", 2);
  // 51 / 255 is 0.2, the value checked below.
  closed.opacity = 51;
  closed.key = "pass";
  // The underscore keeps this variable from hiding the function open(), which is called two lines
  // further down.
  Record open_ = folder("open", 1);
  open_.flags = 0x0A;  // hidden, with the "pixel data irrelevant" bit other writers set
  const auto document = open({divider(), hidden, layer("shown"), closed, divider(), open_});
  const auto& layers = document->layers();
  ASSERT_EQ(treeShape(layers), "closed[hidden shown] open[]");
  const LumatelLayer& group = layers[0];
  EXPECT_FALSE(group.isExpanded);
  EXPECT_TRUE(group.isVisible);
  EXPECT_DOUBLE_EQ(group.opacity, 0.2);
  EXPECT_EQ(group.blendMode, BlendMode::normal);  // pass-through reads as normal
  EXPECT_FALSE(group.pixels.has_value());
  // A hidden child keeps its own flag inside a visible group; neither one is derived from the
  // other.
  EXPECT_FALSE(group.children[0].isVisible);
  EXPECT_TRUE(group.children[1].isVisible);
  EXPECT_EQ(group.children[0].pixels->pixel(0, 0), (RGBA8{1, 2, 3, 255}));
  EXPECT_TRUE(layers[1].isExpanded);
  EXPECT_FALSE(layers[1].isVisible);
  // The last layer of the top level becomes the active one, even though here it is a hidden group.
  EXPECT_EQ(document->activeID(), layers[1].id);
}

// The deepest layer of a tree, counting the top level as 1.
int depth(const std::vector<LumatelLayer>& layers) {
  // An empty list has depth 0, so a layer without children adds just its own level.
  int deepest = 0;
  for (const LumatelLayer& l : layers) deepest = std::max(deepest, 1 + depth(l.children));
  return deepest;
}

int groups(const std::vector<LumatelLayer>& layers) {
  int count = 0;
  // Groups are counted at all levels, not only among the layers passed in.
  for (const LumatelLayer& l : layers) count += (l.isGroup() ? 1 : 0) + groups(l.children);
  return count;
}

TEST(PsdLayerTreeTest, NestingStopsAtTheDepthLimit) {
  struct Case {
    int dividers;
    int groups;
  };
  // A divider opens a level only when its layers stay within the limit; the folder record that
  // closes one that opened none makes no group, so the layer stays one level up.
  const Case cases[] = {{kMaxLayerDepth - 1, kMaxLayerDepth - 1},
                        {kMaxLayerDepth, kMaxLayerDepth - 1},
                        {kMaxLayerDepth + 40, kMaxLayerDepth - 1}};
  for (const Case& c : cases) {
    // The dividers come first and as many folder records follow the layer, so the list is balanced
    // and the limit is the only reason for a missing group. With kMaxLayerDepth + 40 dividers, 41
    // of the folder records make no group.
    std::vector<Record> records(static_cast<std::size_t>(c.dividers), divider());
    records.push_back(layer("deep"));
    for (int i = 0; i < c.dividers; ++i) records.push_back(folder(std::to_string(i)));
    records.push_back(layer("top"));
    const auto document = open(records);
    EXPECT_EQ(groups(document->layers()), c.groups) << c.dividers;
    // The groups form one chain with "deep" inside the last, so the depth is one more than their
    // number and reaches kMaxLayerDepth at most.
    EXPECT_EQ(depth(document->layers()), c.groups + 1) << c.dividers;
    // A layer after the last folder record must be back at the top level. It would not be if
    // refused levels were left out of the pairing of dividers and folders.
    EXPECT_EQ(document->layers().back().name, "top") << c.dividers;
  }
}

// The fill is the first of the four payload bytes.
Block fillOpacityBlock(std::uint8_t fill) {
  return {"8BIM", "iOpa", {fill, 0, 0, 0}, std::nullopt};
}

// Returns the text instead of a block, for the case that has to insert characters into the JSON by
// hand.
std::string jsonBlockText(const Uuid& id) {
  return LumatelPSD::Extra::of(LumatelLayer(id, "", LumatelLayerKind::pixel)).toJson().dump();
}

TEST(PsdLayerTreeTest, PrivateBlockRestoresAndRepairs) {
  const Uuid id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  // Goes through a real layer, so it can only express what a layer can hold. The id is the shared
  // one unless the edit sets another, and a case with several blocks must do that, because a
  // repeated id is replaced on reading.
  const auto blockOf = [&](LumatelLayerKind kind, const std::function<void(LumatelLayer&)>& edit) {
    LumatelLayer source(id, "ignored", kind);
    edit(source);
    return privateBlock(LumatelPSD::Extra::of(source).toJson().dump());
  };
  // Edits the finished JSON, which allows values that a layer does not produce: unknown kinds,
  // wrong types and missing keys.
  const auto jsonBlock = [&](const std::function<void(Json&)>& edit) {
    Json json = LumatelPSD::Extra::of(LumatelLayer(id, "", LumatelLayerKind::pixel)).toJson();
    edit(json);
    return privateBlock(json.dump());
  };
  struct Case {
    std::string name;
    std::vector<Record> records;
    std::function<void(const std::vector<LumatelLayer>&)> check;
  };
  // Takes the record by value and returns a copy, so a block can be added to a temporary inside an
  // initializer list.
  const auto with = [](Record record, Block block) { return record.with(std::move(block)); };
  const std::vector<Case> cases = {
      {"id, exact opacity, fill, lock and the block's expanded flag",
       {divider(),
        [&] {
          // The record's bytes as this program writes them: 85 for 0.333, 64 for 0.25.
          Record p = layer("p");
          p.opacity = 85;
          p.with(fillOpacityBlock(64));
          return p.with(blockOf(LumatelLayerKind::pixel, [](LumatelLayer& l) {
            l.opacity = 0.333;
            l.fillOpacity = 0.25;
            l.isLocked = true;
            l.effects.shadowOn = true;
          }));
        }(),
        with(folder("G", 1), blockOf(LumatelLayerKind::group,
                                     [](LumatelLayer& l) {
                                       l.id = *Uuid::parse("00000000-0000-4000-8000-000000000001");
                                       // The record says open through its type 1, so the result
                                       // shows which of the two wins.
                                       l.isExpanded = false;
                                     }))},
       [&](const std::vector<LumatelLayer>& layers) {
         const LumatelLayer& group = layers[0];
         EXPECT_EQ(group.id.string(), "00000000-0000-4000-8000-000000000001");
         EXPECT_FALSE(group.isExpanded);  // though the record says open
         const LumatelLayer& p = group.children[0];
         EXPECT_EQ(p.id, id);
         // Compared exactly: the record's byte alone would give 85 / 255 = 0.33333, not 0.333.
         EXPECT_EQ(p.opacity, 0.333);
         EXPECT_EQ(p.fillOpacity, 0.25);
         EXPECT_TRUE(p.isLocked);
         EXPECT_TRUE(p.effects.shadowOn);
         EXPECT_EQ(p.name, "p");  // the name is the record's
       }},
      {"a text layer with its specification has no pixels; without it, it keeps the pixels",
       {with(layer("t"),
             blockOf(LumatelLayerKind::text, [](LumatelLayer& l) { l.text = TextSpec("Hi"); })),
        with(layer("bare"),
             blockOf(LumatelLayerKind::text, [](LumatelLayer& l) { l.id = Uuid::random(); }))},
       [](const std::vector<LumatelLayer>& layers) {
         EXPECT_EQ(layers[0].kind, LumatelLayerKind::text);
         EXPECT_EQ(layers[0].text->text, "Hi");
         EXPECT_FALSE(layers[0].pixels.has_value());
         // A text layer without its specification could not be drawn again, so it falls back to
         // the pixels of the record.
         EXPECT_EQ(layers[1].kind, LumatelLayerKind::pixel);
         EXPECT_EQ(layers[1].pixels->pixel(0, 0), (RGBA8{1, 2, 3, 255}));
       }},
      {"each generated kind without its specification becomes a pixel layer",
       {with(layer("a"), jsonBlock([](Json& j) { j["kind"] = "adjustment"; })),
        with(layer("f"), jsonBlock([](Json& j) {
               j["kind"] = "fill";
               j["id"] = Uuid::random().string();
             })),
        with(layer("s"), jsonBlock([](Json& j) {
               j["kind"] = "shape";
               j["id"] = Uuid::random().string();
             })),
        with(layer("u"), jsonBlock([](Json& j) {
               // A kind that the reader does not know is treated like a known one whose
               // specification is absent.
               j["kind"] = "sparkle";
               j["id"] = Uuid::random().string();
             }))},
       [](const std::vector<LumatelLayer>& layers) {
         for (const LumatelLayer& l : layers) {
           EXPECT_EQ(l.kind, LumatelLayerKind::pixel) << l.name;
           EXPECT_EQ(l.pixels->pixel(0, 0), (RGBA8{1, 2, 3, 255})) << l.name;
         }
       }},
      {"an adjustment layer comes back editable; a specification travels whatever the kind",
       {with(layer("curves"), blockOf(LumatelLayerKind::adjustment,
                                      [](LumatelLayer& l) {
                                        l.adjustment = AdjustmentSpec(AdjustmentType::curves);
                                        // The text does not belong to an adjustment layer, but it
                                        // must survive the round trip all the same.
                                        l.text = TextSpec("kept");
                                      }))},
       [](const std::vector<LumatelLayer>& layers) {
         EXPECT_EQ(layers[0].kind, LumatelLayerKind::adjustment);
         EXPECT_EQ(layers[0].adjustment->type, AdjustmentType::curves);
         EXPECT_EQ(layers[0].text->text, "kept");
         EXPECT_FALSE(layers[0].pixels.has_value());
       }},
      {"kind group on an ordinary record: a group without children",
       {with(layer("g"), blockOf(LumatelLayerKind::group, [](LumatelLayer&) {}))},
       [](const std::vector<LumatelLayer>& layers) {
         // The block turns the record into a group without any divider. The pixel of the record is
         // dropped, since a group has no raster.
         EXPECT_TRUE(layers[0].isGroup());
         EXPECT_TRUE(layers[0].children.empty());
         EXPECT_FALSE(layers[0].pixels.has_value());
       }},
      {"opacity and fill outside 0...1 are clamped",
       {with(layer("high"), jsonBlock([](Json& j) {
               j["opacity"] = 1.5;
               j["fill"] = 7;
             })),
        [&] {
          Record low = layer("low");
          // The record's bytes have to be 0 here, because the block counts only where it agrees
          // with them.
          low.opacity = 0;
          low.with(fillOpacityBlock(0));
          return low.with(jsonBlock([](Json& j) {
            j["opacity"] = -0.5;
            // Far beyond the range of any integer type, so the value has to be clamped before it
            // is turned into a byte for the comparison.
            j["fill"] = -1e300;
            j["id"] = Uuid::random().string();
          }));
        }()},
       [](const std::vector<LumatelLayer>& layers) {
         EXPECT_EQ(layers[0].opacity, 1.0);
         EXPECT_EQ(layers[0].fillOpacity, 1.0);
         EXPECT_EQ(layers[1].opacity, 0.0);
         EXPECT_EQ(layers[1].fillOpacity, 0.0);
       }},
      {"a repeated id gets a fresh one; the first keeps it",
       {with(layer("first"), jsonBlock([](Json&) {})),
        with(layer("second"), jsonBlock([](Json&) {})),
        with(layer("third"), jsonBlock([](Json&) {}))},
       [&](const std::vector<LumatelLayer>& layers) {
         EXPECT_EQ(layers[0].id, id);
         EXPECT_NE(layers[1].id, id);
         EXPECT_NE(layers[2].id, id);
         // The two replacements must also differ from each other, not just from the id they
         // replace.
         EXPECT_NE(layers[1].id, layers[2].id);
       }},
      {"blocks that do not decode leave the standard fields",
       [&] {
         Record malformed = layer("malformed");
         malformed.opacity = 128;
         malformed.with(privateBlock("{\"id\": "));
         Record missing = layer("missing effects");
         // One missing key makes the whole block invalid; the fields that are present are not
         // taken over one by one.
         missing.with(jsonBlock([](Json& j) { j.erase("effects"); }));
         Record wrongType = layer("wrong type");
         // A number where a boolean is expected is not converted, and the block is dropped.
         wrongType.with(jsonBlock([](Json& j) { j["locked"] = 1; }));
         Record deep = layer("deep");
         deep.with(privateBlock("{\"effects\":" + std::string(100000, '[') +
                                std::string(100000, ']') + "}"));
         // Valid otherwise, with a value under a key the reader does not know nested deeper than
         // any record this program writes: parsing it would copy it recursively.
         Record deepInside = layer("deep inside");
         std::string nested = jsonBlockText(id);
         // Position 1 is just after the opening brace, so the new key becomes the first member and
         // the comma joins it to the rest.
         nested.insert(1, "\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ",");
         deepInside.with(privateBlock(nested));
         Record empty = layer("empty");
         empty.with(privateBlock(""));
         return std::vector<Record>{malformed, missing, wrongType, deep, deepInside, empty};
       }(),
       [&](const std::vector<LumatelLayer>& layers) {
         EXPECT_DOUBLE_EQ(layers[0].opacity, 128 / 255.0);
         for (const LumatelLayer& l : layers) {
           EXPECT_EQ(l.kind, LumatelLayerKind::pixel) << l.name;
           EXPECT_FALSE(l.isLocked) << l.name;
           // Three of these blocks carry this id. If one were accepted, even in part, the first to
           // be accepted would show it.
           EXPECT_NE(l.id, id) << l.name;
         }
       }},
      {"the mask switch comes from the block, but only with a mask",
       [&] {
         Record masked = layer("masked");
         masked.mask = MaskData{0, 0, 1, 1, 255, 0x02};  // disabled in the record...
         // The stored 10 is how much the mask shows, so the layer holds 255 - 10 = 245 as the
         // hidden amount.
         masked.addChannel(-2, rawChannel({10}));
         masked.with(jsonBlock([](Json& j) { j["maskEnabled"] = true; }));  // ...on in the block
         Record bare = layer("no mask");
         bare.with(jsonBlock([](Json& j) {
           j["maskEnabled"] = false;
           j["id"] = Uuid::random().string();
         }));
         return std::vector<Record>{masked, bare};
       }(),
       [](const std::vector<LumatelLayer>& layers) {
         ASSERT_TRUE(layers[0].mask.has_value());
         EXPECT_TRUE(layers[0].maskEnabled);
         EXPECT_EQ(layers[0].mask->alpha(0, 0), 245);
         EXPECT_FALSE(layers[1].mask.has_value());
         // The block says false, but without a mask there is nothing to switch off and the value
         // stays true.
         EXPECT_TRUE(layers[1].maskEnabled);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document is a temporary that lives until the end of this statement, so the reference is
    // valid for the whole check.
    c.check(open(c.records)->layers());
  }
}

// Another program that keeps unknown blocks may change a record's opacity or fill and leave the
// private block as it was: the block's exact value is taken only where it rounds to the record's
// byte.
TEST(PsdLayerTreeTest, RecordOpacityWinsOverAnOutdatedBlock) {
  struct Case {
    std::string name;
    double blockOpacity, blockFill;
    std::uint8_t recordOpacity;
    std::optional<std::uint8_t> recordFill;  // an "iOpa" block; none reads as 255
    double opacity, fill;
  };
  // The test is whether the clamped block value times 255 rounds to the record's byte. 0.333 gives
  // 84.9, so it agrees with 85 and not with 128. 0.5 gives 127.5, which rounds to 128 and not to
  // 127. Opacity and fill are decided separately: a changed fill leaves the exact opacity in use.
  const Case cases[] = {
      {"both agree: the exact values", 0.333, 0.25, 85, 64, 0.333, 0.25},
      {"opacity changed by a peer", 0.333, 0.25, 128, 64, 128 / 255.0, 0.25},
      {"fill changed by a peer", 0.333, 0.25, 85, 200, 0.333, 200 / 255.0},
      {"fill block removed by a peer", 0.8, 0.25, 204, std::nullopt, 0.8, 1.0},
      {"a half rounds up to 128", 0.5, 1.0, 128, std::nullopt, 0.5, 1.0},
      {"one byte below the rounding", 0.5, 1.0, 127, std::nullopt, 127 / 255.0, 1.0},
      {"a block past 1 agrees with 255 once clamped", 1.5, 1.0, 255, std::nullopt, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LumatelLayer source(Uuid::random(), "", LumatelLayerKind::pixel);
    source.opacity = c.blockOpacity;
    source.fillOpacity = c.blockFill;
    Record record = layer("edited");
    record.opacity = c.recordOpacity;
    // Leaving the block out is not the same as a fill of 0: the record then counts as 255, which
    // disagrees with a stored 0.25 and gives 1.0.
    if (c.recordFill) record.with(fillOpacityBlock(*c.recordFill));
    record.with(privateBlock(LumatelPSD::Extra::of(source).toJson().dump()));
    // Copied, because the document is gone at the end of this statement.
    const LumatelLayer read = open({record})->layers().at(0);
    EXPECT_EQ(read.id, source.id);  // the block is read
    // Compared exactly, since 0.333 and 85 / 255 are too close together for a loose comparison to
    // show which source was used.
    EXPECT_EQ(read.opacity, c.opacity);
    EXPECT_EQ(read.fillOpacity, c.fill);
  }
}

}  // namespace
}  // namespace lumatel
