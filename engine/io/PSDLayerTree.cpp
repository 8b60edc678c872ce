#include "engine/io/PSDLayerTree.h"

#include <algorithm>
#include <utility>

#include "engine/core/BlendMode.h"
#include "engine/core/ByteConversion.h"
#include "engine/document/LayerNesting.h"
#include "platform/foundation/NamedEnum.h"

namespace lumatel::LumatelPSD {
namespace {

constexpr std::uint32_t kOpenFolder = 1;
constexpr std::uint32_t kClosedFolder = 2;
constexpr std::uint32_t kSectionDivider = 3;

// A generated kind without what it is generated from has nothing to draw; it keeps the
// record's pixels instead.
LumatelLayerKind repaired(LumatelLayerKind kind, const LumatelLayer& layer) {
  switch (kind) {
    case LumatelLayerKind::adjustment:
      return layer.adjustment ? kind : LumatelLayerKind::pixel;
    case LumatelLayerKind::text:
      return layer.text ? kind : LumatelLayerKind::pixel;
    case LumatelLayerKind::shape:
      return layer.shape ? kind : LumatelLayerKind::pixel;
    case LumatelLayerKind::fill:
      return layer.fill ? kind : LumatelLayerKind::pixel;
    case LumatelLayerKind::pixel:
    case LumatelLayerKind::group:
      return kind;
  }
  return kind;
}

// The block's exact value where it rounds to the record's byte; otherwise the byte's own value,
// since another program changed the record after this one wrote the block.
double exactUnless(double blockValue, std::uint8_t recordByte) {
  // Written by this program within 0...1, but the block is outside data like the rest.
  const double block = clampUnit(blockValue);
  return unitToByte(block) == recordByte ? block : recordByte / 255.0;
}

}  // namespace

LumatelLayer build(const PSDFile::LayerRecord& record, std::optional<LumatelLayerKind> kindOverride,
                   const TileGrid& grid, std::unordered_set<Uuid>& usedIDs,
                   RasterRequest& request) {
  const std::optional<Extra>& extra = record.extra;
  LumatelLayerKind kind = LumatelLayerKind::pixel;
  if (kindOverride) {
    kind = *kindOverride;
  } else if (extra) {
    kind = enumFromRawValue<LumatelLayerKind>(extra->kind).value_or(LumatelLayerKind::pixel);
  }
  // The block's id is trusted, but two layers of one document never share one.
  Uuid id = extra ? extra->id : Uuid::random();
  while (!usedIDs.insert(id).second) id = Uuid::random();

  LumatelLayer layer(id, record.name.empty() ? "Layer" : record.name, kind);
  layer.blendMode = blendModeFromPSD(record.key);
  layer.isClipping = record.clip != 0;
  layer.isVisible = (record.flags & 0x02) == 0;
  if (extra) {
    layer.opacity = exactUnless(extra->opacity, record.opacity);
    layer.fillOpacity = exactUnless(extra->fill, record.fill);
    layer.isLocked = extra->locked;
    layer.isExpanded = extra->expanded;
    layer.adjustment = extra->adjustment;
    layer.fill = extra->fillSpec;
    layer.text = extra->text;
    layer.shape = extra->shape;
    layer.effects = extra->effects;
  } else {
    layer.opacity = record.opacity / 255.0;
    layer.fillOpacity = record.fill / 255.0;
    layer.isExpanded = record.lsct != kClosedFolder;
  }
  layer.kind = repaired(kind, layer);

  if (layer.kind == LumatelLayerKind::pixel) {
    layer.pixels = TileSet(grid);
    request.pixels = record.width() > 0 && record.height() > 0 && record.hasColorPlanes();
  }
  if (record.plane(-2)) {
    layer.mask = TileSet(grid);
    layer.maskEnabled = extra ? extra->maskEnabled : (record.maskFlags & 0x02) == 0;
    request.mask = true;
  }
  return layer;
}

LayerTree assembleLayerTree(std::span<const PSDFile::LayerRecord> records, const TileGrid& grid) {
  LayerTree tree;
  std::vector<std::vector<LumatelLayer>> stack(1);
  std::unordered_set<Uuid> usedIDs;
  // Dividers past the depth limit, still waiting for the folder records that close them.
  std::size_t unopened = 0;
  const auto make = [&](std::size_t index, std::optional<LumatelLayerKind> kind) {
    RasterRequest request{index};
    LumatelLayer layer = build(records[index], kind, grid, usedIDs, request);
    tree.requests.push_back(request);
    return layer;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::uint32_t type = records[i].lsct;
    if (type == kOpenFolder || type == kClosedFolder) {
      if (unopened > 0) {
        --unopened;
        continue;
      }
      std::vector<LumatelLayer> children;
      if (stack.size() >= 2) {
        children = std::move(stack.back());
        stack.pop_back();
      }
      LumatelLayer group = make(i, LumatelLayerKind::group);
      group.children = std::move(children);
      stack.back().push_back(std::move(group));
    } else if (type == kSectionDivider) {
      // The new level would hold layers at depth stack.size() + 1.
      if (stack.size() + 1 > static_cast<std::size_t>(kMaxLayerDepth)) {
        ++unopened;
      } else {
        stack.emplace_back();
      }
    } else {
      stack.back().push_back(make(i, std::nullopt));
    }
  }
  while (stack.size() >= 2) {
    std::vector<LumatelLayer> unclosed = std::move(stack.back());
    stack.pop_back();
    std::move(unclosed.begin(), unclosed.end(), std::back_inserter(stack.back()));
  }
  tree.layers = std::move(stack.front());
  return tree;
}

}  // namespace lumatel::LumatelPSD
