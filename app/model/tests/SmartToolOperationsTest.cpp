// Smart Fill and automatic red eye as the user meets them: the busy message before the event
// loop turns and after, the step, the status line and the alerts, each picture compared with
// the document's own operation on the committed picture. They work on the portrait of the
// shared test data when it is there (its pupils painted red for red eye), and on a picture
// without a face otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/tests/LivePictureFixture.h"
#include "engine/tools/FaceTools.h"
#include "platform/imageio/PictureDecoder.h"
#include "platform/vision/FaceLandmarkService.h"
#include "platform/vision/VisionError.h"
#include "testsupport/TestData.h"

namespace lumatel {
namespace {

constexpr const char* kBusy = "Smart Fill is filling the selection\u2026";
// One message covers a picture without a face, a face without pupils and a detector that throws,
// so the status line alone does not tell them apart.
const std::string kNoRedEyes =
    "No red eyes were found (on-device vision needs a visible face). Use the Red Eye tool by "
    "hand.";
const std::string kMaskRefusal = "Smart Fill works on pixels, not masks.";
const std::string kLocked =
    "\u201CPhoto\u201D is locked. Unlock it in the Layers panel to change it.";
const RGBA8 kPupilRed{204, 26, 26, 255};

// The portrait of the shared test data, or nothing without it.
std::optional<RGBABuffer> portrait() {
  const auto folder = testing::sharedTestData("photos");
  if (!folder || !std::filesystem::exists(*folder / "grace_hopper.jpg")) return std::nullopt;
  const std::vector<unsigned char> bytes = testing::readFile(*folder / "grace_hopper.jpg");
  std::optional<RGBABuffer> photo;
  // The decoder asks for its target through the callback once it knows the size, and writes the
  // pixels straight into the buffer made there. A decode that fails later can leave that buffer
  // partly filled, so the status decides, not whether `photo` has a value.
  const imageio::DecodeResult result = imageio::decodePicture(bytes, 4000, [&](int w, int h) {
    photo.emplace(w, h);
    return photo->data();
  });
  if (result.status != imageio::DecodeStatus::decoded) return std::nullopt;
  return photo;
}

// Soft gradients and a few shapes: a picture with things to remove and no face.
RGBABuffer landscape(int width, int height) {
  RGBABuffer picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (int x = 0; x < width; ++x) {
      // Blocks of 40 by 30 pixels, one in five of them stone, in diagonal rows: the pixel (80, 90)
      // gives 2 + 3 = 5 and is stone, while (40, 0) gives 1 and is not.
      const bool stone = (x / 40 + y / 30) % 5 == 0;
      // The gradients depend on y and are not clamped. Red is the first to leave the byte range,
      // at y = 784, where 60 + 196 = 256; the heights used here are 600 and 300.
      row[4 * x + 0] = static_cast<std::uint8_t>(stone ? 120 : 60 + y / 4);
      row[4 * x + 1] = static_cast<std::uint8_t>(stone ? 110 : 140 - y / 8);
      row[4 * x + 2] = static_cast<std::uint8_t>(stone ? 100 : 200 - y / 5 + (x % 7));
      row[4 * x + 3] = 255;
    }
  }
  return picture;
}

RGBABuffer photoOrLandscape() {
  std::optional<RGBABuffer> photo = portrait();
  return photo ? std::move(*photo) : landscape(512, 600);
}

// Both pupils the on-device detector finds painted red over a fifth of the eye's width;
// nothing when it finds no face.
std::optional<RGBABuffer> portraitWithRedPupils() {
  std::optional<RGBABuffer> photo = portrait();
  if (!photo) return std::nullopt;
  const std::vector<FaceInfo> faces = FaceTools::faces(*photo);
  if (faces.empty() || !faces[0].leftPupil || !faces[0].rightPupil) return std::nullopt;
  for (const auto& [pupil, eye] : {std::pair{*faces[0].leftPupil, faces[0].leftEye},
                                   std::pair{*faces[0].rightPupil, faces[0].rightEye}}) {
    // Without points, minmax_element returns the end of the list, which must not be dereferenced
    // below.
    if (eye.empty()) return std::nullopt;
    const auto [left, right] = std::minmax_element(
        eye.begin(), eye.end(), [](const PointF& a, const PointF& b) { return a.x < b.x; });
    // An eye from x = 300 to x = 360 gives a radius of 12. One only 10 wide would give 2, so the
    // floor of 3 keeps a visible disc.
    const double r = std::max(3.0, 0.2 * (right->x - left->x));
    for (int y = 0; y < photo->height(); ++y) {
      for (int x = 0; x < photo->width(); ++x) {
        if (std::hypot(x + 0.5 - pupil.x, y + 0.5 - pupil.y) > r) continue;
        // Red at the pupil's own brightness, so the detector's grey picture stays as it was.
        std::uint8_t* p = photo->row(y) + 4 * x;
        const int grey = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
        // Red carries 30 of the 100 parts of the grey value, so it alone has to make up for the
        // other two channels: grey 60 becomes red 200, and 200 * 30 / 100 is 60 again. From grey
        // 77 on the result would pass 255 and is capped, which leaves such a pixel darker than it
        // was.
        p[0] = static_cast<std::uint8_t>(std::min(255, grey * 100 / 30));
        p[1] = p[2] = 0;
      }
    }
  }
  return photo;
}

// Grey, with red pupils at (100, 100) and (200, 100).
RGBABuffer greyWithRedPupils() {
  RGBABuffer picture(300, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const bool pupil = std::hypot(x + 0.5 - 100, y + 0.5 - 100) <= 8 ||
                         std::hypot(x + 0.5 - 200, y + 0.5 - 100) <= 8;
      const RGBA8 colour = pupil ? kPupilRed : RGBA8{128, 128, 128, 255};
      std::copy(colour.begin(), colour.end(), picture.row(y) + 4 * x);
    }
  }
  return picture;
}

