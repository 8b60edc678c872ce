// The live preview of a catalogue filter or of skin smoothing: drawn into the target layer
// over its last commit while the sheet is open, and applied as one step from the committed
// picture.
#include "app/model/LumatelModel.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

constexpr const char* kSmoothSkinID = "smoothSkin";
constexpr const char* kSmoothSkinStep = "Smooth Skin";
constexpr double kSmoothSkinStart = 45;
// What a record without a strength smooths with.
constexpr double kSmoothSkinFallback = 50;

bool isSmoothSkin(const LivePreview& preview) { return preview.filterID == kSmoothSkinID; }

double strengthOf(const LivePreview& preview) {
  const auto found = preview.values.find("strength");
  return found == preview.values.end() ? kSmoothSkinFallback : found->second;
}

FilterValues filterValues(const LivePreview& preview) {
  return FilterValues(preview.values.begin(), preview.values.end());
}

// The faces found on the layer, smoothed; a face detector that cannot run finds none (it fails
// before anything changes).
int smoothFaces(LumatelDocument& document, const Uuid& layer, double strength) {
  try {
    return document.smoothSkin(layer, strength);
  } catch (const VisionRequestError&) {
    return 0;
  }
}

}  // namespace

void LumatelModel::startFilter(const FilterDef& filter) {
  if (!pixelTarget(false)) return;
  cancelLive();
  const FilterValues defaults = filter.defaults();
  setPreview(LivePreview{filter.id, {defaults.begin(), defaults.end()}, true});
  updatePreview();
  setSheet(Sheet::filter(filter.id));
}

void LumatelModel::startSmoothSkin() {
  if (!pixelTarget(false)) return;
  cancelLive();
  setPreview(LivePreview{kSmoothSkinID, {{"strength", kSmoothSkinStart}}, true});
  updatePreview();
  setSheet(Sheet::of(Sheet::Kind::smoothSkin));
}

void LumatelModel::updatePreview() {
  const auto document = doc();
  if (!preview_ || !document) return;
  const std::optional<PixelTarget> target = pixelTarget(true);
  if (!target) return;
  const LivePreview shown = *preview_;
  const FilterDef* filter = isSmoothSkin(shown) ? nullptr : FilterCatalog::named(shown.filterID);
  const std::string step = isSmoothSkin(shown) ? kSmoothSkinStep
                           : filter            ? filter->name
                                               : shown.filterID;
  // Every redraw starts from the last commit, so previews never stack.
  guarded(step, *document, [&] {
    revertLive(*document);
    if (!shown.on) return;
    if (isSmoothSkin(shown)) {
      // Skin smoothing works on the layer's pixels, also while its mask is edited; a picture
      // without a face simply shows no change.
      smoothFaces(*document, target->layer, strengthOf(shown));
    } else if (filter) {
      document->applyFilter(*filter, filterValues(shown), target->layer, target->isMask);
    }
  });
  refresh(true);
}

void LumatelModel::finishPreview(bool apply) {
  const auto document = doc();
  if (!preview_ || !document) {
    setSheet(std::nullopt);
    return;
  }
  const LivePreview ended = *preview_;
  revertLive(*document);
  setPreview(std::nullopt);
  setSheet(std::nullopt);
  // The paths that stop without a step still show the committed picture again.
  if (!apply) {
    refresh(true);
    return;
  }
  if (isSmoothSkin(ended)) {
    const std::optional<PixelTarget> target = pixelTarget(false);
    if (!target) {
      refresh(true);
      return;
    }
    int faces = 0;
    bool ran = false;
    act(kSmoothSkinStep, [&](LumatelDocument& picture) {
      faces = smoothFaces(picture, target->layer, strengthOf(ended));
      ran = true;
      return faces > 0;
    });
    // A body that failed otherwise has already said why.
    if (ran && faces == 0) {
      show(kSmoothSkinStep,
           "No face was found on this layer. Smooth Skin works on photos where a face is "
           "clearly visible.");
    }
    return;
  }
  const FilterDef* filter = FilterCatalog::named(ended.filterID);
  const std::optional<PixelTarget> target = filter ? pixelTarget(false) : std::nullopt;
  if (!target) {
    refresh(true);
    return;
  }
  // Computed afresh from the committed picture; false when nothing could be filtered.
  act(filter->name, [&](LumatelDocument& picture) {
    return picture.applyFilter(*filter, filterValues(ended), target->layer, target->isMask);
  });
}

}  // namespace lumatel
