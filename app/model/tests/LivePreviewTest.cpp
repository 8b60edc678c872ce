// The live filter and smooth-skin preview: what the picture, the history, the preview record,
// the sheet and the alerts are after the sheet's moves, each picture compared with the
// document's own operation run on the committed picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/LivePictureFixture.h"
#include "engine/core/SeededRandom.h"
#include "platform/vision/FaceLandmarkService.h"
#include "platform/vision/VisionError.h"

namespace lumatel {
namespace {

constexpr int kWidth = LivePictureFixture::kWidth;
constexpr int kHeight = LivePictureFixture::kHeight;

// Opaque skin tones with fine noise: what skin smoothing softens and a blur evens out.
RGBABuffer noisySkin() {
  // The fixed seed gives the same noise on each call, so the photo and a layer loaded from a
  // second call hold equal pixels.
  RGBABuffer picture(kWidth, kHeight);
  SeededRandom random(5);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < kWidth; ++x) {
      // The remainder runs from 0 to 40, so n runs from -20 to 20. At n = 20 the pixel is 234,
      // 192, 160 and at n = -20 it is 214, 152, 120, so no channel leaves the range of a byte and
      // wraps.
      const int n = static_cast<int>(random.next() % 41) - 20;
      row[4 * x + 0] = static_cast<std::uint8_t>(224 + n / 2);
      row[4 * x + 1] = static_cast<std::uint8_t>(172 + n);
      row[4 * x + 2] = static_cast<std::uint8_t>(140 + n);
      row[4 * x + 3] = 255;
    }
  }
  return picture;
}

// One face over most of the picture, in the service's form (fractions, from the bottom).
std::shared_ptr<const FaceLandmarkService> oneFace() {
  // On the 300 by 200 picture this box covers columns 60 to 240. It reaches from 0.15 to 0.9 of
  // the height above the bottom, which is rows 20 to 170 counted from the top. No landmarks are
  // given, only the box.
  return std::make_shared<FixedFaceLandmarkService>(
      std::vector<FaceObservation>{{RectF(0.2, 0.15, 0.6, 0.75), std::nullopt}});
}
std::shared_ptr<const FaceLandmarkService> noFace() {
  return std::make_shared<FixedFaceLandmarkService>(std::vector<FaceObservation>{});
}
// Stands for a detection that cannot run. The table expects the same alert for it as for a picture
// without a face, so the text thrown here must not reach the user.
class FailingFaces : public FaceLandmarkService {
 public:
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    throw VisionRequestError("Face detection needs its cascade file.");
  }
};

// A mask of vertical stripes, hiding every other band of six pixels.
TileSet stripedMask() {
  TileSet mask{TileGrid(kWidth, kHeight)};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Columns 0 to 5 get 0, columns 6 to 11 get 255, and so on. With an edge every six pixels,
      // the default blur radius of 8 changes the mask visibly, which a plain mask would not show.
      const std::uint8_t v = (x / 6) % 2 ? 255 : 0;
      mask.setPixel(x, y, {v, v, v, v});
    }
  }
  return mask;
}

// Kept apart from the failing service because running out of memory must not be taken for a
// missing face: its row expects the memory alert.
class ExhaustedFaces : public FaceLandmarkService {
 public:
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    throw std::bad_alloc();
  }
};

const std::string kOutOfMemory =
    "There is not enough memory to finish this. The picture was left as it was before.";
const std::string kNoFace =
    "No face was found on this layer. Smooth Skin works on photos where a face is clearly "
    "visible.";
const std::string kLocked =
    "\u201CPhoto\u201D is locked. Unlock it in the Layers panel to change it.";

