// The layer operation group: group, ungroup, duplicate, rasterize, merge down, move and flatten
// on a striped background, a half-transparent layer at 80 % opacity and a text layer, each
// checked for the tree it leaves and for a composite that stays as it was.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/selftest/CheckText.h"
#include "app/selftest/SelfTestFixtures.h"
#include "app/selftest/SelfTestGroups.h"
#include "engine/document/LumatelDocument.h"
#include "engine/document/LumatelRenderer.h"

namespace lumatel::LumatelSelfTest {
namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 80;

// Names come in list order, bottom layer first.
std::vector<std::string> topNames(const LumatelDocument& doc) {
  std::vector<std::string> names;
  for (const LumatelLayer& layer : doc.layers()) names.push_back(layer.name);
  return names;
}

// An index past the end gives nothing, so the caller can skip the move and let its check fail.
std::optional<Uuid> topLevelID(const LumatelDocument& doc, std::size_t index) {
  if (index >= doc.layers().size()) return std::nullopt;
  return doc.layers()[index].id;
}

}  // namespace

// The steps form a chain: each works on the tree the previous one left, and the top-level count
// goes 3, 2, 3, 4, 3, 2, 1. An early failure can therefore cause later ones.
void layerOps(STest& t) {
  auto doc = std::make_shared<LumatelDocument>(texture(kWidth, kHeight), 72, "Background");
  LumatelLayer top(Uuid::random(), "Top", LumatelLayerKind::pixel);
  top.pixels = TileSet::from(solid(kWidth, kHeight, {0, 60, 128, 128}));
  // With alpha 128 this covers about 0.5 × 0.8 = 40 % of the stripes, so a lost opacity or alpha
  // shows up in the composite.
  top.opacity = 0.8;
  const Uuid topID = top.id;
  doc->layers().push_back(std::move(top));
  doc->setActiveID(topID);
  TextSpec hi("Hi");
  hi.size = 40;
  hi.color = RGBA(1, 1, 0, 1);
  const Uuid textID = doc->addText(hi);
  doc->commit("setup");
  // Taken once, after the setup. Later steps compare with this picture and not with the step
  // before, so small deviations cannot add up unnoticed.
  const RGBABuffer reference = LumatelRenderer::flatten(*doc);
  // The composite differs from the reference by less than `bound` in every byte.
  const auto looksSame = [&](int bound) {
    return maxDiff(LumatelRenderer::flatten(*doc), reference) < bound;
  };

  const std::optional<Uuid> groupID = doc->group({topID, textID});
  const std::optional<LumatelLayer> group = groupID ? doc->layer(*groupID) : std::nullopt;
  // The background and the new group remain at the top level; the two grouped layers count as
  // children.
  t.check(doc->layers().size() == 2 && group && group->children.size() == 2,
          "Group: two layers moved into a group");
  t.check(looksSame(2), "…and the picture looks the same");

  if (groupID) doc->ungroup(*groupID);
  t.check(doc->layers().size() == 3 && looksSame(2), "Ungroup puts them back");

  const std::optional<Uuid> copyID = doc->duplicate(textID);
  const std::optional<LumatelLayer> copy = copyID ? doc->layer(*copyID) : std::nullopt;
  t.check(copy && copy->name == "Hi copy" && doc->allLayers().size() == 4,
          "Duplicate makes a copy above");

  // The extra text would change the composite, so the copy goes before the picture is compared
  // again.
  if (copyID) doc->deleteLayer(*copyID);
  // The layer keeps its id when it becomes pixels; the lookup below and the merge both use
  // `textID` again.
  doc->rasterize(textID);
  const std::optional<LumatelLayer> rasterized = doc->layer(textID);
  t.check(rasterized && rasterized->kind == LumatelLayerKind::pixel && looksSame(2),
          "Rasterize turns text into pixels that look the same");

  doc->mergeDown(textID);
  // The text joins the layer under it, leaving two. The bound of 3 lets a byte differ by 2, one
  // more than in the steps before.
  t.check(doc->layers().size() == 2 && looksSame(3),
          "Merge Down joins two layers without changing the look");

  const std::vector<std::string> before = topNames(*doc);
  const std::optional<Uuid> second = topLevelID(*doc, 1);
  if (second) doc->move(*second, -1);
  const std::vector<std::string> after = topNames(*doc);
  // With two layers left, moving the upper one down by one reverses the whole list, so the new
  // names must equal the old ones read backwards. Passing both ends of both ranges makes a
  // different length fail too.
  t.check(second && std::equal(after.begin(), after.end(), before.rbegin(), before.rend()),
          "Move layer down reorders (" + quotedList(after) + ")");

  // Puts the opaque stripes back at the bottom. Flattened in the swapped order, they would cover
  // the merged layer and the picture would differ from the reference.
  if (const std::optional<Uuid> bottom = topLevelID(*doc, 0)) doc->move(*bottom, 1);
  doc->flattenImage();
  t.check(doc->layers().size() == 1 && looksSame(3), "Flatten Image: one layer, same look");
}

}  // namespace lumatel::LumatelSelfTest