// A face over both pupils of greyWithRedPupils in the service's form (y from the bottom), with
// `pupils` of them reported.
std::shared_ptr<const FaceLandmarkService> faceWithPupils(int pupils) {
  // The points are in pixels of the 300 by 200 picture. The pupils lie at half its height, so y =
  // 100 is the same row counted from the top or from the bottom.
  FaceLandmarks landmarks;
  landmarks.leftEye = std::vector<PointF>{{80, 100}, {120, 100}};
  landmarks.rightEye = std::vector<PointF>{{180, 100}, {220, 100}};
  // One pupil means the left one alone; with 0 both stay unset although the eyes are still
  // reported.
  if (pupils >= 1) landmarks.leftPupil = std::vector<PointF>{{100, 100}};
  if (pupils >= 2) landmarks.rightPupil = std::vector<PointF>{{200, 100}};
  return std::make_shared<FixedFaceLandmarkService>(
      std::vector<FaceObservation>{{RectF(0.1, 0.1, 0.8, 0.8), landmarks}});
}

// Stands for a detector that cannot run. The exception passes through the document's own
// operation, where the test catches it, but the model has to turn it into a status line.
class FailingFaces : public FaceLandmarkService {
 public:
  std::vector<FaceObservation> detectFaceLandmarks(const ImageRequestHandler&) const override {
    throw VisionRequestError("Face detection needs its cascade file.");
  }
};

// A closed polygon around part of the picture, as a lasso draws it.
SelectionPtr lasso(int width, int height) {
  const PointF corners[] = {{60, 70}, {130, 55}, {150, 120}, {95, 150}, {50, 115}};
  Path path;
  path.addLines(corners);
  return Selection::make(path, SelectionOp::replace, nullptr, width, height, true);
}