struct PreviewFixture : LivePictureFixture {
  PreviewFixture() : LivePictureFixture(noisySkin()) {}
  // A slider of the open sheet moved to the value, and the preview drawn again.
  void slide(const std::string& parameter, double value) {
    // The first call only edits the record, and the call without arguments then draws from it. A
    // preview must be open, since the record is dereferenced without a check.
    model.updatePreview(
        [&](std::optional<LivePreview>& preview) { preview->values[parameter] = value; });
    model.updatePreview();
  }
  // The photo as the step at the cursor holds it.
  RGBABuffer committedPhoto() const {
    // Reads the history's stored state, not the layers on show, so a live preview does not appear
    // in it. The photo is the bottom layer, hence front().
    return document->history()[static_cast<std::size_t>(document->cursor())]
        .state.layers.front()
        .pixels->toBuffer();
  }
  // Changes only the switch; the slider values stay in the record and are used again when the
  // preview is applied.
  void turn(bool on) {
    model.updatePreview([&](std::optional<LivePreview>& preview) { preview->on = on; });
    model.updatePreview();
  }
};

using Step = std::function<void(PreviewFixture&)>;
// Document operations on the committed picture that give the picture expected afterwards.
using Reference = std::function<void(LumatelDocument&, const Uuid& photo)>;

// For rows that should end on the committed picture: the document is left alone, so its
// fingerprint is taken as it stands.
const Reference kCommitted = [](LumatelDocument&, const Uuid&) {};
// The values are captured by copy because the reference runs long after this call has returned.
// With mask set, the filter is aimed at the layer's mask and not at its pixels.
Reference blurred(FilterValues values, bool mask = false) {
  return
      [=](LumatelDocument& d, const Uuid& id) { d.applyFilter(gaussianBlur(), values, id, mask); };
}
Reference smoothed(double strength) {
  return [=](LumatelDocument& d, const Uuid& id) { d.smoothSkin(id, strength); };
}
FilterValues radius(double r) { return {{"inputRadius", r}}; }

LivePreview blurPreview(double r, bool on = true) {
  return LivePreview{"gaussian", {{"inputRadius", r}}, on};
}
const Sheet kBlurSheet = Sheet::filter("gaussian");
const Sheet kSkinSheet = Sheet::of(Sheet::Kind::smoothSkin);