// Counts coverage of 128 and up, so a border pixel covered by 127 is left out. A uniform mask of
// 100, as in the faint selection below, counts as 0.
std::int64_t holePixels(const Selection& selection) {
  return std::count_if(selection.data(), selection.data() + selection.width() * selection.height(),
                       [](std::uint8_t v) { return v >= 128; });
}

using Step = std::function<void(LivePictureFixture&)>;

// Each row goes twice over one fixture. The document's own fill runs first, its fingerprint is
// kept and its work reverted; then the model's fill has to reach the same fingerprint. Computing
// the expected picture this way lets the rows run on the portrait or on the landscape.
TEST(SmartToolOperations, SmartFill) {
  struct Row {
    std::string name;
    Step prepare;  // committed before the fill is asked for
    Step run;
    bool busy;    // the message is up before the event loop turns
    bool filled;  // one "Smart Fill" step per fill
    // How often the document's own fill runs for the reference. With 0 the committed picture
    // itself is the expected result.
    int fills;
    std::string status;  // "#" stands for the pixels the document's own fill reports
    std::optional<std::string> alert;
  };
  // Takes a plain function pointer, so the lambdas handed in below cannot capture anything.
  const auto select = [](SelectionPtr (*make)(int, int)) -> Step {
    return [make](LivePictureFixture& f) {
      f.document->setSelection(make(f.document->width(), f.document->height()));
      // The reference fill is undone with revertToLastCommit, so whatever a row prepares must be
      // committed or it would be lost before the model runs.
      f.document->commit("Select");
    };
  };
  const Step lassoed = select(lasso);
  const Step large = select([](int w, int h) {
    return Selection::make(Path::rect(RectF(120, 150, 250, 180)), SelectionOp::replace, nullptr, w,
                           h, false);
  });
  // A selection does exist here, so the request is accepted and the busy message goes up, but 100
  // is below 128 at every pixel and the fill finds nothing to do. The cast keeps the size of the
  // mask from being multiplied as int.
  const Step faint = select([](int w, int h) {
    return Selection::fromMask(std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 100), w,
                               h);
  });
  // Captures both steps by value, because the parameters are gone by the time the combined step
  // runs.
  const auto then = [](Step a, Step b) {
    return [=](LivePictureFixture& f) {
      a(f);
      b(f);
    };
  };
  const Step maskEdited = [](LivePictureFixture& f) {
    f.document->update(f.photo, false,
                       [&](LumatelLayer& l) { l.mask = TileSet(f.document->grid()); });
    f.document->commit("Add Mask");
    f.model.setEditMask(true);
  };
  const Step locked = [](LivePictureFixture& f) {
    f.document->update(f.photo, false, [](LumatelLayer& l) { l.isLocked = true; });
    f.document->commit("Lock Layer");
  };
  // The new text layer becomes the target of the fill, which is why the refusal names "Title" and
  // not "Photo".
  const Step textActive = [](LivePictureFixture& f) {
    f.document->addText(TextSpec("Title"));
    f.document->commit("New Text");
  };
  const Step fill = [](LivePictureFixture& f) { f.model.smartFill(); };
  // The rows also fix the order of the checks: a locked layer whose mask is edited gets the mask
  // message, so the mask is looked at before the lock. Refusals come at once and never show the
  // busy message, while the faint selection and the closed picture are only noticed when the
  // deferred fill runs.
  const Row rows[] = {
      {"a lasso selection", lassoed, fill, true, true, 1, "Smart Fill: # pixels filled",
       std::nullopt},
      {"a selection large enough to work at half size", large, fill, true, true, 1,
       "Smart Fill: # pixels filled (large area \u2014 worked at 1/2 size)", std::nullopt},
      {"asked twice before the first ran: each fills what is there", lassoed,
       [](LivePictureFixture& f) {
         // Both requests are waiting before either has run. The second fills the result of the
         // first, so there are two steps, and the status line gives the count of the second.
         f.model.smartFill();
         f.model.smartFill();
       },
       true, true, 2, "Smart Fill: # pixels filled", std::nullopt},
      {"nothing selected enough to fill", faint, fill, true, false, 0, "", std::nullopt},
      {"the picture closed before the fill ran", lassoed,
       [](LivePictureFixture& f) {
         f.model.smartFill();
         // The busy message stays up at this point, and turning the event loop has to take it down
         // even though no picture is current any more. The fixture still holds the document, so
         // its steps and pixels can be compared.
         f.model.setCurrentID(std::nullopt);
       },
       true, false, 0, "", std::nullopt},
      {"without a selection", [](LivePictureFixture&) {}, fill, false, false, 0, "",
       "First select what to remove (for example with the Lasso), then choose Smart Fill."},
      {"the mask being edited", then(lassoed, maskEdited), fill, false, false, 0, kMaskRefusal,
       std::nullopt},
      {"the mask being edited on a locked layer", then(then(lassoed, maskEdited), locked), fill,
       false, false, 0, kMaskRefusal, std::nullopt},
      {"a locked layer", then(lassoed, locked), fill, false, false, 0, kLocked, std::nullopt},
      {"a text layer", then(lassoed, textActive), fill, false, false, 0,
       "\u201CTitle\u201D is a text layer. Choose a pixel layer, edit its mask, or use Layer "
       "\u2192 Rasterize.",
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new fixture for each row, so that no lock, mask or selection carries over into the next
    // one.
    LivePictureFixture f(photoOrLandscape());
    row.prepare(f);
    const std::vector<std::string> before = f.steps();
    // The document's own fills of the committed picture, then taken back.
    std::optional<SmartFill::Report> report;
    // Repeated fills build on one another without a commit between them, and only the last report
    // is kept, as the status line shows only the last fill.
    for (int i = 0; i < row.fills; ++i) report = f.document->smartFill(f.photo);
    const std::uint64_t expected = f.document->fingerprint();
    // Without this the model would fill a picture that is already filled, and the fingerprints
    // would differ or agree for the wrong reason.
    f.document->revertToLastCommit();

    row.run(f);
    EXPECT_EQ(f.model.busy(), row.busy ? std::optional<std::string>(kBusy) : std::nullopt)
        << "before the event loop turns";
    EXPECT_EQ(f.steps(), before) << "nothing is filled before the event loop turns";
    turnTheEventLoop(f.model);
    EXPECT_FALSE(f.model.busy()) << "after the event loop turned";

    std::vector<std::string> steps = before;
    for (int i = 0; i < row.fills && row.filled; ++i) steps.push_back("Smart Fill");
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.document->fingerprint(), expected);
    std::string status = row.status;
    if (const auto at = status.find('#'); at != std::string::npos) {
      // Guards the dereference below: a row with "#" in its status needs at least one reference
      // fill.
      ASSERT_TRUE(report);
      status.replace(at, 1, std::to_string(report->filled));
    }
    EXPECT_EQ(f.model.status(), status);
    EXPECT_EQ(f.model.alert() ? std::optional(f.model.alert()->message) : std::nullopt, row.alert);
    if (row.alert) {
      EXPECT_EQ(f.model.alert()->title, "Smart Fill");
    }
  }
}