// Each row gets its own fixture. The expected fingerprint comes from running the reference on that
// same document, which is then put back, and only after that are the sheet's moves run and the
// picture, history, record, sheet, alert and status compared.
TEST(LivePreview, TheSheetsMovesEndsAndRefusals) {
  struct Row {
    std::string name;
    Step prepare;  // committed before the preview starts
    std::shared_ptr<const FaceLandmarkService> faces;
    Step run;
    Reference picture;
    std::vector<std::string> steps;
    std::optional<LivePreview> preview;
    std::optional<Sheet> sheet;
    std::optional<std::string> alert;
    std::string status;
  };
  const Step nothing = [](PreviewFixture&) {};
  // The mask is committed so that going back to the last commit keeps it. Mask editing is switched
  // on last, which makes the mask the target of a filter.
  const Step maskEdited = [](PreviewFixture& f) {
    f.document->update(f.photo, false, [](LumatelLayer& l) { l.mask = stripedMask(); });
    f.document->commit("Add Mask");
    f.model.setEditMask(true);
  };
  const Step secondStep = [](PreviewFixture& f) {
    f.commitEdit("Edit", {10, 10, 50, 40}, {0, 0, 0, 255});
  };
  // This layer is given no pixels, unlike one made by pixelLayer with a grid, so the blur finds
  // nothing to work on.
  const Step emptyPixelLayer = [](PreviewFixture& f) {
    f.document->insert(LumatelLayer(Uuid::random(), "Empty", LumatelLayerKind::pixel), true);
    f.document->commit("New Layer");
  };
  const std::vector<std::string> open{"Open"};
  const Row rows[] = {
      {"five slider moves show only the last values", nothing, noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         // Each redraw has to start from the committed picture. If the blurs were stacked, radius
         // 2, 4, 6, 9 and then 12 would not match the single blur of 12 made by the reference.
         for (double r : {2, 4, 6, 9, 12}) f.slide("inputRadius", r);
       },
       blurred(radius(12)), open, blurPreview(12), kBlurSheet, std::nullopt, ""},
      {"cancelled", nothing, noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         f.slide("inputRadius", 12);
         f.model.finishPreview(false);
       },
       kCommitted, open, std::nullopt, std::nullopt, std::nullopt, ""},
      {"applied with the last values",
       nothing,
       noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         f.slide("inputRadius", 12);
         f.model.finishPreview(true);
       },
       blurred(radius(12)),
       {"Open", "Gaussian Blur"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"turned off", nothing, noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         // The record stays, with the default radius of 8 and its switch off, and the sheet stays
         // open, while the picture goes back to the committed one.
         f.turn(false);
       },
       kCommitted, open, blurPreview(8, false), kBlurSheet, std::nullopt, ""},
      {"applied while turned off",
       nothing,
       noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         f.slide("inputRadius", 3);
         f.turn(false);
         // The switch only hides the effect. Applying still commits the blur, at the last radius
         // of 3.
         f.model.finishPreview(true);
       },
       blurred(radius(3)),
       {"Open", "Gaussian Blur"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"skin smoothing starts at 45", nothing, oneFace(),
       [](PreviewFixture& f) { f.model.startSmoothSkin(); }, smoothed(45), open,
       LivePreview{"smoothSkin", {{"strength", 45}}, true}, kSkinSheet, std::nullopt, ""},
      {"a record without a strength smooths at 50", nothing, oneFace(),
       [](PreviewFixture& f) {
         f.model.startSmoothSkin();
         // With the map emptied, the drawing falls back to a strength of 50, not to the 45 that
         // startSmoothSkin puts in a new record. The record itself stays empty.
         f.model.updatePreview([](std::optional<LivePreview>& p) { p->values.clear(); });
         f.model.updatePreview();
       },
       smoothed(50), open, LivePreview{"smoothSkin", {}, true}, kSkinSheet, std::nullopt, ""},
      {"skin smoothing applied",
       nothing,
       oneFace(),
       [](PreviewFixture& f) {
         f.model.startSmoothSkin();
         f.slide("strength", 80);
         f.model.finishPreview(true);
       },
       smoothed(80),
       {"Open", "Smooth Skin"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"skin smoothing applied without a face", nothing, noFace(),
       [](PreviewFixture& f) {
         f.model.startSmoothSkin();
         // Applying closes the sheet and drops the record even though there is nothing to commit,
         // and the alert gives the reason.
         f.model.finishPreview(true);
       },
       kCommitted, open, std::nullopt, std::nullopt, kNoFace, ""},
      {"skin smoothing while face detection cannot run", nothing, std::make_shared<FailingFaces>(),
       [](PreviewFixture& f) {
         f.model.startSmoothSkin();
         EXPECT_TRUE(f.model.preview()) << "the preview opens and shows no change";
         EXPECT_TRUE(sameBytes(f.photoPixels(), f.committedPhoto()));
         f.model.finishPreview(true);
       },
       kCommitted, open, std::nullopt, std::nullopt, kNoFace, ""},
      {"skin smoothing that runs out of memory says so, not that no face was found", nothing,
       std::make_shared<ExhaustedFaces>(),
       [](PreviewFixture& f) {
         f.model.startSmoothSkin();
         f.model.finishPreview(true);
       },
       kCommitted, open, std::nullopt, std::nullopt, kOutOfMemory, ""},
      {"a filter on the mask being edited",
       maskEdited,
       oneFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         // The blur lands on the striped mask at the default radius of 8, and the photo's pixels
         // stay as they were.
         f.model.finishPreview(true);
       },
       blurred(radius(8), true),
       {"Open", "Add Mask", "Gaussian Blur"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"skin smoothing on the pixels while the mask is edited",
       maskEdited,
       oneFace(),
       [](PreviewFixture& f) {
         // Skin smoothing has no mask variant, so it works on the photo's pixels even while the
         // mask is being edited.
         f.model.startSmoothSkin();
         f.model.finishPreview(true);
       },
       smoothed(45),
       {"Open", "Add Mask", "Smooth Skin"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"undo while previewing, then applying",
       secondStep,
       noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         // The undo drops the preview record and moves to the first step, but leaves the sheet up.
         // Applying then has no record to apply: it closes the sheet and adds no step, and "Edit"
         // stays in the list for a redo.
         f.model.undo();
         EXPECT_EQ(f.model.sheet(), kBlurSheet) << "the sheet stays open";
         f.model.finishPreview(true);
       },
       [](LumatelDocument& d, const Uuid&) { d.undo(); },
       {"Open", "Edit"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"a locked layer opens nothing",
       [](PreviewFixture& f) {
         f.document->update(f.photo, false, [](LumatelLayer& l) { l.isLocked = true; });
         f.document->commit("Lock Layer");
       },
       noFace(),
       [](PreviewFixture& f) { f.startBlur(); },
       kCommitted,
       {"Open", "Lock Layer"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       kLocked},
      {"locked while previewing: the last preview stays", nothing, noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         f.document->update(f.photo, false, [](LumatelLayer& l) { l.isLocked = true; });
         // The record takes the new radius of 20, but a locked layer is not redrawn, so the
         // picture still shows the blur of 8 drawn at the start.
         f.slide("inputRadius", 20);
       },
       [](LumatelDocument& d, const Uuid& id) {
         // The blur goes before the lock, in the order of the run. The lock is set here too
         // because the run leaves it set without committing it.
         d.applyFilter(gaussianBlur(), radius(8), id, false);
         d.update(id, false, [](LumatelLayer& l) { l.isLocked = true; });
       },
       open, blurPreview(20), kBlurSheet, std::nullopt, ""},
      {"the layer chosen without a step stays the target through every redraw",
       [](PreviewFixture& f) {
         f.document->insert(LumatelLayer::pixelLayer("Top", f.document->grid()), true);
         f.document->update(*f.document->activeID(), false,
                            [](LumatelLayer& l) { l.pixels->load(noisySkin()); });
         f.document->commit("New Layer");
       },
       noFace(),
       [](PreviewFixture& f) {
         // The last commit was made with "Top" chosen, and this choice is not committed. Going
         // back to that commit for a redraw must not bring "Top" back, or the blur would land on
         // the wrong layer.
         f.document->setActiveID(f.photo);
         f.startBlur();
         f.slide("inputRadius", 12);
         f.model.finishPreview(true);
         EXPECT_EQ(f.document->activeID(), f.photo);
       },
       blurred(radius(12)),
       {"Open", "New Layer", "Gaussian Blur"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"a filter that filters nothing commits nothing",
       emptyPixelLayer,
       noFace(),
       [](PreviewFixture& f) {
         f.startBlur();
         f.model.finishPreview(true);
       },
       kCommitted,
       {"Open", "New Layer"},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       ""},
      {"a filter the catalogue does not know draws nothing", nothing, noFace(),
       [](PreviewFixture& f) {
         // The record is set directly, so no sheet opens. The name has no filter behind it, so
         // drawing and applying both leave the picture alone, and finishing still clears the
         // record.
         f.model.setPreview(LivePreview{"melt", {}, true});
         f.model.updatePreview();
         f.model.finishPreview(true);
       },
       kCommitted, open, std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Installed before the fixture is built and, being declared first, removed after it is
    // destroyed, so the row's service is in place for the whole life of its model.
    const ScopedFaceLandmarkService faces(row.faces);
    PreviewFixture f;
    row.prepare(f);
    // The picture expected, made from the committed one, then taken back.
    const int cursor = f.document->cursor();
    row.picture(*f.document, f.photo);
    const std::uint64_t expected = f.document->fingerprint();
    // The undo row's reference moves the cursor from 1 to 0, and this puts it back at 1. A
    // reference that leaves the cursor alone needs no jump.
    if (f.document->cursor() != cursor) f.document->jump(cursor);
    // Takes back changes the reference left uncommitted. Without this the run would begin on the
    // finished picture, and a preview that did nothing could still match the expected fingerprint.
    f.document->revertToLastCommit();

    row.run(f);

    EXPECT_EQ(f.document->fingerprint(), expected);
    EXPECT_EQ(f.steps(), row.steps);
    EXPECT_EQ(f.model.preview(), row.preview);
    EXPECT_EQ(f.model.sheet(), row.sheet);
    // Only the message is compared; no alert becomes an empty optional, so a row can also demand
    // that none is shown.
    EXPECT_EQ(f.model.alert() ? std::optional(f.model.alert()->message) : std::nullopt, row.alert);
    EXPECT_EQ(f.model.status(), row.status);
  }
}

}  // namespace
}  // namespace lumatel