// At full size the report counts exactly the selected pixels, 128 and up.
TEST(SmartToolOperations, SmartFillOfALassoCountsTheSelectedPixels) {
  // The selection is not committed here, since nothing is reverted before the model runs.
  LivePictureFixture f(photoOrLandscape());
  const SelectionPtr selection = lasso(f.document->width(), f.document->height());
  f.document->setSelection(selection);
  f.model.smartFill();
  turnTheEventLoop(f.model);
  EXPECT_EQ(f.model.status(),
            "Smart Fill: " + std::to_string(holePixels(*selection)) + " pixels filled");
}

// Compares the model with the document's own operation as the Smart Fill test does, but without
// turning the event loop: the correction is finished when the call returns.
TEST(SmartToolOperations, AutoRedEye) {
  struct Row {
    std::string name;
    // A function rather than a picture, so that decoding the portrait and looking for its face
    // happen only when the row's turn comes.
    std::function<std::optional<RGBABuffer>()> picture;  // none: the row does not apply
    std::shared_ptr<const FaceLandmarkService> faces;    // null: the on-device detector
    Step prepare;
    int fixed;
    std::string status;
  };
  const Step nothing = [](LivePictureFixture&) {};
  const Step locked = [](LivePictureFixture& f) {
    f.document->update(f.photo, false, [](LumatelLayer& l) { l.isLocked = true; });
    f.document->commit("Lock Layer");
  };
  const Step maskEdited = [](LivePictureFixture& f) {
    f.document->update(f.photo, false,
                       [&](LumatelLayer& l) { l.mask = TileSet(f.document->grid()); });
    f.document->commit("Add Mask");
    f.model.setEditMask(true);
  };
  const auto grey = [] { return std::optional(greyWithRedPupils()); };
  // Editing the mask does not stop red eye as it stops Smart Fill: the pixels are corrected all
  // the same. On the locked layer the document's own count is 0 too, although the service reports
  // two pupils.
  const Row rows[] = {
      {"the portrait with both pupils painted red", portraitWithRedPupils, nullptr, nothing, 2,
       "Fixed 2 red eyes."},
      {"a picture without a face", [] { return std::optional(landscape(400, 300)); }, nullptr,
       nothing, 0, kNoRedEyes},
      {"one red pupil found", grey, faceWithPupils(1), nothing, 1, "Fixed 1 red eye."},
      {"two red pupils found", grey, faceWithPupils(2), nothing, 2, "Fixed 2 red eyes."},
      {"a face without pupils", grey, faceWithPupils(0), nothing, 0, kNoRedEyes},
      {"face detection that cannot run", grey, std::make_shared<FailingFaces>(), nothing, 0,
       kNoRedEyes},
      {"the pixels while the mask is edited", grey, faceWithPupils(1), maskEdited, 1,
       "Fixed 1 red eye."},
      {"a locked layer", grey, faceWithPupils(2), locked, 0, kLocked},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<RGBABuffer> picture = row.picture();
    // Goes on to the next row; GTEST_SKIP would leave the function and drop the rows that follow.
    if (!picture) {
      std::cout << "[ SKIPPED  ] " << row.name
                << ": photos/grace_hopper.jpg of the shared test data is absent\n";
      continue;
    }
    // The replacement has to be in place for the reference and for the model's run alike, so it
    // lives until the end of the row. Left empty, it keeps the on-device detector in use.
    std::optional<ScopedFaceLandmarkService> faces;
    if (row.faces) faces.emplace(row.faces);
    LivePictureFixture f(*picture);
    row.prepare(f);
    const std::vector<std::string> before = f.steps();
    int reference = 0;
    // A detector that throws leaves the reference at 0. The model's call further down stands
    // outside any try block, so an exception escaping from it fails the test.
    try {
      reference = f.document->autoRedEye(f.photo);
    } catch (const VisionRequestError&) {
    }
    const std::uint64_t expected = f.document->fingerprint();
    f.document->revertToLastCommit();
    // Makes sure the row really has the red eyes it claims; otherwise the comparison could pass
    // with both sides doing nothing.
    ASSERT_EQ(reference, row.fixed) << "the document's own count";

    f.model.autoRedEye();

    std::vector<std::string> steps = before;
    // One step for the whole correction, whether one eye or two were fixed.
    if (row.fixed > 0) steps.push_back("Auto Red Eye");
    EXPECT_EQ(f.steps(), steps);
    EXPECT_EQ(f.document->fingerprint(), expected);
    EXPECT_EQ(f.model.status(), row.status);
    EXPECT_FALSE(f.model.alert());
  }
}

}  // namespace
}  // namespace lumatel
